#pragma once
// Table entry 10: the companion-control commands, a teammate's ammunition
// switch, lights on nodes of a reference's model, position texts, a
// reference's centre and the distance between two references, where a
// reference is, the reputation of an actor's faction, a form list as an
// array, and a few actor commands. Seventeen names only answer.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ccc_light_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames CCC_LIGHT_NAMES{
    "\x06" "cccsms" "\x08" "cccsayto" "\x09" "ccconload" "\x0a" "cccsetnccs" "\x0b" "cccsetfloat"
    "\x0b" "cccsettrait" "\x0b" "cccloadnccs" "\x0c" "cccsetstring" "\x0e" "cccsetequipped"
    "\x11" "cccsetfollowstate" "\x13" "cccrunresultscripts" "\x12" "moveawayfromplayer" "\x0d" "lockequipment"
    "\x12" "toggledetectionfix" "\x17" "toggleignorelockeddoors" "\x17" "disablescriptedactivate"
    "\x0c" "cccsavedform" "\x14" "getteammateusingammo" "\x14" "setteammateusingammo"
    "\x19" "getconditiondamagepenalty" "\x0a" "gethitnode" "\x0b" "attachlight" "\x0b" "removelight"
    "\x0b" "reftoposstr" "\x0c" "movetoposstr" "\x0c" "getcenterpos" "\x0c" "cccinfaction" "\x0c" "killactoralt"
    "\x0e" "cccgetdistance" "\x0f" "refreshanimdata" "\x0f" "ccclocationname" "\x10" "cccgetreputation"
    "\x0b" "listtoarray"};
static_assert(CCC_LIGHT_NAMES.well_formed());

}  // namespace ziz::game
