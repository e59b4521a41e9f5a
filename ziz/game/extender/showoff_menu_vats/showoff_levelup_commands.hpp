#pragma once
// The ShowOff plugin's level-up and pause-menu requests, view and projectile
// switches, explosion references, and the commands that work out values
// from the game's rules (action-point costs, item values, combat actors).

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult showoff_levelup_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> showoff_levelup_command_list();
extern const CommandNames SHOWOFF_LEVELUP_NAMES;

}  // namespace ziz::game
