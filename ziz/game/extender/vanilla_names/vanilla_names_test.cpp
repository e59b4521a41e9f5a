/*
 * Calls the commands by name through the general dispatch, as a script call would, on a small
 * sample game. The tests compare the complete answer, including failure texts, and then look at
 * the game state, because several commands answer 0 whether or not they did anything. Each test
 * builds its own game, while the steps inside a test build on each other.
 */
#include "ziz/game/extender/vanilla_names/vanilla_names.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult err(std::string s) { return CommandResult{CommandResult::Failed{std::move(s)}}; }
// The answer of a module that does not know the name, distinct from a failure and from a number.
const CommandResult NOT_MINE{CommandResult::NotMine{}};

// The optional receiver is split into a flag and an id, so a call without a receiver differs from
// one on reference 0.
CommandResult run(Game& game, std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = {}) {
  return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
}

TEST(VanillaNames, SetMaxAnisoTakesOnlyTheMappedLevels) {
  testing::DataGame g(testing::DataParts{});
  const CommandResult refused = err("SetMaxAniso supports one of the mapped filtering levels 1, 2, 4, 8, 16");
  struct Case {
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // One case for each way to miss the list: a whole number between levels, a fraction, NaN, a
  // level given as a string, no argument and one too many.
  const Case cases[] = {
      {{ScriptValue::num(3)}, refused},
      {{ScriptValue::num(2.5)}, refused},
      {{ScriptValue::num(NAN)}, refused},
      {{ScriptValue::str("4")}, refused},
      {{}, refused},
      {{ScriptValue::num(4), ScriptValue::num(4)}, refused},
  };
  for (const Case& c : cases) EXPECT_EQ(run(g.game, "setmaxaniso", c.args), c.answer);
  // The refused calls must leave the setting empty, not at 0 or at a nearby level.
  EXPECT_EQ(g.game.max_anisotropy, std::nullopt);
  EXPECT_EQ(run(g.game, "setmaxaniso", {ScriptValue::num(16)}), num(0));
  EXPECT_EQ(g.game.max_anisotropy, 16);
  // A refusal after a success keeps the level already set.
  EXPECT_EQ(run(g.game, "setmaxaniso", {ScriptValue::num(32)}), refused);
  EXPECT_EQ(g.game.max_anisotropy, 16);
}

TEST(VanillaNames, PackageTargetsFollowTheConversationFirst) {
  testing::DataGame g(testing::DataParts{});
  Game& game = g.game;
  EXPECT_EQ(run(game, "getpackagetarget", {}, ROCK_REF), ref(0));  // no actor
  EXPECT_EQ(run(game, "getpackagetarget", {}), ref(0));            // no receiver
  // The raider is the one spoken to here, so his target is the speaker: a line is read in both
  // directions.
  game.speech.push_back(SpeechLine{.speaker = 0x1234, .target = RAIDER_REF, .conversation = 1});
  EXPECT_EQ(run(game, "getpackagetarget", {}, RAIDER_REF), ref(0x1234));
  // The speech line is still in place, so the answer now shows that the open dialogue is asked
  // first. Its actor faces the player.
  game.dialogue = DialogueState{.actor = RAIDER_REF};
  EXPECT_EQ(run(game, "getpackagetarget", {}, RAIDER_REF), ref(PLAYER_REF));
}

TEST(VanillaNames, GrabbedRefAndMerchantContainer) {
  testing::DataGame g(testing::DataParts{});
  Game& game = g.game;
  EXPECT_EQ(run(game, "getplayergrabbedref", {}), ref(0));
  game.player_grab = {true, ROCK_REF};
  EXPECT_EQ(run(game, "getplayergrabbedref", {}), ref(ROCK_REF));

  // A number names no actor here, and a rock is none.
  EXPECT_EQ(run(game, "removemerchantcontainer", {ScriptValue::num(RAIDER_REF)}), num(0));
  EXPECT_EQ(run(game, "removemerchantcontainer", {ScriptValue::ref(ROCK_REF)}), num(0));
  // Ignored calls also answer 0, so the missing entries are the proof that nothing was touched.
  EXPECT_EQ(actor_entry(game, RAIDER_REF), nullptr);
  EXPECT_EQ(actor_entry(game, ROCK_REF), nullptr);
  EXPECT_EQ(run(game, "removemerchantcontainer", {ScriptValue::ref(RAIDER_REF)}), num(0));
  ASSERT_NE(actor_entry(game, RAIDER_REF), nullptr);
  // The raider had no entry before, so the empty container below would prove little without this
  // flag.
  EXPECT_TRUE(actor_entry(game, RAIDER_REF)->merchant_container_cleared);
  EXPECT_EQ(actor_entry(game, RAIDER_REF)->merchant_container, std::nullopt);
}

// An actor placed from a clone of an NPC is an actor: its merchant container
// is cleared and its conversation partner found.
TEST(VanillaNames, ACloneOfAnActorBaseMakesAnActor) {
  testing::DataGame g(testing::DataParts{});
  Game& game = g.game;
  // The command answers with a reference to the new clone; the test relies on that and would stop
  // here on any other kind of answer.
  const FormId clone = std::get<ScriptValue>(run(game, "tempcloneform", {ScriptValue::ref(RAIDER)}).v).as_ref()->id;
  // The placed raider now has the clone as its base, so it counts as an actor only if the clone is
  // traced back to its source.
  sim::ref_mut(game.sim, RAIDER_REF).value()->base = clone;
  EXPECT_EQ(run(game, "removemerchantcontainer", {ScriptValue::ref(RAIDER_REF)}), num(0));
  ASSERT_NE(actor_entry(game, RAIDER_REF), nullptr);
  EXPECT_TRUE(actor_entry(game, RAIDER_REF)->merchant_container_cleared);
  game.dialogue = DialogueState{.actor = RAIDER_REF};
  // The player is answered only when the receiver passes the actor check first; otherwise this
  // would be reference 0.
  EXPECT_EQ(run(game, "getpackagetarget", {}, RAIDER_REF), ref(PLAYER_REF));
}

TEST(VanillaNames, CasinoWinningsLevelSetsLevelAndEarnings) {
  constexpr FormId CASINO = 0x9100, NEW_CASINO = 0x9101;
  testing::DataParts parts;
  snap::CasinoData casino;
  // 1001 does not divide by 4, so the results show where the remainder goes.
  casino.max_winnings = 1001;
  parts.data.casinos.emplace(CASINO, casino);
  parts.data.casinos.emplace(NEW_CASINO, casino);
  testing::DataGame g(parts);
  Game& game = g.game;
  // The level entry alone makes this casino one the player has played, even at 0. The second
  // casino has a record but no entry.
  game.player.casino_levels[CASINO] = 0;
  const ScriptValue c = ScriptValue::ref(CASINO);
  struct Case {
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // The cases follow the order of the checks in the handler. The rock is a valid reference and
  // gets past the first check, failing only when no casino record is found. Infinity is a number,
  // so it fails on the range and not on the type.
  const Case errors[] = {
      {{}, err("casino is not a form")},
      {{ScriptValue::num(0), ScriptValue::num(1)}, err("casino is not a form")},
      {{ScriptValue::str("x"), ScriptValue::num(1)}, err("casino is not a form")},
      {{c}, err("winnings level is missing")},
      {{c, ScriptValue::str("1")}, err("a string where a number is expected (use #)")},
      {{ScriptValue::ref(ROCK), ScriptValue::num(1)}, err("not a casino")},
      {{c, ScriptValue::num(5)}, err("winnings level must be an integer from 0 to 4")},
      {{c, ScriptValue::num(1.5)}, err("winnings level must be an integer from 0 to 4")},
      {{c, ScriptValue::num(INFINITY)}, err("winnings level must be an integer from 0 to 4")},
  };
  for (const Case& e : errors) EXPECT_EQ(run(game, "setcasinowinningslevel", e.args), e.answer);
  // The level still being 0 and the earnings still absent show that a failing call writes neither.
  EXPECT_EQ(game.player.casino_levels.at(CASINO), 0);
  EXPECT_FALSE(game.player.casino_earnings.contains(CASINO));

  EXPECT_EQ(run(game, "setcasinowinningslevel", {c, ScriptValue::num(4)}), num(0));
  // Level 4 pays out the whole maximum: 1001 * 4 / 4 = 1001.
  EXPECT_EQ(game.player.casino_earnings.at(CASINO), 1001);
  EXPECT_EQ(game.player.casino_levels.at(CASINO), 4);
  // The casino as a number, the remainder of the quarter dropped.
  EXPECT_EQ(run(game, "setcasinowinningslevel", {ScriptValue::num(CASINO), ScriptValue::num(1)}), num(0));
  // The lower level replaces the earlier earnings and is not added to them: 1001 * 1 / 4 = 250.
  EXPECT_EQ(game.player.casino_earnings.at(CASINO), 250);
  EXPECT_EQ(game.player.casino_levels.at(CASINO), 1);
  // A casino the player never played is left alone.
  EXPECT_EQ(run(game, "setcasinowinningslevel", {ScriptValue::ref(NEW_CASINO), ScriptValue::num(2)}), num(0));
  EXPECT_FALSE(game.player.casino_levels.contains(NEW_CASINO));
  EXPECT_FALSE(game.player.casino_earnings.contains(NEW_CASINO));
}

TEST(VanillaNames, HardcoreTrackingOnceOffStaysOff) {
  testing::DataGame g(testing::DataParts{});
  EXPECT_FALSE(g.game.player.hardcore_was_off);
  // The module is called directly here, as its own answer to a name outside its table is what is
  // being checked.
  EXPECT_EQ(hardcore_tracking_commands(g.game, DispatchCall{CommandContext{}, "babby", false, 0, {}, {}}), NOT_MINE);
  EXPECT_EQ(run(g.game, "disablehardcoretracking", {}), num(0));
  // The 0 does not switch tracking back on: the argument is ignored and the flag stays set.
  EXPECT_EQ(run(g.game, "disablehardcoretracking", {ScriptValue::num(0)}), num(0));
  EXPECT_TRUE(g.game.player.hardcore_was_off);
}

}  // namespace
}  // namespace ziz::game
