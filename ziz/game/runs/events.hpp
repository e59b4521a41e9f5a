#pragma once
// The one writer of the game's event log. The events themselves and the
// log's entries are plain data the game holds (state/game_events.hpp).

#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game_events.hpp"

namespace ziz::game {

struct Game;

// The one writer of the game's event log: appends the event with the tick,
// advances the challenges of items the player acquires, and runs the
// extender's quest-finished and reputation handlers. Never fails.
void record_event(Game& game, GameEvent event);

}  // namespace ziz::game
