#pragma once
// An actor that has run out of Fatigue falls down.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// After the actor's Fatigue was damaged: knocks it down when the Fatigue
// has run out.
void fatigue_knockout(Game& game, FormId actor);

}  // namespace ziz::game
