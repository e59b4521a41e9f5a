/*
 * Makes a unit's generator from a seed, with 0 replaced by the default.
 */
#include "ziz/game/extender/seed_easing/seeded_random.hpp"

namespace ziz::game {

SeedGenerator SeedGenerator::seeded(std::uint32_t seed) {
  if (seed == 0) seed = DEFAULT_SEED;
  return SeedGenerator{seed, std::make_unique<std::mt19937>(seed)};
}

}  // namespace ziz::game
