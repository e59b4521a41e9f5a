#pragma once
// Game-hour jumps of the global GameHour and free form ids for what a game
// makes at run time.

#include <cstdint>
#include <optional>

#include "ziz/game/runs/script_call.hpp"
#include "ziz/sim/world/errors.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Sets a global for scripts; for GameHour it also notes whether the clock
// jumped by more than an hour, measured from the hour before a jump still
// in force. A reference set to a global is no hour: it goes through
// sim::set_global_form_id, stored whole and not tracked.
sim::SimResult<void> set_global_tracked(Game& game, FormId global, float value);

// The jump rule on its own: from the hour `from` (or the hour before a jump
// still in force) to `to`.
void track_hour_change(Game& game, float from, float to);

// The first id in [from, to) that no record of the game data, created
// package, lambda handle or run-time script uses.
std::optional<std::uint32_t> free_form_id(const Game& game, std::uint32_t from, std::uint32_t to);

}  // namespace ziz::game
