#pragma once
// Starting and stopping a quest: the one place where a quest's running flag
// changes.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Sets the quest running and records its start; a running quest stays as
// it is. False only when the game data has no such quest.
bool quest_started(Game& game, FormId quest);

// Clears the running flag of a quest of the game data, recording the stop
// and running the JohnnyGuitar quest-stopped handlers; a quest that is not
// running, or an id the game data holds no quest under, stays as it is.
void stop_quest(Game& game, FormId quest);

}  // namespace ziz::game
