#pragma once
// Table entry 30: the JohnnyGuitar event-handler registrations, the MD5 and
// SHA-1 digests of game files, the DDS texture header and BMP pixel
// readers, the system colours, the custom map marker, radio tuning, the
// sleep/wait menu state, the archive check and two array reorderings.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg8_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg8_command_list();
extern const CommandNames NVSE_JG8_NAMES;

// A game path a script gave is read only when it is relative, names no
// drive or stream and walks no ".." (or ".") piece.
bool is_safe_game_path(std::string_view path);

}  // namespace ziz::game
