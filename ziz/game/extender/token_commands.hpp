#pragma once
// The extender's token commands. The game keeps no token data: the getters
// answer the null reference or 0 and the setters change nothing.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult token_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> token_command_list();
extern const CommandNames TOKEN_COMMAND_NAMES;

}  // namespace ziz::game
