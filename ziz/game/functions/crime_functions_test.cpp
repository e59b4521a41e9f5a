#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/ai/karma.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

class CrimeFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(CrimeFunctions, CountsVictimAndMurderer) {
  EXPECT_EQ(call_function(game, "GetMinorCrimeCount", {}, raider).value, CallValue::num(0));  // no entry
  game.player.crime_counts[raider] = {2, 5};
  EXPECT_EQ(call_function(game, "GetMinorCrimeCount", {}, raider).value, CallValue::num(2));
  EXPECT_EQ(call_function(game, "GetMajorCrimeCount", {}, raider).value, CallValue::num(5));
  EXPECT_EQ(call_function(game, "GetMajorCrimeCount").error, "no calling reference");

  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, raider).value, CallValue::num(0));
  game.last_crime_victim = raider;
  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, PLAYER_REF).value, CallValue::num(0));

  EXPECT_EQ(call_function(game, "IsPCAMurderer").value, CallValue::num(0));
  game.player.murderer = true;
  EXPECT_EQ(call_function(game, "IsPCAMurderer").value, CallValue::num(1));
}

TEST_F(CrimeFunctions, TrespassWarningsTakeTheLargerCount) {
  game.trespass_warnings[raider] = {1};
  game.trespass_warnings_built[raider] = {3};
  const std::pair<std::vector<CallArg>, double> cases[] = {
      {{}, 3}, {{ref_arg(PLAYER_REF)}, 3}, {{ref_arg(sample::CHEST_REF)}, 0}, {{num_arg(1)}, 0}, {{num_arg(0)}, 3}};
  for (const auto& [args, want] : cases)
    EXPECT_EQ(call_function(game, "GetTrespassWarningLevel", args, raider).value, CallValue::num(want));
  EXPECT_EQ(call_function(game, "GetTrespassWarningLevel", {}, PLAYER_REF).value, CallValue::num(0));
}

TEST_F(CrimeFunctions, RewardKarmaIsTheRulesKarmaChange) {
  std::unique_ptr<CookedGame> other_cooked = functions_cooked_game();
  Game other = other_cooked->new_game();
  EXPECT_EQ(call_function(game, "RewardKarma", {num_arg(-30)}).value, CallValue::num(0));
  change_karma(other, -30, "a script (RewardKarma)");
  EXPECT_EQ(game.crime_log, other.crime_log);
  ASSERT_EQ(game.crime_log.size(), 1u);
  EXPECT_EQ(std::get<KarmaChange>(game.crime_log[0]).reason, "a script (RewardKarma)");
  const auto karma = actor_value(game, PLAYER_REF, 23), other_karma = actor_value(other, PLAYER_REF, 23);
  ASSERT_TRUE(karma && other_karma);
  EXPECT_EQ(*karma, *other_karma);
  EXPECT_EQ(call_function(game, "RewardKarma").error, "parameter 1 is missing");
  EXPECT_EQ(game.crime_log.size(), 1u);
}

}  // namespace
}  // namespace ziz::game
