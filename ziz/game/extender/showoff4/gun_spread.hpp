#pragma once
// The spread of an actor's equipped gun as the game works it out: the
// weapon's data, movement and stance, crippled arms, strength and skill
// against the weapon's requirements, and the spread perks.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Never negative; 0 without an equipped weapon.
double actor_gun_spread(Game& game, FormId actor);

}  // namespace ziz::game
