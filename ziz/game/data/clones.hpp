#pragma once
// Forms cloned at run time and where they come from.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Follows the temporary-clone map from `clone` to its source (at most as
// many steps as the map has entries) and tells whether the game data
// defines the form reached as a combat style.
bool combat_style_source(const Game& game, FormId clone);

}  // namespace ziz::game
