/*
 * Runs the seeded random, easing, ally and enemy, position, print and INI commands by name through
 * call_function_by_name, and checks both their answers and the state they leave in the game. The
 * SeedGame fixture holds one game per test, so the commands of a test act in order on the same
 * generators and the same calling unit. Expected draws are known outputs of the 32-bit Mersenne
 * Twister or the draws of a second run from the same seed. The last test calls the module's entry
 * directly, with names it must turn down.
 */
#include "ziz/game/extender/seed_easing/seed_easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/extender/easing.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// The whole result of a command that answers a number, so that a failure or a refusal cannot pass
// for one in a comparison.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }

struct SeedGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    // The false and the 0 mean a call without a receiver; the commands tested with this fixture
    // take their forms as arguments.
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  double value(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = run(name, std::move(args));
    const auto* v = std::get_if<ScriptValue>(&r.v);
    // -12345 marks an answer that is no number. It must differ from -1 and 0, which the commands
    // give as real answers.
    return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : -12345;
  }
  // A draw over the whole 32-bit range hands out the tempered word itself.
  double raw() { return value("randseeded", {ScriptValue::num(0), ScriptValue::num(-1)}); }
  // Chooses whose generator the next commands use. A null name is the console, which is also where
  // a new game starts.
  void unit(std::optional<std::string> name) { g.game.calling_source.name = std::move(name); }
};

TEST(SeedEasingNames, TheTableHoldsFiftyOneNamesOfSevenToThirtyEightBytes) {
  std::set<std::string_view> names;
  for (std::string_view n : SEED_EASING_NAMES) {
    names.insert(n);
    EXPECT_GE(n.size(), 7u);
    EXPECT_LE(n.size(), 38u);
  }
  // The set drops duplicates, so 51 here and 51 in the list mean that no name stands twice.
  EXPECT_EQ(names.size(), 51u);
  EXPECT_EQ(SEED_EASING_NAMES.size(), 51u);
}

TEST_F(SeedGame, DrawsFollowTheReferenceTwister) {
  // -1 says that the unit has no generator yet.
  EXPECT_EQ(value("getseed"), -1);
  EXPECT_EQ(value("advanceseed", {ScriptValue::num(3)}), 0);  // no generator is made
  EXPECT_EQ(value("getseed"), -1);
  // Were these 9999 steps remembered, the draw below would not be the first output of the
  // sequence.
  EXPECT_EQ(value("advanceseed", {ScriptValue::num(9999)}), 0);
  // The first draw makes the generator of seed 5489.
  EXPECT_EQ(raw(), 3499211612.0);
  EXPECT_EQ(value("getrandomizerseed"), 5489);
  // One output is drawn already, so 9998 skipped ones make the next draw number 1 + 9998 + 1 =
  // 10000, the output the C++ standard names for checking mt19937.
  EXPECT_EQ(value("advanceseed", {ScriptValue::num(9998)}), 1);
  EXPECT_EQ(raw(), 4123659995.0);  // the 10000th output

  // Seed 0 is the default seed; -1 keeps its bit pattern; 7.9 is cut to 7.
  EXPECT_EQ(value("setseed", {ScriptValue::num(0)}), 0);
  EXPECT_EQ(value("getseed"), 5489);
  // Setting a seed restarts the sequence even when the seed is the one in use: the first output
  // comes again.
  EXPECT_EQ(raw(), 3499211612.0);
  EXPECT_EQ(value("setrandomizerseed", {ScriptValue::num(-1)}), 0);
  // -1 as an unsigned 32-bit word is 4294967296 - 1.
  EXPECT_EQ(value("getseed"), 4294967295.0);
  EXPECT_EQ(value("setseed", {ScriptValue::num(7.9)}), 0);
  EXPECT_EQ(value("getseed"), 7);
  // Text is not read as a number even where it spells one: "9" counts as 0 and so gives the
  // default seed, not 9.
  EXPECT_EQ(value("setseed", {ScriptValue::str("9")}), 0);
  EXPECT_EQ(value("getseed"), 5489);
}

