/*
 * Runs the interface commands by name, as a script call would, and compares each answer in a short
 * text form. The fixture builds one cooked game for the suite and a new Game for each test, and
 * the tests set interface values directly through ui() where no command writes them. The step
 * tables run from top to bottom on a single game, so later rows rely on what earlier rows stored.
 * Commands that answer only 0 are checked through a later read or through the state itself.
 */
#include "ziz/game/extender/sup6/nvse_sup6.hpp"

#include <bit>
#include <cmath>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/sup_files/sup_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// Numbers bare, strings quoted, arrays as their values in key order.
std::string shown(const Game& g, const CommandResult& r) {
  // A name that no module takes shows up as its own text, so a misspelt command fails the
  // comparison instead of passing as some value.
  if (std::holds_alternative<CommandResult::NotMine>(r.v)) return "not mine";
  const ScriptValue& v = std::get<ScriptValue>(r.v);
  if (const auto* x = v.as_num()) return shortest_text(x->value);
  if (const auto* t = v.as_str()) return fmt::format("\"{}\"", t->text);
  // An array value is only an id, so its elements are fetched from the game's array store; an id
  // with no entry there, like any other kind of value, shows as "?".
  const script::ArrayEntry* e = v.as_array() ? script::array_get(g.arrays, v.as_array()->id) : nullptr;
  if (e == nullptr) return "?";
  std::string out = "[";
  for (const auto& [key, value] : e->entries)
    out += (out.size() > 1 ? ", " : "") + (value.as_num() ? shortest_text(value.as_num()->value) : std::string("?"));
  return out + "]";
}

// Building the cooked game is shared across the suite, while each test plays on its own Game, so
// stored traits and debug texts do not leak from one test to the next.
class InterfaceCommands : public ::testing::Test {
 protected:
  static inline std::unique_ptr<testing::CookedGame> cooked;
  static void SetUpTestSuite() { cooked = testing::sample_cooked_game(); }
  static void TearDownTestSuite() { cooked.reset(); }
  void SetUp() override { game = std::make_unique<Game>(cooked->new_game()); }
  // The file settings are not part of the Game, so a read hook set by one test would otherwise
  // stay in place for the next.
  void TearDown() override { set_file_settings({}); }

  std::string call(std::string_view name, std::vector<ScriptValue> args = {}) {
    return shown(*game, call_function_by_name(*game, CommandContext{}, name, false, 0, args));
  }
  // Creates the SUP state when there is none yet, so a test can fill in values before the first
  // command runs.
  SupInterface& ui() { return sup_state(*game).ui; }

  std::unique_ptr<Game> game;
};

// One command call and its expected answer, written the way shown() prints it.
struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  std::string answer;
};

