#pragma once
// The ShowOff plugin's commands on script arrays as matrices and
// quaternions, on references' enabled state, and on switches scripts set
// and read back.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_showoff4_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_showoff4_command_list();
extern const CommandNames SHOWOFF4_NAMES;

}  // namespace ziz::game
