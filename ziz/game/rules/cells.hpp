#pragma once
// Attached cells and their respawn: the cell the player is in and, outdoors,
// the 5 x 5 block of exterior cells around it are attached. A cell that
// attaches again after iHoursToRespawnCell, or that a script asked to reset,
// is reset, and the dead actors of it whose base respawns come back.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/state/saved_player.hpp"

namespace ziz::game {

struct Game;

inline constexpr std::uint32_t ACBS_RESPAWN = 0x08;

// The cell and, for an exterior cell, the cells of its worldspace's grid
// within two cells of it.
FormSet attached_cells_of(const Game& game, FormId cell);

// The player arrived in `cell`: the attached cells are computed again and
// processed.
void attach_cells_around(Game& game, std::optional<FormId> cell);

// Compares the set with the cells processed last: the cells that left get
// their detach time, those that joined go through the respawn walk. Gives
// the cells the walk reset.
std::vector<FormId> process_attached_cells(Game& game, const FormSet& cells);

// Resets the newly attached cells that are due, in order; gives those reset.
std::vector<FormId> respawn_walk(Game& game, std::span<const FormId> cells);

// The cells coming in whose respawn is due (detached at least
// iHoursToRespawnCell ago), each reset by the world; in order.
std::vector<FormId> reset_due_cells(Game& game, std::span<const FormId> cells);

// The cell's no-reset flag: the game's override for its zone, else the world's.
bool cell_never_resets(const Game& game, FormId cell);
// The hours a detached cell waits before it respawns: the world's setting,
// else iHoursToRespawnCell, else the default.
double cell_respawn_hours(const Game& game);

// The placed references of the cell that the game has not moved away, and
// those it moved or created there; ascending, no repeats. Deleted ones only
// when asked for.
std::vector<FormId> cell_references(const Game& game, FormId cell, bool include_deleted);

}  // namespace ziz::game