TEST_F(SeedGame, AdvancingEqualsDrawing) {
  run("setseed", {ScriptValue::num(42)});
  double fourth = 0;
  for (int i = 0; i < 4; ++i) fourth = raw();
  run("setseed", {ScriptValue::num(42)});
  // Skipping three outputs leaves the fourth one next, on which the loop above ended.
  EXPECT_EQ(value("advanceseed", {ScriptValue::num(3)}), 1);
  EXPECT_EQ(raw(), fourth);

  // Across the twist at 624, and the cap of a million steps.
  run("setseed", {ScriptValue::num(42)});
  double at_700 = 0;
  for (int i = 0; i < 700; ++i) at_700 = raw();
  run("setseed", {ScriptValue::num(42)});
  // 699.7 is cut to 699, so the next draw is output 700. The twister renews its words in blocks of
  // 624, so this one comes from the second block.
  run("advanceseed", {ScriptValue::num(699.7)});
  EXPECT_EQ(raw(), at_700);
  run("setseed", {ScriptValue::num(42)});
  run("advanceseed", {ScriptValue::num(2000000)});
  // Both runs skip 1000000 outputs, so each reads output 1000001.
  const double capped = raw();
  run("setseed", {ScriptValue::num(42)});
  run("advanceseed", {ScriptValue::num(1000000)});
  EXPECT_EQ(raw(), capped);
  // Negative and NaN counts advance nothing.
  run("setseed", {ScriptValue::num(42)});
  run("advanceseed", {ScriptValue::num(-5)});
  run("advanceseed", {ScriptValue::num(NAN)});
  run("setseed", {ScriptValue::num(42)});
  const double first = raw();
  run("setseed", {ScriptValue::num(42)});
  // The first output still comes next: -5 is not taken as a huge unsigned count.
  run("advanceseed", {ScriptValue::num(-5)});
  EXPECT_EQ(raw(), first);
}

// Both spellings of the command get each argument. A reference seeds by its form id; a number is
// cut to a whole one and held at 4294967295, so 1e12 ends there. Whatever comes to 0, such as 0.5,
// text or an array, gives the default seed.
TEST_F(SeedGame, FormSeeds) {
  struct Case {
    ScriptValue arg;
    double seed;
  };
  const Case cases[] = {
      {ScriptValue::ref(0x1234), 0x1234}, {ScriptValue::ref(0), 5489},  {ScriptValue::num(77), 77},
      {ScriptValue::num(0.5), 5489},      {ScriptValue::num(1e12), 4294967295.0},
      {ScriptValue::str("x"), 5489},      {ScriptValue::array(3), 5489},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value("setformseed", {c.arg}), 0);
    EXPECT_EQ(value("getseed"), c.seed) << ::testing::PrintToString(c.arg);
    run("setseedusingform", {c.arg});
    EXPECT_EQ(value("getseed"), c.seed);
  }
  // A missing argument counts as 0 too.
  run("setseedusingform");
  EXPECT_EQ(value("getseed"), 5489);
}

TEST_F(SeedGame, RangesAndUnitsKeepApart) {
  // Max below min draws nothing and makes no generator.
  EXPECT_EQ(value("randseeded", {ScriptValue::num(6), ScriptValue::num(1)}), -1);
  EXPECT_EQ(value("getseed"), -1);
  // Bounds are unsigned: -5 .. 5 is empty, -10 .. -5 lies near the top.
  EXPECT_EQ(value("generateseededrandomnumber", {ScriptValue::num(-5), ScriptValue::num(5)}), -1);
  // As unsigned words -10 is 4294967286 and -5 is 4294967291, a range of six values. For -5 to 5
  // the lower bound 4294967291 lies above 5, hence the refusal.
  const double high = value("randseeded", {ScriptValue::num(-10), ScriptValue::num(-5)});
  EXPECT_GE(high, 4294967286.0);
  EXPECT_LE(high, 4294967291.0);

  // A one-value range still takes exactly one output.
  run("setseed", {ScriptValue::num(5)});
  EXPECT_EQ(value("randseeded", {ScriptValue::num(5), ScriptValue::num(5)}), 5);
  const double second = raw();
  run("setseed", {ScriptValue::num(5)});
  raw();
  // The raw draw above stands in for the one-value range; both runs then agree on their second
  // output.
  EXPECT_EQ(raw(), second);

  bool hundred = false;
  // The generator still runs from seed 5, so each run of the test sees the same draws. With 2000
  // of them a missing 100 would mean that the upper end is left out.
  for (int i = 0; i < 2000; ++i) {
    const double p = value("getrandompercentseeded");
    ASSERT_GE(p, 1);
    ASSERT_LE(p, 100);
    ASSERT_EQ(p, std::trunc(p));
    hundred |= p == 100;
  }
  EXPECT_TRUE(hundred);

  // Two units with one seed draw one sequence; drawing in one moves only it.
  // Unit names are compared in lower case; the console has its own.
  unit("QuestA");
  run("setseed", {ScriptValue::num(99)});
  const double a1 = raw();
  unit("questb");
  run("setseed", {ScriptValue::num(99)});
  EXPECT_EQ(raw(), a1);
  const double b2 = raw();
  unit("QUESTA");
  // QuestA has drawn once and questb twice. The upper-case name must find QuestA's generator and
  // go on with its second output, which equals b2 as both began at seed 99.
  EXPECT_EQ(raw(), b2);
  unit(std::nullopt);
  // The console's seed from further up is untouched by the two named units.
  EXPECT_EQ(value("getseed"), 5);
}

