#pragma once
// The extender's seeded random numbers: a Mersenne Twister (MT19937) per
// script unit, apart from the game's own ChaCha stream, kept only while
// the game lives.

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "ziz/base/hash.hpp"

namespace ziz::game {

inline constexpr std::uint32_t DEFAULT_SEED = 5489;

// One unit's generator and the seed it started from; the twister's 624
// words sit in a block of their own so that the game stays small to move.
struct SeedGenerator {
  std::uint32_t seed = DEFAULT_SEED;
  std::unique_ptr<std::mt19937> twister;

  static SeedGenerator seeded(std::uint32_t seed);
};

// Not saved: one generator per script unit by its lower-case name (the
// console's is the empty name).
struct SeedEasingState {
  HashMap<std::string, SeedGenerator> generators;
};

struct Game;
// The module's state in a game, made on first use; a game where no command
// touched it reads as empty.
SeedEasingState& seed_easing_state(Game& game);
const SeedEasingState& seed_easing_state(const Game& game);

}  // namespace ziz::game
