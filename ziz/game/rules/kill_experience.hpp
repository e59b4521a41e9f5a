#pragma once
// Kill experience: what a victim is worth, and the level of an actor.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's level override, else the world's; another actor's entry
// override, else its base's level (following the player's when the base
// says so), never below 1.
double actor_level(const Game& game, FormId actor);

}  // namespace ziz::game
