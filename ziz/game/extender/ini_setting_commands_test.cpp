/*
 * Runs the INI setting commands on a game built from short INI texts and compares their answers.
 * The first test goes through the extender's dispatch by name on one game, so its steps depend on
 * the ones before them. The second calls ini_setting_commands directly and looks only at which
 * setting texts count as numbers.
 */
#include "ziz/game/extender/ini_setting_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
// Compared as a whole, so the failure's wording is part of what the tests fix.
const CommandResult NO_SETTING{CommandResult::Failed{"GetStringIniSetting: no such INI setting"}};

// Each step runs through the extender's dispatch by name, in order, on one
// game: the sets are seen by the later gets.
TEST(IniSettingCommands, ReadAndChangeTheGamesSettingsByKey) {
  DataParts p;
  // Both texts have a [General] section with sWord, so the lookup of that key shows which text
  // prevails. The texts have to be in p before the game is built from it.
  p.data.ini_texts = {"[Display]\nfDefaultWorldFOV = 75.0\nsName=old\niSize W=1920\n[General]\nsWord=abc\n",
                         "[General]\nsWord=later\nfNan=NAN\nfInf=-Infinity\nfSigned=+2.5\nfSpaced= 1\n"};
  DataGame g(p);
  Game& game = g.game;
  // Differs from the 1920 in the INI text on purpose: an answer of 1280 can only have come from
  // here.
  game.display_size = {{1280, 720}};
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Keys match in any letter case, as "FDEFAULTWORLDFOV:display" finds fDefaultWorldFOV of
  // [Display]. Each refused set is followed by a get, or leaves a value that a later get would
  // show as changed. Numbers are stored as short texts: 90 reads back as "90" and 0.25 as "0.25".
  const Step steps[] = {
      {"getnumericinisetting", {ScriptValue::str("FDEFAULTWORLDFOV:display")}, num(75)},
      {"getnumericinisetting", {ScriptValue::str("sWord:General")}, num(-1)},  // not a number
      {"getstringinisetting", {ScriptValue::str("sWord:General")}, str("later")},  // the later text wins
      {"getnumericinisetting", {ScriptValue::str("fInf:General")}, num(-INFINITY)},
      {"getnumericinisetting", {ScriptValue::str("fSigned:General")}, num(2.5)},
      {"getnumericinisetting", {ScriptValue::str("fDefaultWorldFOV")}, num(-1)},  // no section
      {"getnumericinisetting", {ScriptValue::num(1)}, num(-1)},
      {"getnumericinisetting", {ScriptValue::str("missing:display")}, num(-1)},
      {"getnumericinisetting", {ScriptValue::str("iSize W:Display")}, num(1280)},  // the display size first
      {"setnumericinisetting", {ScriptValue::str("fDefaultWorldFOV:Display"), ScriptValue::num(90)}, num(1)},
      {"getstringinisetting", {ScriptValue::str("fDefaultWorldFOV:Display")}, str("90")},
      {"setnumericinisetting", {ScriptValue::str("fDefaultWorldFOV:Display"), ScriptValue::num(0.25)}, num(1)},
      {"getstringinisetting", {ScriptValue::str("fDefaultWorldFOV:Display")}, str("0.25")},
      {"setnumericinisetting", {ScriptValue::str("fDefaultWorldFOV:Display")}, num(0)},
      {"setnumericinisetting", {ScriptValue::str("fDefaultWorldFOV:Display"), ScriptValue::str("5")}, num(0)},
      {"setnumericinisetting", {ScriptValue::str("unknown:display"), ScriptValue::num(3)}, num(0)},
      {"getstringinisetting", {ScriptValue::str("unknown:display")}, NO_SETTING},  // sets add nothing
      {"setnumericinisetting", {ScriptValue::str("fDefaultWorldFOV"), ScriptValue::num(3)}, num(0)},
      {"getstringinisetting", {ScriptValue::str("sName")}, NO_SETTING},
      {"setstringinisetting", {ScriptValue::str("sName:display"), ScriptValue::str("New Name")}, num(0)},
      {"getstringinisetting", {ScriptValue::str("SNAME:DISPLAY")}, str("New Name")},
      {"setstringinisetting", {ScriptValue::str("sName:display"), ScriptValue::num(4)}, num(0)},
      {"getstringinisetting", {ScriptValue::str("sName:display")}, str("New Name")},
      {"setstringinisetting", {ScriptValue::str("other:display"), ScriptValue::str("x")}, num(0)},
      {"getstringinisetting", {ScriptValue::str("other:display")}, NO_SETTING},
      // A set changes the table, never the display size that answers first.
      {"setnumericinisetting", {ScriptValue::str("iSize W:Display"), ScriptValue::num(800)}, num(1)},
      {"getnumericinisetting", {ScriptValue::str("iSize W:Display")}, num(1280)},
      {"getinisetting", {ScriptValue::str("sName:display")}, CommandResult{CommandResult::NotMine{}}},
  };
  // The steps can't be reordered or run alone, since a get may expect the value left by an earlier
  // set.
  for (const Step& s : steps) {
    EXPECT_EQ(call_function_by_name(game, CommandContext{}, s.name, false, 0, s.args), s.answer)
        << s.name << " " << ::testing::PrintToString(s.args.empty() ? ScriptValue{} : s.args[0]);
  }
  // With the display size gone the table answers. It gives the 800 set earlier, which shows that
  // the set did reach the table while reads still gave 1280.
  game.display_size.reset();
  EXPECT_EQ(ini_setting_commands(game, "getnumericinisetting", std::vector{ScriptValue::str("iSize W:Display")}), num(800));
}

// Shows what the numeric get takes as a number. An exponent is read, so "1e3" gives 1000, and so
// is a signed infinity. A doubled sign, an empty text, a hexadecimal "0x10" and a NaN with a
// payload are not numbers and give -1.
TEST(IniSettingCommands, NumbersInSettingTexts) {
  DataParts p;
  p.data.ini_texts = {"[a]\nnan=nan\nlead= 1\ntail=1 \nsigns=+-1\nempty=\nexp=1e3\nhex=0x10\nnanpayload=nan(1)\ninfinite=-Infinity\n"};
  DataGame g(p);
  Game& game = g.game;
  struct Case {
    const char* key;
    double value;  // -1 when not a number
  };
  // The index trims values, so " 1" is stored as "1".
  const Case cases[] = {{"lead:a", 1}, {"tail:a", 1}, {"signs:a", -1}, {"empty:a", -1}, {"exp:a", 1000}, {"hex:a", -1},
                        {"nanpayload:a", -1}, {"infinite:a", -INFINITY}};
  // The key is printed with a mismatch, since every case fails on the same line.
  for (const Case& c : cases) {
    const CommandResult r = ini_setting_commands(game, "getnumericinisetting", std::vector{ScriptValue::str(c.key)});
    EXPECT_EQ(r, num(c.value)) << c.key;
  }
  // Kept out of the table above because a NaN does not equal itself as a double, so it needs isnan
  // and not a comparison with an expected value.
  const CommandResult nan = ini_setting_commands(game, "getnumericinisetting", std::vector{ScriptValue::str("nan:a")});
  // Stops the test on a failure or not-mine answer, on which the std::get below would throw.
  ASSERT_TRUE(std::holds_alternative<ScriptValue>(nan.v));
  EXPECT_TRUE(std::isnan(std::get<ScriptValue::Num>(std::get<ScriptValue>(nan.v).v).value));
}

}  // namespace
}  // namespace ziz::game
