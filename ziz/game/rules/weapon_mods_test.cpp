/*
 * Pins weapon_mod_roll to exact masks for fixed arguments, then measures its hit rate over many
 * actors. Changing a constant, a draw number or the shuffle shows up in the first test.
 */
#include "ziz/game/rules/weapon_mods.hpp"

#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr std::uint64_t SEED = 12345;
constexpr std::uint32_t ACTOR = 0x1001, WEAPON = 0x100;

TEST(WeaponModRoll, PinnedByItsArguments) {
  // Counters 0 to 9 of a level-30 actor whose weapon offers all three mods.
  const std::uint8_t expected[] = {4, 1, 4, 5, 0, 2, 0, 3, 3, 4};
  for (std::uint32_t counter = 0; counter < 10; ++counter)
    EXPECT_EQ(weapon_mod_roll(SEED, ACTOR, WEAPON, counter, 30, 7), expected[counter]) << counter;
  EXPECT_EQ(weapon_mod_roll(SEED, ACTOR, WEAPON, 11, 1, 1), 1);  // the one hit of counters 0 to 39 at level 1
  // Offer 3 holds bits 1 and 2, and this roll takes both.
  EXPECT_EQ(weapon_mod_roll(SEED, ACTOR, WEAPON, 3, 100, 3), 3);
  EXPECT_EQ(weapon_mod_roll(SEED, ACTOR, WEAPON, 3, 30, 0), 0);
}

TEST(WeaponModRoll, ChanceGrowsWithLevelAndStaysInsideTheOffer) {
  struct Case {
    std::int32_t level;
    double chance;
  };
  for (const Case c : {Case{-5, 0.6}, {0, 0.1}, {1, 0.1}, {5, 0.1}, {20, 0.4}, {30, 0.6}, {100, 0.6}}) {
    int hits = 0;
    constexpr int N = 20000;
    for (std::uint32_t actor = 0; actor < N; ++actor) {
      const std::uint8_t mask = weapon_mod_roll(SEED, actor, WEAPON, 0, c.level, 5);
      // Bits 1 and 4 are offered, so bit 2 must not appear.
      EXPECT_EQ(mask & ~5, 0);
      if (mask != 0) ++hits;
    }
    // At 20000 rolls the standard deviation is at most about 0.0035, well inside the 0.02 allowed.
    EXPECT_NEAR(static_cast<double>(hits) / N, c.chance, 0.02) << c.level;
  }
}

}  // namespace
}  // namespace ziz::game
