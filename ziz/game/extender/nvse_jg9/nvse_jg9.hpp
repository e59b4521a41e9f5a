#pragma once
// Table entry 31: the JohnnyGuitar commands that play and stop sounds named
// by a Data path, stop holotapes, read and edit audio markers, edit the
// menus of terminals, queue the player's movement requests and read values
// the presenting engine keeps (run speed, spread, sky colour, compass,
// camera field of view, karma title).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"

namespace ziz::game {

script::CommandResult nvse_jg9_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg9_command_list();
extern const CommandNames NVSE_JG9_NAMES;

// A script's sound path below Data: trimmed, '/' as '\', lower case, the
// leading "data\" dropped; none for a path outside Data or one that walks
// up, names a drive or starts at the root.
std::optional<std::string> normalize_data_path(std::string_view path);

}  // namespace ziz::game
