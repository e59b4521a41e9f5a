/*
 * Runs a table of awards through one game and checks the answer, the change in the player's total
 * and the log line for each.
 */
#include "ziz/game/data/experience.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::DataGame;
using testing::DataParts;

TEST(Experience, AwardsAreWholeNumbersAfterTheMultiplier) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  struct Case {
    XpReason reason;
    double amount;
    double multiplier;
    double added;
    const char* log;  // none: nothing logged
  };
  // -12.7 stays -12 despite a multiplier of 3, as losses aren't scaled and are cut towards zero.
  // An infinite loss adds 0 but is still logged, while zero and NaN amounts log nothing.
  const Case cases[] = {
      {XpReason::Kill, 0.0, 1, 0, nullptr},
      {XpReason::Script, -12.7, 3, -12, "xp: -12 XP from a script"},  // no multiplier below zero
      {XpReason::PickedLock, 10.9996, 1, 11, "xp: +11 XP from a picked lock"},  // rounded to 11.000 first
      {XpReason::DisarmedMine, 10.4, 1, 10, "xp: +10 XP from a disarmed mine"},
      {XpReason::Repair, 20, 0.5, 10, "xp: +10 XP from a repair"},
      {XpReason::PocketPicked, 20, -1, 0, "xp: +0 XP from a pocket picked"},
      {XpReason::Kill, NAN, 1, 0, nullptr},  // no award: the total stays a number
      {XpReason::Script, -INFINITY, 1, 0, "xp: +0 XP from a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    g.xp_multiplier = c.multiplier;
    // The total carries over from case to case, so the difference is compared. Whole numbers this
    // small are exact in a double, which lets the test ask for equality.
    const double before = g.player.xp;
    // Made anew for each case, so lines from earlier awards aren't counted.
    ziz::testing::CapturingSink sink;
    EXPECT_EQ(award_xp(g, c.reason, c.amount), c.added);
    EXPECT_EQ(g.player.xp - before, c.added);
    const auto logged = sink.events("ziz_game::experience", log::Level::info);
    if (c.log == nullptr) {
      EXPECT_TRUE(logged.empty());
    } else {
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].message, c.log);
    }
  }
}

}  // namespace
}  // namespace ziz::game
