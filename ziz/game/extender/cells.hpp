#pragma once
// The loaded cells near the player; the references that stand in a cell
// now are read from the data's cells.

#include <cstdint>
#include <vector>

#include "ziz/game/rules/cells.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The loaded cells of the player's worldspace grid within `radius` cells of
// the player's cell on both axes (truncated; negative or NaN: every loaded
// cell), ordered by the grid's second coordinate, then its first; only the
// player's cell off the grid; nothing without a cell.
std::vector<FormId> loaded_cells_near_player(const Game& game, double radius);

}  // namespace ziz::game
