/*
 * Runs the console commands by name on a small game and compares the console lines each call adds.
 * The fixture's run method cuts off what was printed earlier, but globals, settings and module
 * state carry over from one call to the next within a test, so the order of the checks matters.
 * The cases cover the route a console line takes, INI settings, the commands that only change
 * state, and the text made from each kind of argument.
 */
#include "ziz/game/extender/nvse_console/nvse_console_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::sample::GAME_MONTH;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

testing::DataParts console_parts() {
  testing::DataParts p;
  testing::add_function_table(p.data);
  // A number, a setting present but empty, and a text. These are also the values that come back
  // after a refresh.
  p.data.ini_texts = {"[Display]\nfRatio=2\nsEmpty=\nsName=old\n"};
  return p;
}

// GoogleTest builds a new fixture for each test, so no test sees another's game.
struct ConsoleGame : ::testing::Test {
  testing::DataGame g{console_parts()};
  // Runs one command and answers the console lines it added.
  std::vector<std::string> run(std::string_view name, std::vector<ScriptValue> args = {}) {
    Game& game = g.game;
    // Taken before the call, so that lines of earlier calls are left out. This relies on the
    // output only growing.
    const std::size_t before = game.console_output.size();
    const CommandResult r = call_function_by_name(game, CommandContext{}, name, false, 0, args);
    // Checked on every run, so failing commands are also held to answering 0.
    EXPECT_EQ(r, CommandResult{ScriptValue::num(0)}) << name;
    return {game.console_output.begin() + static_cast<std::ptrdiff_t>(before), game.console_output.end()};
  }
};

TEST_F(ConsoleGame, ConsoleLinesGoToTheSetterCommandsEvaluatorOrFunctions) {
  Game& game = g.game;
  module_state(game).console_echo = true;
  // The direct setter prints its line; a value with arithmetic goes to the
  // statement evaluator, whose own error (it sets no globals) shows the way
  // the line took.
  EXPECT_EQ(run("console", {s("set GameMonth to 4")}), (std::vector<std::string>{"GameMonth = 4"}));
  // Only the evaluator words its refusal this way, which tells its route from the setter's.
  EXPECT_EQ(run("console", {s("set GameMonth to 4+1")}),
            (std::vector<std::string>{"Script error: console: bad set target: GameMonth"}));
  // Still 4: the refused line before it changed nothing.
  EXPECT_EQ(run("console", {s("Show GameMonth")}), (std::vector<std::string>{"GameMonth = 4"}));
  // Three tokens make the setter's line only with "to" in the middle.
  const std::vector<std::string> other_word = run("console", {s("set GameMonth from 5")});
  // Stops the test here if there is no line, since the next checks read the first element.
  ASSERT_EQ(other_word.size(), 1u);
  EXPECT_TRUE(other_word[0].starts_with("Script error: console: ")) << other_word[0];
  EXPECT_NE(other_word[0], "Script error: console: set <variable> to <value>");  // not the setter's refusal
  // The line with "from" must not have set the global to 5.
  EXPECT_EQ(sim::global_value(game.sim, GAME_MONTH), 4.0f);
  EXPECT_EQ(run("console", {s("set GameMonth TO 5")}), (std::vector<std::string>{"GameMonth = 5"}));
  EXPECT_EQ(run("console", {s("set GameMonth to 4")}), (std::vector<std::string>{"GameMonth = 4"}));
  // "1" is a plain value, so this goes to the direct setter, and its error comes out under the
  // name of the command the script called.
  EXPECT_EQ(run("console", {s("set nothing to 1")}),
            (std::vector<std::string>{"Script error: console: No global nothing, and no reference selected"}));
  const std::vector<std::string> unknown = run("console", {s("NoSuchFunctionAnywhere 3")});
  // Only the start of the message is compared, because its rest belongs to the function lookup.
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_TRUE(unknown[0].starts_with("Script error: console: ")) << unknown[0];
  EXPECT_EQ(run("console"), (std::vector<std::string>{}));  // the empty line

  // Without the echo only errors are printed.
  module_state(game).console_echo = false;
  // The echo hides the line but does not stop the command: the next check finds the global at 6.
  EXPECT_EQ(run("console", {s("set GameMonth to 6")}), (std::vector<std::string>{}));
  EXPECT_EQ(sim::global_value(game.sim, GAME_MONTH), 6.0f);
  EXPECT_EQ(run("console", {s("set nothing to 1")}).size(), 1u);
}

