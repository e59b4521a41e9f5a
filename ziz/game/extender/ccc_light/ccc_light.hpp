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

script::CommandResult ccc_light_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> ccc_light_command_list();
extern const CommandNames CCC_LIGHT_NAMES;

}  // namespace ziz::game
