/*
 * Turns words from game.rng into fractions and indexes; the draws share one generator, so adding
 * or reordering them changes later results.
 */
#include "ziz/game/rules/draws.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

double draw_fraction32(Game& game) { return static_cast<double>(game.rng.next_u32() >> 8) * 0x1p-24; }

double draw_fraction64(Game& game) { return static_cast<double>(game.rng.next_u64() >> 11) * 0x1p-53; }

std::uint64_t draw_choice(Game& game, std::uint64_t n) {
  if (n < 2) return 0;
  return game.rng.next_u32() % n;
}

}  // namespace ziz::game
