#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

class CombatFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(CombatFunctions, Alerts) {
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(0));
  call_function(game, "SetAlert", {num_arg(1)}, raider);
  EXPECT_TRUE(actor_entry(game, raider)->alerted);
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(1));
  call_function(game, "SetAlert", {text_arg("x")}, raider);  // a bad flag counts as 0
  EXPECT_FALSE(actor_entry(game, raider)->alerted);
  game.alerted_actors[raider] = std::nullopt;  // the extender's timed alert
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "SetAlert", {num_arg(1)}).error, "no calling reference");
}

TEST_F(CombatFunctions, DetectionEvents) {
  struct Case {
    std::vector<CallArg> args;
    double loudness;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {{ref_arg(PLAYER_REF), num_arg(50), num_arg(1)}, 50, 1},
      {{ref_arg(PLAYER_REF), num_arg(-5), num_arg(7)}, 0, 3},
      {{ref_arg(PLAYER_REF)}, 0, 3},
      {{ref_arg(PLAYER_REF), num_arg(1), num_arg(std::nan(""))}, 1, 0},
  };
  const std::array<float, 3> at = game.sim.world_data->placed_ref(raider)->pos;
  for (const Case& c : cases) {
    game.detection_events.clear();
    ASSERT_EQ(call_function(game, "CreateDetectionEvent", c.args, raider).error, std::nullopt);
    ASSERT_EQ(game.detection_events.size(), 1u);
    EXPECT_EQ(game.detection_events[0], (GameActors::DetectionEvent{c.loudness, PLAYER_REF, at, c.kind}));
  }
  game.detection_events.clear();
  call_function(game, "CreateDetectionEvent", {ref_arg(PLAYER_REF)}, 0xABCDEF);  // nowhere: nothing
  EXPECT_TRUE(game.detection_events.empty());
  EXPECT_EQ(call_function(game, "CreateDetectionEvent", {}, raider).error, "parameter 1 is not a form");
}

TEST_F(CombatFunctions, TeammateContainers) {
  EXPECT_EQ(call_function(game, "OpenTeammateContainer", {num_arg(1)}, PLAYER_REF).value, CallValue::ref(0));
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, raider);  // no teammate
  actor_entry_mut(game, raider).teammate = true;
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, raider);
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, PLAYER_REF);
  actor_entry_mut(game, raider).dead = true;
  call_function(game, "OpenTeammateContainer", {}, raider);
  EXPECT_EQ(game.opened_teammate_containers, (std::vector<FormId>{PLAYER_REF, raider}));
}

TEST_F(CombatFunctions, AttacksAndFriendHits) {
  EXPECT_EQ(call_function(game, "GetAttacked", {}, raider).value, CallValue::num(0));
  game.attacked.insert(raider);
  EXPECT_EQ(call_function(game, "GetAttacked", {}, raider).value, CallValue::num(1));

  constexpr FormId FRIEND = sample::CHEST_REF;
  game.hit_log[{raider, FRIEND}] = {100, 105, 109.5};
  game.time = 110;
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(FRIEND)}, raider).value, CallValue::num(2));
  game.friend_hit_window = 20;
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(FRIEND)}, raider).value, CallValue::num(3));
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(PLAYER_REF)}, raider).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "GetFriendHit", {}, raider).error, "parameter 1 is not a form");
}

}  // namespace
}  // namespace ziz::game
