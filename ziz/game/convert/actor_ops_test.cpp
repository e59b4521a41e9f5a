/*
 * Checks how changes of actor values are applied and how the player's base health is put together,
 * on the converter's sample game. Each test gets a game of its own from the fixture, while the
 * steps inside a test build on each other. Health is compared by differences, so the sample's
 * starting number need not be known.
 */
#include "ziz/game/convert/effect_apply.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/convert/base_health.hpp"
#include "ziz/game/data/actors.hpp"

namespace ziz::game {
namespace {

using namespace testing::convert_sample;

class ActorOps : public ::testing::Test {
 protected:
  // Declared before game, since members are built in this order and game is made from it.
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(ActorOps, DecreasesOfSpecialValuesAndSkillsStopAtZero) {
  // The player's S.P.E.C.I.A.L. values are 5.
  struct Case {
    FormId actor;
    std::uint16_t code;
    double amount;
    double applied;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0x14, 5, -30, -5},     // Strength floors at its current value
      {0x14, 5, 2, 2},        // an increase is applied whole
      {0x14, 16, -30, -30},   // Health has no floor
      {ROCK_REF, 32, -30, -0.0},  // nothing to take from a value of 0: the floor is -0
  };
  // The rows share one game, so a row sees the values the earlier rows left.
  for (const Case& k : cases) {
    EffectChange change;
    change.amount = k.amount;
    change.code = k.code;
    ref_effect_apply(game, k.actor, change);
    EXPECT_EQ(change.applied, k.applied) << k.actor << " " << k.code << " " << k.amount;
    // 0.0 == -0.0 holds, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(change.applied), std::signbit(k.applied));
  }
  EffectChange odd;
  odd.amount = nan;
  odd.code = 5;
  ref_effect_apply(game, 0x14, odd);
  EXPECT_TRUE(std::isnan(odd.applied));  // a NaN amount is no decrease
}

TEST_F(ActorOps, PermanentChangesGoToThePermanentModifier) {
  EffectChange change;
  change.amount = -2;
  change.code = 7;
  change.permanent_pool = true;
  ref_effect_apply(game, 0x14, change);
  EXPECT_EQ(change.applied, -2);
  EXPECT_EQ(actor_entry(game, 0x14)->av_permanent.at(7), -2);
}

TEST_F(ActorOps, ThePlayersBaseHealthFollowsEnduranceAndLevel) {
  const double at_5 = npc_base_health(game, 0x14);
  ASSERT_TRUE(force_actor_value(game, 0x14, 7, 1));
  EXPECT_DOUBLE_EQ(npc_base_health(game, 0x14) - at_5, 20.0);
  game.player.level = 3;
  // 20 from the point of Endurance plus (3 - 1) * 5 = 10 from the level.
  EXPECT_DOUBLE_EQ(npc_base_health(game, 0x14) - at_5, 30.0);
}

}  // namespace
}  // namespace ziz::game