TEST_F(InterfaceCommands, CursorTraitsPlainAndGradual) {
  // Clears the three things cursor_mode looks at, so the test starts outside cursor mode, and pins
  // the clock to make the gradual values exact.
  game->menu.reset();
  game->dialogue.reset();
  game->loading = false;
  game->time = 100;
  // The infinite and NaN writes must leave the 7 in slot 0, and slots 6 and -1 lie outside the
  // range. The gradual change in slot 4 starts at time 100 and runs from 0 to 10 over 2.
  const Step steps[] = {
      {"setcursortrait", {n(0), n(7)}, "0"},
      {"getcursortrait", {n(0.9)}, "7"},
      {"setcursortrait", {n(0), n(INFINITY)}, "0"},
      {"setcursortrait", {n(0), n(NAN)}, "0"},
      {"getcursortrait", {n(0)}, "7"},
      {"getcursortrait", {n(6)}, "0"},
      {"getcursortrait", {n(-1)}, "0"},
      {"setcursortrait", {n(6), n(1)}, "0"},
      {"setcursortrait", {n(3), s("x")}, "0"},  // a text writes 0
      {"getcursortrait", {n(3)}, "0"},
      {"setcursortraitgradual", {n(4), n(0), n(10), n(2), n(0)}, "0"},
      // Outside cursor mode the stored value answers: 255 in a new game.
      {"getcursortrait", {n(4)}, "255"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Written straight into the field to show that the stored value, and not the change from 0 to
  // 10, is what answers outside cursor mode.
  game->cursor_traits[4].value = 3;
  EXPECT_EQ(call("getcursortrait", {n(4)}), "3");
  // One unit into a duration of 2 is half way, so 0 to 10 reads 5 once loading turns cursor mode
  // on.
  game->time = 101;
  game->loading = true;  // cursor mode
  EXPECT_EQ(call("getcursortrait", {n(4)}), "5");
  // One argument freezes the slot where it stands.
  EXPECT_EQ(call("setcursortraitgradual", {n(4)}), "0");
  // The clock moves on again; a slot that was still changing would no longer stand at the half-way
  // value.
  game->time = 101.5;
  EXPECT_EQ(call("getcursortrait", {n(4)}), "5");
  EXPECT_EQ(game->cursor_traits[4].mode, CursorTrait::Mode::Plain);
  // Two: a finite value, the current one for NaN, 0 for a non-number.
  EXPECT_EQ(call("setcursortraitgradual", {n(4), n(NAN)}), "0");
  // NaN stored the value of that moment, 5. The text "9" after it is not read as a number and
  // stores 0.
  EXPECT_EQ(call("getcursortrait", {n(4)}), "5");
  EXPECT_EQ(call("setcursortraitgradual", {n(4), s("9")}), "0");
  EXPECT_EQ(call("getcursortrait", {n(4)}), "0");
  // Three or more: from and to as above, a bad duration or shape 0.
  EXPECT_EQ(call("setcursortraitgradual", {n(5), n(INFINITY), n(20), n(-3), n(4)}), "0");
  // The infinite start was replaced by the slot's present value, 255; the duration -3 and the
  // shape 4 are both out of range and became 0.
  const CursorTrait& t = game->cursor_traits[5];
  EXPECT_EQ(t.mode, CursorTrait::Mode::Gradual);
  EXPECT_EQ(t.from, 255);  // the slot's value in a new game
  EXPECT_EQ(t.to, 20);
  EXPECT_EQ(t.duration, 0);
  EXPECT_EQ(t.shape, 0);
  EXPECT_EQ(t.start, 101.5);
  // Slots 1 and 2 fall back to their base values when NaN.
  game->cursor_trait_fallbacks = {11, 22};
  game->cursor_traits[2] = CursorTrait{};
  game->cursor_traits[2].value = NAN;
  // The second fallback belongs to slot 2, so its NaN reads as 22.
  EXPECT_EQ(call("getcursortrait", {n(2)}), "22");
}

TEST_F(InterfaceCommands, ScreenFontAndPluginTraits) {
  EXPECT_EQ(call("getscreentrait", {n(0)}), "0");  // no screen yet
  ui().screen_width = 1920;
  ui().screen_height = 1080;
  // 2.5 is cut to code 2, and a missing code matches none and gives 0. The getfonttrait rows run
  // without the read hook and fill this game's font values with what they find.
  const Step steps[] = {
      {"getscreentrait", {n(0)}, "1706.6666666666667"}, {"getscreentrait", {n(1)}, "960"},
      {"getscreentrait", {n(2.5)}, "1920"},             {"getscreentrait", {n(3)}, "1080"},
      {"getscreentrait", {n(4)}, "0.8888888888888888"}, {"getscreentrait", {n(5)}, "0"},
      {"getscreentrait", {}, "0"},                      {"getpctrait", {n(1)}, "0"},
      {"getfonttrait", {n(1)}, "0"},                    {"getfonttrait", {n(9)}, "0"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;

  // The fonts read once through the host's read hook: first four bytes.
  Game fresh = cooked->new_game();
  FileSettings settings;
  std::vector<std::string> asked;
  // Notes each path asked for, so the test can count the reads as well as check the values.
  settings.read_hook = std::make_shared<const ReadHook>([&asked](std::string_view path) -> std::optional<FileBytes> {
    asked.emplace_back(path);
    if (path == FONT_TRAIT_FILES[1]) {
      // Hands out 2.5 with its lowest byte first, plus a fifth byte that must not affect the
      // result.
      const auto bits = std::bit_cast<std::uint32_t>(2.5f);
      return FileBytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                       static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24), 9};
    }
    // Three bytes are one short of a float, so font 3 has to answer 0.
    if (path == FONT_TRAIT_FILES[2]) return FileBytes{1, 2, 3};
    return std::nullopt;
  });
  set_file_settings(settings);
  // Calls on the new game, whose font values are still empty; the fixture's game has kept its own
  // since the steps above and would not ask the hook.
  const auto font = [&](double x) { return shown(fresh, call_function_by_name(fresh, {}, "getfonttrait", false, 0, {n(x)})); };
  // 2.7 is cut to 2, the second file in the list, which is the one holding 2.5.
  EXPECT_EQ(font(2.7), "2.5");
  EXPECT_EQ(font(3), "0");
  EXPECT_EQ(font(0), "0");
  // Three calls cause nine reads in all, one for each file, so the list is read once and then
  // kept.
  EXPECT_EQ(asked.size(), 9u);
  EXPECT_EQ(asked.back(), "textures\\fonts\\nvfont_test.fnt");

  // Header texts of the plugins in load order.
  snap::GameData data = testing::sample_game_data();
  // Each plugin lacks one of its two texts, which covers "(null)" for both codes.
  data.plugin_header_texts = {{std::nullopt, "Made by me"}, {"Author", std::nullopt}};
  const auto headed = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                                   data, testing::sample_records(1));
  Game g = headed->new_game();
  const auto header = [&](std::vector<ScriptValue> args) {
    return shown(g, call_function_by_name(g, {}, "getmodtraitstr", false, 0, args));
  };
  // The empty answers come from an unknown code, a missing code, an index equal to the number of
  // plugins, a negative index and an index given as text.
  const std::pair<std::vector<ScriptValue>, std::string_view> headers[] = {
      {{n(0), n(0)}, "\"(null)\""}, {{n(0), n(1)}, "\"Made by me\""}, {{n(1.9), n(0)}, "\"Author\""},
      {{n(1), n(1)}, "\"(null)\""}, {{n(1), n(2)}, "\"\""},           {{n(1)}, "\"\""},
      {{n(2), n(0)}, "\"\""},       {{n(-1), n(0)}, "\"\""},          {{s("0"), n(0)}, "\"\""},
  };
  for (const auto& [args, answer] : headers) EXPECT_EQ(header(args), answer);
}

TEST_F(InterfaceCommands, DebugTextsByKey) {
  // The number 1 and the text "1" share an entry, but "1.0" is a different key because texts are
  // compared as they stand. The second create answers -1 and stores 0 for the y given as text, and
  // a reference is refused as a key.
  const Step steps[] = {
      {"debugtextcreate", {n(1), n(10), n(20), s("hello")}, "1"},
      {"debugtextexists", {s("1")}, "1"},
      {"debugtextexists", {s("1.0")}, "0"},
      {"debugtextcreate", {s("1"), n(5), s("y"), n(2.5)}, "-1"},
      {"debugtextcreate", {ScriptValue::ref(7), n(0), n(0), s("x")}, "0"},
      {"debugtextsetzoom", {n(1), n(-3)}, "0"},
      {"debugtextcreate", {s("b"), n(1), n(2), ScriptValue::ref(7)}, "1"},
      {"debugtextsetpos", {s("b"), s("x"), n(9)}, "0"},
      {"debugtextsetstring", {s("b"), n(0.5)}, "0"},
      {"debugtextsetpos", {s("nothing"), n(1), n(1)}, "0"},
      {"debugtextcreate", {s("gone"), n(0), n(0), s("x")}, "1"},
      {"debugtextdestroy", {s("gone")}, "0"},
      {"debugtextexists", {s("gone")}, "0"},
      {"debugtextexists", {}, "0"},
      {"debugtextcreate", {s("nan"), n(0), n(0), s("")}, "1"},
      {"debugtextsetzoom", {s("nan"), n(std::nan(""))}, "0"},  // held to at least 0 too
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Entry "b" kept x at 1, since its new x was a text, and took y 9; its zoom of 16 is the
  // default, as no step set it. Neither the destroyed "gone" nor "nothing", which was only moved,
  // appears.
  const std::map<std::string, DebugText> want{
      {"1", {"2.5", 5, 0, 0}}, {"b", {"0.5", 1, 9, 16}}, {"nan", {"", 0, 0, 0}}};
  EXPECT_EQ(ui().debug_texts, want);
}

TEST_F(InterfaceCommands, MouseLockpickGrenadeAndHudFlags) {
  SupInterface& u = ui();
  u.mouse_position = {3, 4};
  u.mouse_movement = {{{1, 2}, {5, 6}}};
  u.mouse_wheel = {7, 8};
  // Outside cursor mode the movement and the wheel read as zero, but the position still answers
  // because its handler does not check the mode.
  game->menu.reset();
  game->dialogue.reset();
  game->loading = false;
  EXPECT_EQ(call("getmouseposition"), "[0, 3, 4]");
  EXPECT_EQ(call("getmousemovement", {n(1)}), "[0, 0, 0]");
  EXPECT_EQ(call("getmousewheelmovement", {n(1)}), "0");
  // Any menu will do, since cursor_mode only asks whether one is set.
  game->menu = 1002;
  // The wheel called with the text "1" reads the first entry, 7, because a text counts as 0. For
  // the flags, 4294967298 is 2 above the 32-bit range and leaves 2. The lockpick rows run while
  // that menu is closed.
  const Step steps[] = {
      {"getmousemovement", {n(1.7)}, "[0, 5, 6]"},
      {"getmousemovement", {n(2)}, "[0, 1, 2]"},
      {"getmousemovement", {}, "[0, 1, 2]"},
      {"getmousewheelmovement", {n(1)}, "8"},
      {"getmousewheelmovement", {s("1")}, "7"},
      {"fakemousemovement", {n(1.5), n(-2)}, "0"},
      {"fakemousemovement", {n(INFINITY), n(1)}, "0"},
      {"fakemousemovement", {n(3)}, "0"},  // y reads 0
      {"getlockpickmenuvalue", {n(0)}, "-1"},
      {"setbobbypinhealth", {n(50)}, "-1"},
      {"getgrenadetimeheld", {}, "0"},
      {"sethudvisibilityflags", {n(-1)}, "0"},
      {"gethudvisibilityflags", {}, "4294967295"},
      {"sethudvisibilityflags", {n(4294967298.0)}, "0"},
      {"gethudvisibilityflags", {}, "2"},
      {"sethudvisibilityflags", {s("5")}, "0"},
      {"gethudvisibilityflags", {}, "0"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Two entries from three calls: the infinite one added nothing.
  EXPECT_EQ(u.fake_mouse_movements, (std::vector<std::pair<float, float>>{{1.5f, -2.f}, {3.f, 0.f}}));
  // The earlier setbobbypinhealth of 50 met a closed menu, so nothing may be pending.
  EXPECT_FALSE(u.pending_bobby_pin_health);

  u.lockpick_menu_open = true;
  u.lockpick_values = {0.25f, 0, 3};
  u.bobby_pin_health = 40;
  EXPECT_EQ(call("getlockpickmenuvalue", {n(0)}), "0.25");
  EXPECT_EQ(call("getlockpickmenuvalue", {n(2)}), "3");
  EXPECT_EQ(call("getlockpickmenuvalue", {n(3)}), "0");
  EXPECT_EQ(call("getlockpickmenuvalue", {}), "0");
  // Sits on both sides of the class edges, 25.9 against 26 and 100 against 101, and adds values
  // outside the range and NaN.
  const std::pair<float, std::string_view> classes[] = {{0, "0"},   {0.5f, "0"},  {1, "1"},  {25.9f, "1"},
                                                          {26, "2"}, {75, "3"},    {100, "4"}, {101, "5"},
                                                          {300, "5"}, {-4, "0"},   {NAN, "0"}};
  for (const auto& [value, answer] : classes) {
    u.lockpick_values[1] = value;
    EXPECT_EQ(call("getlockpickmenuvalue", {n(1)}), answer) << value;
  }
  // NaN is refused but still answers the present health, and the next line makes sure it left
  // nothing pending.
  EXPECT_EQ(call("setbobbypinhealth", {n(NAN)}), "40");
  EXPECT_FALSE(u.pending_bobby_pin_health);
  EXPECT_EQ(call("setbobbypinhealth", {n(-5)}), "0");
  // A pending 0 differs from no pending value: the -5 was accepted and raised to 0.
  EXPECT_EQ(u.pending_bobby_pin_health, 0.0f);
  EXPECT_EQ(call("setbobbypinhealth", {n(12.5)}), "12.5");
  EXPECT_EQ(u.bobby_pin_health, 12.5f);
  u.grenade_time_held = 1.25;
  EXPECT_EQ(call("getgrenadetimeheld"), "1.25");
}

}  // namespace
}  // namespace ziz::game
