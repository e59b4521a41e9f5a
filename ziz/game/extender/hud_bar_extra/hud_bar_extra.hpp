#pragma once
// Table entry 38: timed interpolations of a NIF block's scale, rotation or
// translation, the vertices of a NIF block, the scripts told when an
// interpolation ends, and the sources a HUD bar takes its value from. The
// game keeps the entries; nothing here plays them out over time.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/menus/hud_bar_extra_state.hpp"

namespace ziz::game {

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> hud_bar_extra_command_list();
extern const CommandNames HUD_BAR_EXTRA_NAMES;

script::CommandResult hud_bar_extra_commands(Game& game, const DispatchCall& call);

}  // namespace ziz::game