TEST_F(ConsoleGame, IniSettingsThroughTheConsole) {
  Game& game = g.game;
  EXPECT_EQ(run("con_getinisetting", {s("fRatio:Display")}), (std::vector<std::string>{}));  // echo off
  module_state(game).console_echo = true;
  struct Case {
    std::vector<ScriptValue> set;  // con_setinisetting's arguments, if any
    const char* key;
    const char* printed;
  };
  // The rows run in order on one game, so fRatio goes from 2 to 2.5 and then to 7. The empty and
  // the missing setting print the same kind of line, and " 2.5 " loses its spaces because it is
  // stored as a number.
  const Case cases[] = {
      {{}, "fRatio:Display", "fRatio:Display = 2"},
      {{}, "sEmpty:Display", "No INI setting sEmpty:Display"},
      {{}, "missing:Display", "No INI setting missing:Display"},
      {{s("fRatio:Display"), s(" 2.5 ")}, "fRatio:Display", "fRatio:Display = 2.5"},
      {{s("fRatio:Display"), n(7)}, "fRatio:Display", "fRatio:Display = 7"},
      {{s("sName:Display"), s("abc")}, "sName:Display", "sName:Display = abc"},
  };
  for (const Case& c : cases) {
    // Setting prints nothing even though the echo is on.
    if (!c.set.empty()) { EXPECT_EQ(run("con_setinisetting", c.set), (std::vector<std::string>{})); }
    EXPECT_EQ(run("con_getinisetting", {s(c.key)}), (std::vector<std::string>{c.printed})) << c.key;
  }
  run("con_refreshini");
  // The refresh only drops the settings; they are not loaded until the next read.
  EXPECT_FALSE(game.ini_settings.has_value());
  // Back to the 2 of the INI text, not the 7 set last.
  EXPECT_EQ(run("con_getinisetting", {s("fRatio:Display")}), (std::vector<std::string>{"fRatio:Display = 2"}));
}

TEST_F(ConsoleGame, TogglesOutputFileAndQuietCommands) {
  Game& game = g.game;
  module_state(game).console_echo = true;
  run("con_tfik");
  run("con_tfik");
  // Two calls leave two entries, as repeated requests are not merged.
  EXPECT_EQ(game.toggle_requests, (std::vector<std::uint8_t>{12, 12}));
  run("con_scof", {s("out.txt")});
  EXPECT_EQ(module_state(game).console_output_file, "out.txt");
  // The three ways to clear the name: no argument, an empty text, an array.
  for (std::vector<ScriptValue> clear : {std::vector<ScriptValue>{}, {s("")}, {ScriptValue::array(1)}}) {
    // Set again on each pass, so that every argument list has to do the clearing itself.
    module_state(game).console_output_file = "x";
    run("con_scof", clear);
    EXPECT_EQ(module_state(game).console_output_file, std::nullopt);
  }
  for (const char* quiet : {"con_tdt", "con_setvel", "con_saveini"}) EXPECT_EQ(run(quiet, {n(1)}).size(), 0u) << quiet;
  // A name that no module lists answers NotMine rather than 0, so the fixture's run method cannot
  // be used for it.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      call_function_by_name(game, CommandContext{}, "con_nothing", false, 0, {}).v));
}

TEST(ConsoleArgumentTexts, NumbersReferencesTextsAndArrays) {
  using nvse_console::value_text;
  EXPECT_EQ(value_text(ScriptValue::num(3)), "3");
  EXPECT_EQ(value_text(ScriptValue::num(0.5)), "0.5");
  // Large whole numbers are written out in digits, without an exponent.
  EXPECT_EQ(value_text(ScriptValue::num(1e21)), "1000000000000000000000");
  EXPECT_EQ(value_text(ScriptValue::ref(0x14)), "00000014");
  EXPECT_EQ(value_text(ScriptValue::str("a b")), "a b");
  EXPECT_EQ(value_text(ScriptValue::array(2)), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
