#pragma once
// Table entry 26: a race flag, the animations, timer and flags of idle
// markers, the weather lists of regions with their override flag and
// priority, and the members of a faction. Regions and idle markers are
// copied from the game data at their first edit.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg4_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg4_command_list();
extern const CommandNames NVSE_JG4_NAMES;

}  // namespace ziz::game
