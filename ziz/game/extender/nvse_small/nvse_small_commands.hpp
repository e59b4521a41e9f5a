#pragma once
// Small commands of several extender plugins: the TTW commands, camera
// field of view, switches of the game's menus, the OC tables, form lists
// parsed from text, tile scripts, and commands that rename another.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_small_commands(Game& game, const DispatchCall& call);

// The entry's commands (the ySI sorting traits' last), and the names of
// the module's own packed from them.
std::span<const ModuleCommand> nvse_small_command_list();
extern const CommandNames NVSE_SMALL_NAMES;

// The step at which each character of a UI typewriter starts to appear:
// in order, from the middle out (modes 2, 3), in a fixed shuffle (5, 6),
// reversed by the switch except for the shuffle.
std::vector<std::uint64_t> typewriter_order(std::size_t n, std::int64_t mode, bool reverse);

// The CRC-32 of a game file (-1 for none), read once per spelling of its
// path: '/' and '\\', and letter case, do not count.
double file_crc32(Game& game, std::string_view path);

}  // namespace ziz::game
