#pragma once
// The lu2 extender commands: the player's eight hotkey slots, the plugins
// and types of forms, skill magazines and ingestible flags, whether quest
// items show, and map markers and radio transmitters.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_lu2_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_lu2_command_list();
extern const CommandNames NVSE_LU2_NAMES;

}  // namespace ziz::game
