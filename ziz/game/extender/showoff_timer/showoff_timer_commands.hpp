#pragma once
// The ShowOff plugin's weapon-jam animation, the damage of the explosion hit
// under way, the item reference being added, and timer-stop handlers.

#include <span>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

// The actor's animation action and group become the state's;
// raises "reloadweapon", "animaction" and "playgroup" as they change.
void set_anim_action(Game& game, FormId actor, AnimationState state);

script::CommandResult showoff_jam_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> showoff_jam_command_list();
extern const CommandNames SHOWOFF_TIMER_NAMES;

}  // namespace ziz::game
