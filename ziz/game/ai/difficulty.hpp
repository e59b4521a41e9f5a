#pragma once
// The multipliers of the game's difficulty level: damage the player deals,
// damage the player takes, and kill experience.

#include <cstdint>

namespace ziz::game {

struct Game;

struct DifficultyMultipliers {
  double hp_by_player = 1.0;
  double hp_to_player = 1.0;
  double xp = 1.0;
  friend bool operator==(const DifficultyMultipliers&, const DifficultyMultipliers&) = default;
};

// Level 5 gives the game's custom triple; 0 to 4 the fDiffMult settings of
// the level's suffix, each falling back to the level's default. A level
// above 5 counts as Very Hard's suffix row.
DifficultyMultipliers difficulty_multipliers(const Game& game, std::uint8_t level);

}  // namespace ziz::game
