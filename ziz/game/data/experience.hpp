#pragma once
// Experience given to the player.

#include <cstdint>

namespace ziz::game {

struct Game;

// Adds a positive amount, adjusted by the player's perks (entry point 9),
// not below 0 and rounded to three decimals, to the player's experience;
// answers what was added. Source kind 0 is a kill.
double award_experience(Game& game, std::uint8_t source_kind, double amount);

}  // namespace ziz::game
