#pragma once
// Table entry 50: JIP LN commands on the world around the player and on
// menus: climate, wind, moon textures and lightning; buffered and exterior
// cells, north rotation, persistent cells; internal markers and purging on
// unload; the quantity and text-input menus, menu item filters and lists;
// barter items, gold and price factors; recipe menu state and conditions;
// game settings, active image-space modifiers and light at a point.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip12_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip12_command_list();
extern const CommandNames NVSE_JIP12_NAMES;

}  // namespace ziz::game
