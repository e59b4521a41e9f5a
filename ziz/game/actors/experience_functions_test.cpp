/*
 * Checks the experience, level and control functions in two ways: console scripts run against a
 * prepared game, and direct handler calls where a script could not easily supply the input. A
 * console case holds the source, the number expected in ActorsResult, an optional set-up and an
 * optional check of the game afterwards. The direct calls cover infinite amounts, co-op replay,
 * the revision script and a call made for a quest.
 */
#include "ziz/game/actors/experience_functions.hpp"

#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

class ExperienceFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  ExperienceFunctions() {
    parts.add_script_library();
    // These two settings give the thresholds used below: 200 XP at level 1, and 550 at level 2,
    // which is 200 plus a further 200 + 150.
    parts.set_setting("iXPBase", 200);
    parts.set_setting("iXPBumpBase", 150);
    parts.declare("RewardXP", {"Float"});
    for (const char* f : {"EnablePlayerControls", "DisablePlayerControls", "GetPlayerControlsDisabled"})
      parts.declare(f, {"Integer", "Integer", "Integer", "Integer", "Integer", "Integer", "Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  static std::function<void(Game&)> level_and_xp(std::int32_t level, double xp) {
    return [=](Game& g) {
      g.player.level = level;
      g.player.xp = xp;
    };
  }
  // Skips the script compiler, so a test can pass an infinity, leave out an argument or fill in
  // the call's unit name and quest itself.
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    c.opcode = opcode;
    return vanilla_function_by_opcode(opcode)->handler(g, c, args);
  }
};

TEST_F(ExperienceFunctions, ExperienceAndLevels) {
  // RewardXP 12.7 pays 12, which leaves 188 of the 200. At level 0 the answer is 0.
  const Case cases[] = {
      {"set ActorsResult to GetXPForNextLevel", 150, level_and_xp(1, 50)},
      {"set ActorsResult to GetXPForNextLevel", 0, level_and_xp(1, 250)},
      {"set ActorsResult to GetXPForNextLevel", 550, level_and_xp(2, 0)},
      {"set ActorsResult to GetXPForNextLevel", 0, level_and_xp(0, 0)},
      {"RewardXP 12.7\nset ActorsResult to GetXPForNextLevel", 188, level_and_xp(1, 0)},
      {"RewardXP -5.5\nset ActorsResult to 1", 1, level_and_xp(1, 10), [](Game& g) { EXPECT_EQ(g.player.xp, 5); }},
      {"ResetXP\nset ActorsResult to GetXPForNextLevel", 200, level_and_xp(1, 120)},
      {"set ActorsResult to GetLevel", 7, [](Game& g) { g.player.level = 7; }},
  };
  for (const Case& c : cases) run(c);
}

// The reward tracker notes what the award gave: an endless amount gives
// the player nothing, and the tracker nothing either.
TEST_F(ExperienceFunctions, TheRewardTrackerNotesNoEndlessAward) {
  struct Award {
    double amount;
    double xp;
    std::vector<XpGain> recent;
  };
  // The finite row is cut to 12, so 10 XP become 22, and the tracker notes it at time 3, cut from
  // 3.5. Truncation leaves an infinity infinite, so the other rows test that neither the XP nor
  // the tracker moves.
  const Award awards[] = {
      {12.5, 22, {XpGain{3, 12, 0}}},
      {std::numeric_limits<double>::infinity(), 10, {}},
      {-std::numeric_limits<double>::infinity(), 10, {}},
  };
  for (const Award& a : awards) {
    SCOPED_TRACE(a.amount);
    testing::DataGame g(parts);
    g.game.rewards.enabled = 1;
    g.game.time = 3.5;
    g.game.player.xp = 10;
    ASSERT_EQ(call(g.game, 0x1177, {}, {testing::num_arg(a.amount)}), CallValue::num(0));
    EXPECT_EQ(g.game.player.xp, a.xp);
    EXPECT_EQ(g.game.rewards.recent, std::deque<XpGain>(a.recent.begin(), a.recent.end()));
  }
}

TEST_F(ExperienceFunctions, ReplaysAndTheRevisionScriptGiveNothing) {
  testing::DataGame g(parts);
  g.game.player.xp = 30;
  g.game.coop_replay = true;
  EXPECT_EQ(call(g.game, 0x1177, {}, {}), CallValue::num(0));  // not even the missing amount fails
  g.game.coop_replay = false;
  // With the replay flag down, the same call fails on its missing amount.
  EXPECT_FALSE(call(g.game, 0x1177, {}, {}));
  ScriptCall revision;
  // Nothing but the unit name is set, so it alone marks the call as the revision script's.
  revision.unit_name = std::make_shared<const std::string>("Revision|SCPT 0x001164A4");
  ASSERT_TRUE(call(g.game, 0x1177, revision, {testing::num_arg(40)}));
  ASSERT_TRUE(call(g.game, 0x126d, revision, {}));
  // Neither the reward of 40 nor the reset went through; either would have changed the 30.
  EXPECT_EQ(g.game.player.xp, 30);
}

TEST_F(ExperienceFunctions, PlayerControls) {
  using Flags = std::array<bool, 7>;
  const Case cases[] = {
      {"DisablePlayerControls\nset ActorsResult to GetPlayerControlsDisabled 0 0 1", 1, {}, [](Game& g) {
         EXPECT_EQ(g.player.controls_disabled, (Flags{true, true, true, false, false, false, false}));
         ASSERT_TRUE(g.player.controls_disabled_by);
       }},
      {"DisablePlayerControls\nEnablePlayerControls\nset ActorsResult to GetPlayerControlsDisabled", 0, {},
       [](Game& g) { EXPECT_FALSE(g.player.controls_disabled_by); }},
      {"DisablePlayerControls 1 1 1 1 1 1 1\nEnablePlayerControls 1 0\nset ActorsResult to GetPlayerControlsDisabled 0 1",
       1, {}, [](Game& g) {
         // EnablePlayerControls 1 0 names the first two flags and the other five default to set,
         // so only the second control stays off. With one still off, the record of the disabler
         // stays as well.
         EXPECT_EQ(g.player.controls_disabled, (Flags{false, true, false, false, false, false, false}));
         EXPECT_TRUE(g.player.controls_disabled_by);
       }},
      {"DisablePlayerControls 0 0 0 0 0 0 0\nset ActorsResult to GetPlayerControlsDisabled", 0, {},
       [](Game& g) { EXPECT_FALSE(g.player.controls_disabled_by); }},
      // A guest's game keeps its controls.
      {"DisablePlayerControls\nset ActorsResult to GetPlayerControlsDisabled", 0,
       [](Game& g) { g.coop_guest = true; }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(ExperienceFunctions, AQuestScriptHoldsTheGuestsControlsToo) {
  testing::DataGame g(parts);
  ScriptCall scene;
  scene.quest = 0x1234;
  ASSERT_TRUE(call(g.game, 0x1061, scene, {testing::num_arg(0), testing::num_arg(1)}));
  // The third flag comes from the defaults, as the call gives two arguments.
  EXPECT_EQ(g.game.coop_held_controls, (std::array<bool, 7>{false, true, true, false, false, false, false}));
  EXPECT_EQ(g.game.player.controls_disabled_by, (ControlsDisabledBy{"", 0x1234, std::nullopt}));
  // This call carries no quest, yet it frees the held controls: enabling does not ask who disabled
  // them.
  ASSERT_TRUE(call(g.game, 0x1060, {}, {}));
  EXPECT_EQ(g.game.coop_held_controls, (std::array<bool, 7>{}));
}

}  // namespace
}  // namespace ziz::game
