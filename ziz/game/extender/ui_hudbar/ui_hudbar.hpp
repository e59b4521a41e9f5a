#pragma once
// Table entry 86: the HUD-bar commands, the UI cache and queues and the tile
// tools. Names that address the HUD main menu bring it up to date first,
// and so does every "hudbar" and "cacheui" name, listed or not.

#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ui_hudbar_commands(Game& game, const DispatchCall& call);

// The families whose every name addresses the HUD main menu, which the
// module is asked about whether it lists the name or not.
inline constexpr std::string_view HUD_PREFIXES[] = {"hudbar", "cacheui"};

// The module's commands: the HUD-bar, queue, cache, tool and attach names
// in that order.
std::span<const ModuleCommand> ui_hudbar_command_list();

}  // namespace ziz::game
