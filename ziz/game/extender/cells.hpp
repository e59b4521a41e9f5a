#pragma once
// The references that stand in a cell now.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The placed references of the cell that the game has not moved away, and
// those it moved or created there; ascending, no repeats. Deleted ones only
// when asked for.
std::vector<FormId> cell_references(const Game& game, FormId cell, bool include_deleted);

// The loaded cells of the player's worldspace grid within `radius` cells of
// the player's cell on both axes (truncated; negative or NaN: every loaded
// cell), ordered by the grid's second coordinate, then its first; only the
// player's cell off the grid; nothing without a cell.
std::vector<FormId> loaded_cells_near_player(const Game& game, double radius);

}  // namespace ziz::game
