/*
 * Runs zone, quest and armour-rating commands by name against a sample game and compares the whole
 * answers. Some state, such as zone levels, the player's level and quest flags, is written
 * straight into the game first; the rest is changed through the setter commands. Steps within a
 * test build on each other, so their order matters, while the game is a fixture member and so
 * starts afresh for each test.
 */
#include "ziz/game/extender/zone_armor_alt/zone_armor_alt.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

struct ZoneGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // Leaving out `on` runs the command with no calling reference, which is told apart from a
  // reference whose id is 0.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
};

TEST_F(ZoneGame, ZoneLevelsFollowThePlayerAboveTheMinimum) {
  Game& game = g.game;
  const ScriptValue min10 = ScriptValue::ref(ZONE_MIN10), match = ScriptValue::ref(ZONE_MATCH);
  EXPECT_EQ(run("getzonelevel", {min10}), num(0));  // never levelled
  game.sim.zone_levels[ZONE_MIN10] = 12;
  game.sim.zone_levels[ZONE_MATCH] = 7;
  // With following off the stored level is the answer, whatever the player's level.
  game.sim.zone_levels_follow_player = false;
  EXPECT_EQ(run("getzonelevel", {min10}), num(12));
  // A plain number equal to the form id finds the same zone; 0.5 leads to no zone level and gives
  // 0.
  EXPECT_EQ(run("getzonelevel", {ScriptValue::num(ZONE_MIN10)}), num(12));
  EXPECT_EQ(run("getzonelevel", {ScriptValue::num(0.5)}), num(0));
  game.sim.zone_levels_follow_player = true;
  game.sim.player_level_now = 3;
  // With following on, the stored 12 no longer counts: the player's 3 is raised to the zone's
  // minimum of 10.
  EXPECT_EQ(run("getzonelevel", {min10}), num(10));
  EXPECT_EQ(run("getzonematchlevel", {min10}), num(0));
  // An ASSERT, since the next check has meaning only for a zone with the match flag: there the
  // player's 3 stands in spite of a minimum of 10.
  ASSERT_EQ(run("getzonematchlevel", {match}), num(1));
  game.sim.zone_min_level_overrides[ZONE_MATCH] = 10;
  EXPECT_EQ(run("getzonelevel", {match}), num(3));
  game.sim.player_level_now = 15;
  EXPECT_EQ(run("getzonelevel", {min10}), num(15));
}

TEST_F(ZoneGame, OwnersAndMinimumLevels) {
  const ScriptValue zone = ScriptValue::ref(ZONE_MIN10);
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // The steps share one game and run in order, so each getter sees what the setters before it
  // left. Minimum levels are held to -128..127 (300 gives 127) and cut toward zero (-4.7 gives
  // -4); a setter given no level stores 0.
  const Step steps[] = {
      {"getzoneowner", {zone}, ref(0)},
      {"setzoneowner", {zone, ScriptValue::ref(0x1234)}, num(0)},
      {"getzoneowner", {zone}, ref(0x1234)},
      {"setzoneowner", {zone, ScriptValue::num(0)}, num(0)},  // no owner given: no change
      {"setzoneowner", {zone}, num(0)},
      {"getzoneowner", {zone}, ref(0x1234)},
      {"setzoneowner", {ScriptValue::ref(ROCK), ScriptValue::ref(0x1234)}, num(0)},  // no zone
      {"getzoneowner", {ScriptValue::ref(ROCK)}, ref(0)},
      {"getzoneminlevel", {zone}, num(10)},
      {"setzoneminlevel", {zone, ScriptValue::num(300)}, num(0)},
      {"getzoneminlevel", {zone}, num(127)},
      {"setzoneminlevel", {zone, ScriptValue::num(-300.5)}, num(0)},
      {"getzoneminlevel", {zone}, num(-128)},
      {"setzoneminlevel", {zone, ScriptValue::num(-4.7)}, num(0)},
      {"getzoneminlevel", {zone}, num(-4)},
      {"setzoneminlevel", {zone}, num(0)},
      {"getzoneminlevel", {zone}, num(0)},
      {"setzoneminlevel", {ScriptValue::ref(ROCK), ScriptValue::num(5)}, num(0)},
      {"getzoneminlevel", {ScriptValue::ref(ROCK)}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // A setter aimed at a form that is no zone must not leave an entry behind, which the getters'
  // answers of 0 alone would not show.
  EXPECT_FALSE(g.game.sim.zone_min_level_overrides.contains(ROCK));
  EXPECT_FALSE(g.game.zone_overrides.contains(ROCK));
}

TEST_F(ZoneGame, QuestCompletedAltAndArmourRatingAliases) {
  constexpr FormId QUEST = 0x9900;
  Game& game = g.game;
  const ScriptValue quest = ScriptValue::ref(QUEST);
  EXPECT_EQ(run("getquestcompletedalt", {quest}), num(0));
  game.quests[QUEST].completed = true;
  EXPECT_EQ(run("getquestcompletedalt", {quest}), num(1));
  // A failed quest does not count as completed, even with the completed flag still set.
  game.quests[QUEST].failed = true;
  EXPECT_EQ(run("getquestcompletedalt", {quest}), num(0));

  for (std::string_view alias : {"getarmorarmorratingalt", "getarmoraralt"})
    for (const std::vector<ScriptValue>& args : {std::vector<ScriptValue>{}, {ScriptValue::ref(HAT)}})
      EXPECT_EQ(run(alias, args, RAIDER_REF), run("getarmorarmorrating", args, RAIDER_REF)) << alias;
  // Both sides write the same 7, so it makes no difference which of the two calls is evaluated
  // first.
  EXPECT_EQ(run("setarmoraralt", {ScriptValue::num(7), ScriptValue::ref(HAT)}),
            run("setarmorarmorrating", {ScriptValue::num(7), ScriptValue::ref(HAT)}));
  EXPECT_EQ(run("getarmoraralt", {ScriptValue::ref(HAT)}), run("getarmorarmorrating", {ScriptValue::ref(HAT)}));
  EXPECT_EQ(run("setarmorarmorratingalt", {ScriptValue::num(9), ScriptValue::ref(HAT)}),
            run("setarmorarmorrating", {ScriptValue::num(9), ScriptValue::ref(HAT)}));
  EXPECT_EQ(run("getarmorarmorratingalt", {ScriptValue::ref(HAT)}), run("getarmorarmorrating", {ScriptValue::ref(HAT)}));
}

}  // namespace
}  // namespace ziz::game
