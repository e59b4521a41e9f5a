#pragma once
// The references a cell lists besides its placed ones, as the running game
// still has them there.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The references the game data's second per-cell list names for the cell,
// less those the world deleted or moved to another cell; in list order.
std::vector<FormId> cell_listed_references(const Game& game, FormId cell);

}  // namespace ziz::game
