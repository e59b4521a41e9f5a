#pragma once
// The extender's seeded random numbers: a Mersenne Twister (MT19937) per
// script unit, apart from the game's own ChaCha stream, kept only while
// the game lives.

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace ziz::game {

inline constexpr std::uint32_t DEFAULT_SEED = 5489;

// One unit's generator and the seed it started from; the twister's 624
// words sit in a block of their own so that the game stays small to move.
struct SeedGenerator {
  std::uint32_t seed = DEFAULT_SEED;
  std::unique_ptr<std::mt19937> twister;

  static SeedGenerator seeded(std::uint32_t seed);
};

}  // namespace ziz::game
