#pragma once
// Writing a global as a script run does: GameHour's moves are remembered
// for the time-jump record.

#include <cstdint>

#include "ziz/sim/world/errors.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Stores the global's value through the world; a move of GameHour updates
// the game's time-jump record. The world's error changes nothing.
sim::SimResult<void> set_global_tracked(Game& game, FormId global, float value);

}  // namespace ziz::game
