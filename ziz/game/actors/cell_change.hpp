#pragma once
// What a change of the loaded cells brings: the cells that went purged of
// their created references, the cells that came in reset, visited and
// levelled, and their OnReset and OnLoad blocks run.

#include <cstdint>
#include <optional>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The cells the player's new cell loads become the loaded cells.
void activation_followup(Game& game, std::optional<FormId> cell);

// Brings the game up to date with a new set of loaded cells: the created
// references purged with the cells that went and when those were left, the
// cells that came in reset when due, visited, and their zones and actors
// levelled; then the set itself, the OnReset blocks of the reset cells and
// the OnLoad blocks of the cells that came in.
void cell_change_update(Game& game, FormSet cells);

}  // namespace ziz::game
