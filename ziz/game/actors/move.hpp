#pragma once
// Moving references about the world as scripts do.

#include <array>
#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Moves `moved` into the marker's cell, at the marker's position plus the
// offset, and notes it as moved at run time.
Result<void> move_to_marker(Game& game, FormId moved, FormId marker, const std::array<double, 3>& offset);

}  // namespace ziz::game
