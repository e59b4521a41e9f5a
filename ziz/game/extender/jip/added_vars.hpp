#pragma once
// Script variables that JIP LN adds to a script at run time, by name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// 0x8000 plus the position of `name` in the script's list of added
// variables, names compared without regard to ASCII case; none when the
// script has added no such variable.
std::optional<std::uint16_t> added_script_variable(const Game& game, FormId script, std::string_view name);

}  // namespace ziz::game
