#pragma once
// The references a door-to-door search looks at in a cell.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// An exterior cell stands for its worldspace: every door placed in it, as
// loaded, that teleports (by its own data or the game's door-teleport
// table). Any other cell: the references in it now. Ascending, no repeats.
std::vector<FormId> teleport_door_refs(const Game& game, FormId cell);

}  // namespace ziz::game
