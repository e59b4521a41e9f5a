#pragma once
// The SUP plugin's free-camera commands: the fly camera's position and its
// two rotations, and the positions and angles computed from them.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_sup3_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_sup3_command_list();
extern const CommandNames NVSE_SUP3_NAMES;

}  // namespace ziz::game
