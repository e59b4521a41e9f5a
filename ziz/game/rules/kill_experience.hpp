#pragma once
// The level of an actor, as kill experience and GetLevel read it.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's level; an actor's own override; else its base's level (or its
// multiple of the player's level within the base's bounds); never below 1.
double actor_level(const Game& game, FormId actor);

}  // namespace ziz::game
