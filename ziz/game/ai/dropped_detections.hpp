#pragma once
// Detection states kept by an observer that can no longer observe.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Removes every detection state whose observer is the actor.
void drop_detections_by_observer(Game& game, FormId observer);

}  // namespace ziz::game