TEST_F(SeedGame, EasingByCurveNumber) {
  struct Case {
    std::vector<ScriptValue> args;
    double answer;
  };
  const ScriptValue half = ScriptValue::num(0.5);
  // The curve number must be whole and at most 9. The third argument is checked against 0 to 2
  // before it is cut: 1.5 passes and becomes 1, while 2.5 and -0.5 are refused, though cutting
  // alone would make them 2 and 0. Text counts as 0 as position or third argument, but is refused
  // as curve number.
  const Case cases[] = {
      {{half, ScriptValue::num(0)}, apply_easing(0.5, "sine", 0)},
      {{half, ScriptValue::num(9), ScriptValue::num(2)}, apply_easing(0.5, "bounce", 2)},
      {{half, ScriptValue::num(1), ScriptValue::num(1.5)}, apply_easing(0.5, "quad", 1)},
      {{half, ScriptValue::num(1), ScriptValue::str("2")}, apply_easing(0.5, "quad", 0)},
      {{ScriptValue::str("x"), ScriptValue::num(2)}, apply_easing(0, "cubic", 0)},
      {{half}, -1},
      {{half, ScriptValue::num(10)}, -1},
      {{half, ScriptValue::num(-1)}, -1},
      {{half, ScriptValue::num(2.5)}, -1},
      {{half, ScriptValue::num(NAN)}, -1},
      {{half, ScriptValue::str("1")}, -1},
      {{half, ScriptValue::num(1), ScriptValue::num(3)}, -1},
      {{half, ScriptValue::num(1), ScriptValue::num(2.5)}, -1},
      {{half, ScriptValue::num(1), ScriptValue::num(-0.5)}, -1},
      {{half, ScriptValue::num(1), ScriptValue::num(NAN)}, -1},
  };
  for (const Case& c : cases) {
    // Expected values come from apply_easing itself, so this checks the choice of curve and the
    // handling of arguments, not the shape of the curves.
    EXPECT_EQ(value("applyeasingalt", c.args), c.answer) << ::testing::PrintToString(c.args);
    EXPECT_EQ(value("easealt", c.args), c.answer);
  }
}

TEST_F(SeedGame, AlliesAndEnemiesBothWays) {
  constexpr FormId A = 0x9300, B = 0x9301;
  const ScriptValue a = ScriptValue::ref(A), b = ScriptValue::ref(B);
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::int64_t a_to_b, b_to_a;
  };
  // The third argument softens how A sees B, the fourth how B sees A: ally becomes friend and
  // enemy becomes neutral. NaN counts as set because it is not 0; text and a missing argument
  // count as not set. The last case passes the forms as plain numbers.
  const Case cases[] = {
      {"setallytemp", {a, b}, reaction::ALLY, reaction::ALLY},
      {"setenemyshowoff", {a, b, ScriptValue::num(1)}, reaction::NEUTRAL, reaction::ENEMY},
      {"setallyshowoff", {a, b, ScriptValue::num(0), ScriptValue::num(NAN)}, reaction::ALLY, reaction::FRIEND},
      {"setenemytemp", {ScriptValue::num(A), ScriptValue::num(B), ScriptValue::str("1")}, reaction::ENEMY,
       reaction::ENEMY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.name, c.args), num(0));
    EXPECT_EQ(faction_reaction(g.game, A, B), c.a_to_b) << c.name;
    EXPECT_EQ(faction_reaction(g.game, B, A), c.b_to_a) << c.name;
  }
  // A refused form changes nothing.
  for (const ScriptValue& bad : {ScriptValue::ref(0), ScriptValue::num(0.5)}) {
    EXPECT_EQ(run("setallytemp", {a, bad}), num(0));
    EXPECT_EQ(run("setallytemp", {bad, b}), num(0));
  }
  EXPECT_EQ(run("setallytemp", {a}), num(0));
  // The last case above left the two as enemies, so an ally call that had gone through would show
  // here. The two entries are the two directions of one pair.
  EXPECT_EQ(faction_reaction(g.game, A, B), reaction::ENEMY);
  EXPECT_EQ(g.game.forms.faction_reactions.size(), 2u);
}

