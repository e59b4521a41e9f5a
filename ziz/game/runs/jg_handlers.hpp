#pragma once
// The JohnnyGuitar handlers of the player's actor-value changes.

#include <cstdint>

namespace ziz::game {

struct Game;

// Runs, in registration order, every actor-value handler for the code
// (each on a copy of the list) as nested runs, with the handlers-running
// flag set meanwhile; answers the flag as it was. A failing handler is
// reported and the others still run.
bool run_actor_value_handlers(Game& game, std::uint16_t code, double old_value, double new_value);

}  // namespace ziz::game
