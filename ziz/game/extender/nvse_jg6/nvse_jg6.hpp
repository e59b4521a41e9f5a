#pragma once
// Table entry 28: JohnnyGuitar's Alt forms of the actor-value functions,
// the per-reference and per-actor callback walks, cell state (visited,
// expired, lighting template), hotkey slots, the perks offered at level-up,
// placed primitives, temporary ingestible effects and a handful of actor
// queries (life state, furniture, dialogue, talking activators).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg6_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

// Whether a reference's base matches a form-type code of the reference
// walks: 0 any, 200 an actor (or the player), 201 an inventory item, else
// the record type at that place of the form-type list. An ARMA base
// matches 24 only, so code 96 matches nothing.
bool form_type_matches(const Game& game, FormId reference, std::int64_t code);

inline constexpr CommandNames NVSE_JG6_NAMES{
    "\x10" "modactorvaluealt" "\x08" "modavalt" "\x10" "setactorvaluealt" "\x08" "setavalt"
    "\x12" "forceactorvaluealt" "\x0a" "forceavalt" "\x13" "damageactorvaluealt" "\x0b" "damageavalt"
    "\x14" "restoreactorvaluealt" "\x0c" "restoreavalt" "\x07" "unsetav" "\x09" "unforceav"
    "\x18" "getactorvaluemodifieralt" "\x0b" "getavmodalt" "\x0c" "getlifestate"
    "\x15" "hashealthdamageeffect" "\x0a" "callperref" "\x0c" "callperrefex" "\x13" "callpermobileobject"
    "\x15" "callpermobileobjectex" "\x0d" "iscellvisited" "\x0d" "iscellexpired"
    "\x17" "getlightingtemplatecell" "\x17" "setlightingtemplatecell" "\x0c" "getmoonphase"
    "\x14" "gamegetsecondspassed" "\x0b" "ggetsecpass" "\x13" "getbufferedcellsalt" "\x0d" "gethotkeyslot"
    "\x11" "getavailableperks" "\x0e" "rewardkarmaalt" "\x14" "sendtrespassalarmalt"
    "\x1e" "getrefactivationpromptoverride" "\x1e" "setrefactivationpromptoverride" "\x10" "getprimitivetype"
    "\x0f" "removeprimitive" "\x0e" "getminearmedex" "\x16" "getcurrentfurnitureref"
    "\x16" "isindialoguewithplayer" "\x18" "gettalkingactivatoractor" "\x10" "getallgameradios"
    "\x17" "getplayingeffectshaders" "\x18" "gettempingestibleeffects" "\x18" "modnthtempeffecttimeleft"};
static_assert(NVSE_JG6_NAMES.well_formed());

}  // namespace ziz::game
