#pragma once
// The NX extender's commands: number, form and string variables that
// scripts hang on references (saved with the game), and its list, random,
// skeleton and conversation queries.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_nx_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_nx_command_list();
extern const CommandNames NVSE_NX_NAMES;

}  // namespace ziz::game
