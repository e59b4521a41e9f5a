#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

std::unique_ptr<CookedGame> animation_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.script_library.script_var_names["anim_group"] = {{2, "Forward"}, {7, "Idle"}};
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

class AnimationFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = animation_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(AnimationFunctions, IsAnimPlaying) {
  auto playing = [&](std::vector<CallArg> args) { return call_function(game, "IsAnimPlaying", args, raider).value; };
  EXPECT_EQ(playing({}), CallValue::num(0));  // no state
  game.animation_states[raider].current = "idle";
  const std::pair<std::vector<CallArg>, double> by_name[] = {
      {{}, 1}, {{code_arg(7)}, 1}, {{code_arg(2)}, 0}, {{code_arg(9)}, 0}, {{num_arg(7.8)}, 1}, {{text_arg("x")}, 1}};
  for (const auto& [args, want] : by_name) EXPECT_EQ(playing(args), CallValue::num(want));
  // A group played by a script wins over the animation's name.
  game.played_groups[raider] = {2, 0};
  const std::pair<std::vector<CallArg>, double> by_code[] = {{{}, 1}, {{code_arg(2)}, 1}, {{code_arg(7)}, 0}};
  for (const auto& [args, want] : by_code) EXPECT_EQ(playing(args), CallValue::num(want));
  EXPECT_EQ(call_function(game, "IsAnimPlaying").error, "no calling reference");
}

TEST_F(AnimationFunctions, ActionsHitReactionsAndIdlePicks) {
  EXPECT_EQ(call_function(game, "GetAnimAction", {}, raider).value, CallValue::num(-1));
  const std::pair<std::int8_t, double> actions[] = {{-1, -1}, {0, 0}, {9, 9}, {10, 9}, {11, 12}, {12, 13}, {13, 17}};
  for (auto [stored, want] : actions) {
    game.animation_states[raider].action = stored;
    EXPECT_EQ(call_function(game, "GetAnimAction", {}, raider).value, CallValue::num(want)) << int(stored);
  }
  EXPECT_EQ(call_function(game, "GetForceHitReaction", {}, raider).value, CallValue::num(0));
  game.animation_states[raider].force_hit_reaction = true;
  EXPECT_EQ(call_function(game, "GetForceHitReaction", {}, raider).value, CallValue::num(1));
  call_function(game, "PickIdle", {}, raider);
  call_function(game, "PickIdle", {}, PLAYER_REF);
  call_function(game, "PickIdle", {}, raider);
  EXPECT_EQ(game.idle_pick_requests, (std::vector<FormId>{raider, PLAYER_REF}));
}

}  // namespace
}  // namespace ziz::game
