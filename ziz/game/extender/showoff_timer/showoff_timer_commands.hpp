#pragma once
// The ShowOff plugin's weapon-jam animation, the damage of the explosion hit
// under way, the item reference being added, and timer-stop handlers.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

inline constexpr CommandNames SHOWOFF_TIMER_NAMES{
    "\x0c" "forcejamanim" "\x12" "forceweaponjamanim" "\x15" "getexplosionhitdamage"
    "\x15" "setexplosionhitdamage" "\x16" "getaddeditemrefshowoff" "\x15" "setontimerstophandler"
    "\x18" "setonauxtimerstophandler"};
static_assert(SHOWOFF_TIMER_NAMES.well_formed() && SHOWOFF_TIMER_NAMES.size() == 7);

// The actor's animation action and group become the state's;
// raises "reloadweapon", "animaction" and "playgroup" as they change.
void set_anim_action(Game& game, FormId actor, AnimationState state);

script::CommandResult showoff_jam_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

}  // namespace ziz::game
