#pragma once
// Table entry 45: JIP LN interface commands: the cursor in and out of
// menus, the HUD cursor, closing menus, font files, system colours, sound
// volumes, hotkey items, the Pip-Boy radio, the enemy health target,
// switched-off interactions, a reference's position as an array, and four
// remembered toggles.

#include <span>
#include <utility>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult cursor_volume_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> cursor_volume_command_list();
extern const CommandNames CURSOR_VOLUME_NAMES;

// The display's width and height: the size set at run time, else the
// "iSize W" and "iSize H" display settings when both are above 0, else
// 1280 by 720.
std::pair<double, double> display_size(Game& game);
// Menu units to screen units: the display height over 960, the height
// taken at least 1.
double menu_scale(Game& game);

}  // namespace ziz::game
