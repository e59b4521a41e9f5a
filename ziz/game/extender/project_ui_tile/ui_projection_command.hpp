#pragma once
// Table entry 7: ProjectUITile.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult project_ui_tile_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> project_ui_tile_command_list();
extern const CommandNames PROJECT_UI_TILE_NAMES;

}  // namespace ziz::game
