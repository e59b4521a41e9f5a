#pragma once
// Where a reference is: its cell, the worldspace and encounter zone of that
// cell, and whether the cell is loaded.

#include <cstdint>
#include <optional>
#include <set>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/data/queries.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// In the cell, or in a cell whose editor id begins with the cell's (ASCII
// case folded).
bool ref_in_cell(const Game& game, FormId reference, FormId cell);
// Marked in the timed references at most a second ago, enabled, and in a
// loaded cell.
bool recent_ref_in_loaded_cell(const Game& game, FormId reference);

// A call from a script for which the co-op guests count as the player,
// while there are co-op guests.
// The actors standing in the loaded cells now: `loaded_actors`, and every
// placed actor whose live record stands in a loaded cell and is not removed.
std::set<FormId> loaded_actor_refs(const Game& game);

bool coop_guests_count_as_player(Game& game, const ScriptCall& call);

// GetInCell: whether the receiver is in the cell of argument 0; for a
// co-op script the player is there when any of the players is.
CallResult get_in_cell(Game& game, const ScriptCall& call, CallArgs args);

// GetInCell, GetInSameCell, GetInWorldspace, GetInZone and IsInInterior.
FunctionFamily reference_cell_functions();

}  // namespace ziz::game