TEST(SeedEasingSmall, PositionsPrintsAndIniChanges) {
  testing::DataParts p;
  p.place(0x9b00, testing::sample::ROCK, "REFR", testing::sample::CELL).pos = {1.5f, -2, 3};
  p.data.ini_texts = {"[General]\nfValue=3\nsText=abc\nfLow=-1\n"};
  testing::DataGame g(p);
  Game& game = g.game;
  // A form in the last parameter makes the call on that reference; nullopt makes it without a
  // receiver.
  auto run = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  };
  // Reads an array answer back out of the game's array table. A result that is no array, the id 0
  // and an id the table lacks all give an empty list, which fails the comparisons with three
  // elements below.
  auto elements = [&](const CommandResult& r) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&r.v);
    const auto* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr || a->id == 0) return out;
    auto it = game.arrays.arrays.find(a->id);
    if (it == game.arrays.arrays.end()) return out;
    for (const auto& [k, e] : it->second.entries) out.push_back(e);
    return out;
  };
  EXPECT_EQ(elements(run("getposarray", {}, 0x9b00)),
            (std::vector<ScriptValue>{ScriptValue::num(1.5), ScriptValue::num(-2), ScriptValue::num(3)}));
  // Without a receiver the array still has its three elements, all 0.
  EXPECT_EQ(elements(run("getposarray", {}, std::nullopt)),
            (std::vector<ScriptValue>{ScriptValue::num(0), ScriptValue::num(0), ScriptValue::num(0)}));

  EXPECT_EQ(run("conditionprint", {}, 0x9b00), num(1));
  EXPECT_EQ(run("conditionprint", {}, std::nullopt), num(1));
  ASSERT_GE(game.console_output.size(), 2u);
  // Each call prints one line, so the line about the reference is the last but one.
  EXPECT_EQ(game.console_output[game.console_output.size() - 2],
            "ConditionPrint >> reference 00009B00 (" + form_label(game.data, 0x9b00) + ")");
  EXPECT_EQ(game.console_output.back(), "ConditionPrint >> no reference");

  EXPECT_EQ(run("topicinfogetresponsestrings", {ScriptValue::ref(testing::sample::ROCK)}, std::nullopt),
            CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(run("isoutsidemainthread", {}, std::nullopt), num(0));

  const ScriptValue key = ScriptValue::str("fValue:General");
  EXPECT_EQ(run("modnumericinisetting", {key, ScriptValue::num(2)}, std::nullopt), num(1));
  EXPECT_EQ(run("getnumericinisetting", {key}, std::nullopt), num(5));
  // Text as the amount adds nothing, yet the call answers 1 because the setting exists and is a
  // number; the value stays 3 + 2 = 5.
  EXPECT_EQ(run("modnumericinisetting", {key, ScriptValue::str("x")}, std::nullopt), num(1));
  EXPECT_EQ(run("getnumericinisetting", {key}, std::nullopt), num(5));
  // A text setting reads -1 as a number, but has no number to add to; a
  // setting that is -1 has.
  const ScriptValue text_key = ScriptValue::str("sText:General");
  EXPECT_EQ(run("modnumericinisetting", {text_key, ScriptValue::num(2)}, std::nullopt), num(0));
  EXPECT_EQ(run("getstringinisetting", {text_key}, std::nullopt), CommandResult{ScriptValue::str("abc")});
  const ScriptValue low_key = ScriptValue::str("fLow:General");
  EXPECT_EQ(run("modnumericinisetting", {low_key, ScriptValue::num(2)}, std::nullopt), num(1));
  EXPECT_EQ(run("getnumericinisetting", {low_key}, std::nullopt), num(1));
  // A setting the get command does not know is not made.
  EXPECT_EQ(run("modnumericinisetting", {ScriptValue::str("fNone:General"), ScriptValue::num(2)}, std::nullopt),
            num(0));
  EXPECT_EQ(run("getstringinisetting", {ScriptValue::str("fNone:General")}, std::nullopt),
            CommandResult{CommandResult::Failed{"GetStringIniSetting: no such INI setting"}});
}

TEST_F(SeedGame, NamesOfOtherFamiliesAndOtherModulesAreNotTaken) {
  EXPECT_EQ(seed_easing_commands(g.game, DispatchCall{CommandContext{}, "setseeds"}),
            CommandResult{CommandResult::NotMine{}});
  // The entry is called without the lookup by name, so its NotMine answer can be seen. Both names
  // are near misses of setseed: one has a letter more, the other is only its tail.
  EXPECT_EQ(seed_easing_commands(g.game, DispatchCall{CommandContext{}, "seed"}),
            CommandResult{CommandResult::NotMine{}});
}

}  // namespace
}  // namespace ziz::game
