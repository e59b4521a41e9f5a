#pragma once
// What follows when the set of loaded cells changes: after an activation,
// after a script moves the player, and after the conversion places the
// player.

#include <cstdint>
#include <optional>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The cells the player's new cell loads become the loaded cells.
void activation_followup(Game& game, std::optional<FormId> cell);

// Brings the game up to date with a new set of loaded cells: when the cells
// that went were left, which cells were visited, the levels of the zones
// and actors of the cells that came in, and the set itself.
void cell_change_update(Game& game, FormSet cells);

}  // namespace ziz::game
