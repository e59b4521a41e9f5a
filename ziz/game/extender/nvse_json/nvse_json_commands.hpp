#pragma once
// The extender's JSON commands: settings and data of scripts kept in JSON
// files under the game's root folder, or in the game's document cache.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_json_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_json_command_list();
extern const CommandNames NVSE_JSON_NAMES;

}  // namespace ziz::game
