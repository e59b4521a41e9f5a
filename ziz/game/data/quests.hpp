#pragma once
// Starting a quest: the one place where a quest starts running.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Sets the quest running and records its start; a running quest stays as
// it is. False only when the game data has no such quest.
bool quest_started(Game& game, FormId quest);

}  // namespace ziz::game
