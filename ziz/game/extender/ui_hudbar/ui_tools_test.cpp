// Gradients, list-box sorting, registry ranges, wildcards and the tile tools
// of table entry 86.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/easing.hpp"
#include "ziz/game/menus/list_sort.hpp"
#include "ziz/game/menus/ui_gradient.hpp"
#include "ziz/game/menus/ui_ranges.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
// A NaN compares false with everything, so as a duration or a range bound it slips past checks
// written the wrong way round; the cases below feed it in on purpose.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

TEST(EasingAndGradientCurves, PinnedValues) {
  const auto curve = [](std::string_view name) {
    for (const EasingCurve& c : EASING_CURVES)
      if (c.name == name) return c.in;
    // The cast gives both returns one type, which the deduced return type of the lambda needs. A
    // name missing from the table comes back as null, so the calls below rely on their names being
    // listed.
    return static_cast<double (*)(double)>(nullptr);
  };
  // EXPECT_EQ compares doubles exactly, so these pin the last digits: at 1 both curves end just
  // short of 1, and a formula that rounds differently fails here.
  EXPECT_EQ(curve("sine")(1), 0.9999999999999999);
  EXPECT_EQ(curve("back")(1), 0.9999999999999998);
  EXPECT_EQ(curve("sine")(0.5), 0.2928932188134524);
  struct Case {
    std::uint8_t mode;
    double duration, elapsed, value;
    bool finished;
  };
  // From 10 to 20.
  const Case cases[] = {
      {0, 4, 1, 12.5, false},  {0, 4, 4, 20, true},     {7, 4, 2, 15, false},   {1, 6, 0.5, 15, false},
      {1, 6, 3, 20, false},    {1, 6, 5.5, 15, false},  {1, 6, 6, 10, true},    {2, 2, 0.5, 15, false},
      {2, 2, 1, 20, false},    {2, 2, 5.5, 15, false},  {3, 2, 3, 15, false},   {5, 4, 2, 12.5, false},
      {6, 4, 1, 15, false},    {6, 4, 3, 15, false},    {6, 4, 4, 10, true},    {2, 0, 1, 20, true},
      {0, -1e-320, 1, 20, true}, {0, NaN, 1, 20, true}, {0, INF, 1, 20, true},
  };
  // Mode 0 is a straight line: 1 of 4 gives 10 + 10 * 1/4 = 12.5. Mode 2 goes up and back within
  // each duration, so 5.5 with a duration of 2 is 1.5 into the third round, halfway back at 15.
  // Mode 3 starts over each time, so 3 is 1 into the second round. Modes 1 and 6 finish back at
  // the start value.
  for (const Case& c : cases) {
    // A duration that is zero, negative, NaN or infinite finishes at once on the end value, even
    // in mode 2, which otherwise repeats without finishing.
    const auto [v, done] = gradient_value_at(10, 20, c.mode, c.duration, c.elapsed);
    // The braces turn the 8-bit mode into an int, because a stream prints std::uint8_t as a
    // character.
    EXPECT_EQ(v, c.value) << int{c.mode} << " " << c.elapsed;
    EXPECT_EQ(done, c.finished) << int{c.mode} << " " << c.elapsed;
  }
  // Together with the -1e-320 case this puts the border at zero itself: the smallest double above
  // it still runs, while a tiny negative one ends at once.
  EXPECT_FALSE(gradient_value_at(10, 20, 0, 5e-324, 0).second);  // a positive subnormal duration runs
}

TEST(TextReveal, CharactersNotBytes) {
  struct Case {
    std::uint8_t mode;
    bool hide;
    double duration, elapsed;
    const char* want;
    bool finished;
  };
  // The text is three characters in six bytes. Halfway, 3 * 1/2 = 1.5 counts as one character, so
  // revealing shows one and hiding leaves two. When hiding, mode 0 drops characters from the front
  // and mode 1 from the back. A cut by bytes would split a character.
  const Case cases[] = {
      {0, false, 2, 1, "\xC3\xA9", false},          {1, false, 2, 1, "\xC3\xA9", false},
      {0, true, 2, 1, "\xC3\xA8\xC3\xA9", false},   {1, true, 2, 1, "\xC3\xA9\xC3\xA8", false},
      {2, false, 2, 1, "", false},                   {0, false, 0, 0, "\xC3\xA9\xC3\xA8\xC3\xA9", true},
      {0, true, 0, 0, "", true},                     {3, false, 2, 2, "\xC3\xA9\xC3\xA8\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    const auto [text, done] = revealed_text_at("\xC3\xA9\xC3\xA8\xC3\xA9", c.mode, c.hide, c.duration, c.elapsed);
    EXPECT_EQ(text, c.want) << int{c.mode} << c.hide;
    EXPECT_EQ(done, c.finished);
  }
}

// Each test gets a fresh game with one menu, so traits and gradients changed by one test do not
// reach the next. Within a test the changes add up, and several case tables count on that.
struct Tools : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // The reference points into g, so g has to stay declared before it: members are initialised in
  // the order of declaration.
  ui::Ui& ui = *g.game.ui;
  Tools() {
    ui.roots.push_back(ui::add_tile(ui, "menu", "StatsMenu", std::nullopt));
    testing::MenuHost host;
    // The three rows named e start out of order, at 30, 10 and 20, with unequal heights, so a sort
    // has to move them and restack them by size. The row without _y shows that rows lacking a
    // position stay out of the list.
    EXPECT_TRUE(ui::inject_text(ui, host, "StatsMenu", R"xml(
<rect name="list">
  <rect name="e"><_y>30</_y><height>10</height><title>Stimpak (3)</title><count>2</count></rect>
  <rect name="e"><_y>10</_y><height>5</height><title>ammo (12) +</title><count>7</count></rect>
  <rect name="e"><_y>20</_y><height>20</height><title>Laser Rifle +</title><count>7</count></rect>
  <rect name="nopos"><title>a</title></rect>
</rect>
<text name="t"><alpha>255</alpha><string>Hi</string><w><copy>3</copy></w></text>
<image name="i"><alpha>1</alpha></image>)xml"));
  }
  // Calls the command by name without a receiver and flattens its answer to text. Strings come
  // back in quotes, so a number 1 and a string "1" stay apart, and a failure reads as "<not a
  // value>", which no expected value matches.
  std::string answer(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    if (v == nullptr) return "<not a value>";
    if (const auto* x = v->as_num()) return ui::value_to_text(x->value);
    if (const auto* t = v->as_str()) return "\"" + t->text + "\"";
    return "<other>";
  }
  // A missing trait reads as -12345, a value no case expects, so a wrong path fails the comparison
  // and does not pass as 0.
  double at(std::string_view path) { return ui::trait_number_at_path(ui, path).value_or(-12345); }
  // Reads the list as it would appear on screen: rows ordered by their _y, each written as
  // title@position. The order of the children in the tree plays no part, since sorting moves rows
  // by changing _y.
  std::vector<std::string> titles() {
    std::vector<std::pair<double, std::string>> rows;
    for (ui::TileId c : ui::tile_or_empty(ui, *ui::find_tile(ui, "StatsMenu/list")).children)
      if (auto y = ui::trait_number(ui, c, "_y")) rows.emplace_back(*y, ui::trait_text(ui, c, "title"));
    std::ranges::sort(rows);
    std::vector<std::string> out;
    for (auto& [y, t] : rows) out.push_back(fmt::format("{}@{}", t, y));
    return out;
  }
};

TEST_F(Tools, ListBoxesSortByTheirKeys) {
  struct Case {
    const char* spec;
    std::vector<std::string> want;
  };
  // The first row lands on the smallest _y, 10, and each next one on the position plus size of the
  // row before. By title that is ammo at 10, Laser Rifle at 10 + 5 = 15 and Stimpak at 15 + 20 =
  // 35. The last spec names count as the size, so the rows after Stimpak sit at 10 + 2 = 12 and 12
  // + 7 = 19.
  const Case cases[] = {
      {"@title", {"ammo (12) +@10", "Laser Rifle +@15", "Stimpak (3)@35"}},
      {"-#count, title", {"ammo (12) +@10", "Laser Rifle +@15", "Stimpak (3)@35"}},
      {"#count,-title", {"Stimpak (3)@10", "Laser Rifle +@20", "ammo (12) +@40"}},
      {"", {"Stimpak (3)@10", "ammo (12) +@20", "Laser Rifle +@25"}},  // no keys: children order
      {"#count$_y$count", {"Stimpak (3)@10", "ammo (12) +@12", "Laser Rifle +@19"}},
  };
  // The cases share one list, so each sort starts from the positions the one before left. The
  // empty spec still gives the order of the children, and rows with equal keys, such as the two
  // counts of 7, keep that order too.
  for (const Case& c : cases) {
    EXPECT_EQ(answer("sortuilistbox", {s("StatsMenu/list"), s(c.spec)}), "1") << c.spec;
    EXPECT_EQ(titles(), c.want) << c.spec;
  }
  EXPECT_EQ(answer("sortuilistbox", {s("StatsMenu/none"), s("")}), "0");
}

TEST(ItemText, NormalisedForSorting) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Trailing plus signs and counts in brackets are stripped repeatedly, together with blanks.
  // Brackets stay when they hold no digits, and "(5)" stays whole, as stripping it would leave
  // nothing to sort by.
  for (const Case& c : {Case{" Stimpak (3) ", "Stimpak"}, Case{"Laser Rifle +", "Laser Rifle"},
                        Case{"Ammo (12) +", "Ammo"}, Case{"Item (x)", "Item (x)"}, Case{"Item ()", "Item ()"},
                        Case{"Pack (5) (6)", "Pack"}, Case{"(5)", "(5)"}, Case{"A ++ +", "A"}})
    EXPECT_EQ(normalize_item_text(c.text), c.want) << c.text;
  // Commas part the keys and dollar signs part keys, position and size. Blanks are trimmed, empty
  // keys are skipped, an empty size falls back to "height", and the fourth part, x, is ignored.
  const SortSpec spec = parse_sort_spec(" @#-a/b ,, - c $ pos $$ x");
  EXPECT_EQ(spec.keys, (std::vector<SortKey>{{"a/b", true, true, true}, {"c", true, false, false}}));
  EXPECT_EQ(spec.position, "pos");
  EXPECT_EQ(spec.size, "height");
}

TEST(Wildcards, CharactersWithAsciiFolding) {
  struct Case {
    const char* pattern;
    const char* text;
    bool want;
  };
  // A question mark takes exactly one character, even one of two bytes, and the pattern must cover
  // the whole text, so "*a*b" fails on a trailing c. Case is ignored for ASCII letters alone: the
  // accented capital and small letter differ.
  for (const Case& c : {Case{"*.ini", "Config.INI", true}, Case{"?.txt", ".txt", false}, Case{"a*", "a", true},
                        Case{"", "", true}, Case{"", "x", false}, Case{"\xC3\x89", "\xC3\xA9", false},
                        Case{"?", "\xC3\xA9", true}, Case{"*a*b", "xaxxb", true}, Case{"*a*b", "xaxxbc", false}})
    EXPECT_EQ(menus::wildcard_match(c.pattern, c.text), c.want) << c.pattern << " " << c.text;
  // Many stars against a long text stay quick.
  EXPECT_FALSE(menus::wildcard_match(std::string(200, '*') + "b", std::string(5000, 'a')));
}

TEST(RegistryRanges, AscendingWithinTheKey) {
  ui::TileRegistry reg;
  // The id 2 under mod:b falls inside the ranges asked for below, so it would show up if a lookup
  // ran past its own key.
  for (std::int64_t k : {-4, 1, 3, 5, 9}) reg[{"mod:a", k}] = ui::TileId{};
  reg[{"mod:b", 2}] = ui::TileId{};
  EXPECT_EQ(registered_ids(reg, "mod:a"), (std::vector<std::int64_t>{-4, 1, 3, 5, 9}));
  // Fractional bounds lose their fraction: 1.5 to 5.9 is read as 1 to 5, which is why id 1 is in
  // the answer.
  EXPECT_EQ(registered_ids_in_range(reg, "mod:a", 1.5, 5.9), (std::vector<std::int64_t>{1, 3, 5}));
  EXPECT_EQ(registered_ids_in_range(reg, "mod:a", 5, 3), std::vector<std::int64_t>{});
  // A NaN lower bound does not mean "from the start", as -4 is left out, while an infinite upper
  // bound reaches the last id.
  EXPECT_EQ(registered_ids_in_range(reg, "mod:a", NaN, INF), (std::vector<std::int64_t>{1, 3, 5, 9}));
}

TEST_F(Tools, TileToolsAnswerAndChangeTraits) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* want;
    const char* path = nullptr;
    double trait_want = 0;
  };
  // The order of the cases matters, as each sees the traits and gradients the earlier ones left.
  // The fourth argument of setuifloatmultiple limits it to one element type: with 3, the text tile
  // changes to 9 and the image keeps 1; without it both get 4. It answers 0 even when it changed
  // something. A setuifloatgradual call with just the path stops the running gradient.
  const Case cases[] = {
      {"getuielementtype", {s("StatsMenu/t")}, "3"},
      {"getuielementtype", {s("StatsMenu/none")}, "0"},
      {"getuivaluetype", {s("StatsMenu/t/w")}, "3"},
      {"getuivaluetype", {s("StatsMenu/t/string")}, "2"},
      {"getuivaluetype", {s("StatsMenu/t/nope")}, "-1"},
      {"addtraittotile", {s("StatsMenu/i"), s("  "), n(1)}, "0"},
      {"addtraittotile", {s("StatsMenu/i"), s("new"), s("7")}, "1", "StatsMenu/i/new", 7},
      {"setuifloatmultiple", {s("StatsMenu"), s("ALPHA"), n(9), n(3)}, "0", "StatsMenu/i/alpha", 1},
      {"setuifloatmultiple", {s("StatsMenu"), s("ALPHA"), n(9), n(3)}, "0", "StatsMenu/t/alpha", 9},
      {"setuifloatmultiple", {s("StatsMenu"), s("alpha"), n(4)}, "0", "StatsMenu/i/alpha", 4},
      {"setuifloatgradual", {s("StatsMenu/i/alpha"), n(0), n(100), n(0)}, "1", "StatsMenu/i/alpha", 100},
      {"getuifloatgradualactivefortile", {s("StatsMenu/i")}, "0"},
      {"setuifloatgradual", {s("StatsMenu/i/ALPHA"), n(0), n(100), n(2), n(3)}, "1", "StatsMenu/i/alpha", 0},
      {"getuifloatgradualactivefortile", {s("StatsMenu/i")}, "1"},
      {"getuifloatgradualactivefortiletrait", {s("StatsMenu/i/alpha")}, "1"},
      {"getuifloatgradualmode", {s("StatsMenu/i/alpha")}, "3"},
      {"getuifloatgradualmode", {s("StatsMenu/t/alpha")}, "-1"},
      {"getuifloatgradualtimer", {s("StatsMenu/i/alpha")}, "0"},
      {"getuifloatgradualtimer", {s("StatsMenu/i/alpha"), n(1)}, "2"},
      {"setuifloatgradual", {s("StatsMenu/i/alpha"), n(5), n(50), n(2), n(5)}, "1", "StatsMenu/i/alpha", 5},
      {"getuifloatgradualmode", {s("StatsMenu/i/alpha")}, "0"},  // mode 5 runs as 0
      {"setuifloatgradual", {s("StatsMenu/i/alpha")}, "1"},
      {"getuifloatgradualactivefortile", {s("StatsMenu/i")}, "0"},
      {"setuistringreveal", {s("StatsMenu/t/string"), s("Hello"), n(2)}, "1"},
      {"setuifloatgradual", {s("StatsMenu/none/x"), n(1), n(2)}, "0"},
      {"getstringuidimensions", {s("abc"), n(1), n(2)}, "<array>"},
  };
  for (const Case& c : cases) {
    const std::string got = answer(c.name, c.args);
    if (std::string_view(c.want) == "<array>") {
      // The answer is the id of a script array, passed here as text, so it is turned back into a
      // number before the lookup.
      const auto* a = script::array_get(g.game.arrays, static_cast<std::uint32_t>(std::stod(got)));
      ASSERT_TRUE(a);
      EXPECT_TRUE(a->entries.empty());  // no measuring service
      continue;
    }
    EXPECT_EQ(got, c.want) << c.name;
    if (c.path) { EXPECT_EQ(at(c.path), c.trait_want) << c.name << " " << c.path; }
  }
  EXPECT_EQ(ui::trait_text(ui, *ui::find_tile(ui, "StatsMenu/t"), "string"), "");  // revealed from nothing
  // The one left is the string reveal: the alpha gradients were replaced or stopped, and the call
  // on a missing tile added none.
  EXPECT_EQ(menu_ui(g.game).ui_gradients.size(), 1u);
}

TEST_F(Tools, DumpsAndMeasuring) {
  ui::update_tiles(ui);
  EXPECT_EQ(answer("dumptileinfo", {n(0), s("StatsMenu/t")}), "0");
  // The name comes first, then one line per trait, numbers with six decimals and strings as they
  // are.
  EXPECT_EQ(g.game.console_output,
            (std::vector<std::string>{"[ Tilename ] : t", "[ alpha ] : 255.000000", "[ string ] : Hi", "[ w ] : 3.000000"}));
  // Without this the lines of the first dump would hide whether the second call, with 1 as its
  // first argument, writes to the console.
  g.game.console_output.clear();
  EXPECT_EQ(answer("dumptileinfo", {n(1), s("StatsMenu/t")}), "0");
  EXPECT_TRUE(g.game.console_output.empty());
  const std::uint32_t id = static_cast<std::uint32_t>(std::stod(answer("dumptileinfotoarray", {s("StatsMenu/t")})));
  const auto* map = script::array_get(g.game.arrays, id);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->kind, script::ArrayKind::StringMap);
  // Four entries, as many as the console dump has lines. A missing tile gives 0 in place of an
  // array id.
  EXPECT_EQ(map->entries.size(), 4u);
  EXPECT_EQ(answer("dumptileinfotoarray", {s("StatsMenu/none")}), "0");
  menu_ui(g.game).measure_text = [](double a, const std::string& t, double b) {
    return std::vector<double>{a, static_cast<double>(t.size()), b};
  };
  const auto* dims = script::array_get(
      g.game.arrays, static_cast<std::uint32_t>(std::stod(answer("getstringuidimensions", {n(12), n(1), n(2)}))));
  ASSERT_TRUE(dims);
  ASSERT_EQ(dims->entries.size(), 3u);
  EXPECT_EQ(dims->entries[1].second, ScriptValue::num(2));  // the text "12"
}

TEST_F(Tools, GradientKeysAndPendingReplacement) {
  const ui::TileId i = *ui::find_tile(ui, "StatsMenu/i");
  UiGradients& list = menu_ui(g.game).ui_gradients;
  // A pending cache gradient replaces all; a later immediate one leaves it.
  EXPECT_TRUE(set_gradual_delay(g.game, i, "alpha", std::vector{n(5), n(10), n(2)}));
  EXPECT_TRUE(set_gradual_delay(g.game, i, "ALPHA", std::vector{n(3), n(10), n(2), n(2)}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].delay, 3);
  // Its lock refuses other setups of its key, in its family only; a setup of
  // lock 2 passes, and being immediate leaves the pending one in place.
  EXPECT_FALSE(set_float_gradual(g.game, 1, i, "alpha", std::vector{n(0), n(10), n(2)}));
  EXPECT_FALSE(set_gradual_delay(g.game, i, "alpha", std::vector{n(0), n(10), n(2), n(1)}));
  // Family 0 has its own keys, so the lock held in family 1 does not stop it and the list grows to
  // two.
  EXPECT_TRUE(set_float_gradual(g.game, 0, i, "alpha", std::vector{n(0), n(10), n(2)}));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(set_gradual_delay(g.game, i, "alpha", std::vector{n(0), n(10), n(2), n(2)}));
  // Mode 4 is refused here, and so is a fifth value of 7 in the next call. Neither leaves an
  // entry, so the count of three is the pending gradient, the one of family 0 and the immediate
  // one of lock 2.
  EXPECT_FALSE(set_float_gradual(g.game, 1, i, "other", std::vector{n(0), n(10), n(2), n(4)}));
  EXPECT_FALSE(set_gradual_delay(g.game, i, "other", std::vector{n(0), n(10), n(2), n(1), n(7)}));
  EXPECT_EQ(list.size(), 3u);
  // A duration of 0 writes the end at once and keeps nothing, unless the curve repeats.
  EXPECT_TRUE(set_float_gradual(g.game, 0, i, "z", std::vector{n(1), n(8), n(0)}));
  EXPECT_EQ(ui::trait_number(ui, i, "z"), 8);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(set_float_gradual(g.game, 1, i, "z", std::vector{n(1), n(8), n(0), n(2)}));
  EXPECT_EQ(list.size(), 4u);
}

// Each start looks at the gradients of its own key only: starting many on
// distinct traits, then restarting one of them, grows with their number.
TEST_F(Tools, StartingManyGradientsCostsEachItsOwnKey) {
  const ui::TileId i = *ui::find_tile(ui, "StatsMenu/i");
  UiGradients& list = menu_ui(g.game).ui_gradients;
  // Each round starts one new trait, alternating between the families, and restarts "again", so
  // the list holds count + 1 gradients at the end. Processor time is measured, so waiting for
  // other processes does not count.
  const auto start_many = [&](std::size_t count) {
    const auto start = testing::process_cpu_time();
    for (std::size_t k = 0; k < count; ++k) {
      const std::string trait = "t" + std::to_string(k);
      EXPECT_TRUE(set_float_gradual(g.game, k % 2, i, trait, std::vector{n(0), n(10), n(5)}));
      EXPECT_TRUE(set_float_gradual(g.game, 0, i, "again", std::vector{n(0), n(10), n(5)}));
    }
    return testing::process_cpu_time() - start;
  };
  const auto few = start_many(2'000);
  EXPECT_EQ(list.size(), 2'001u);
  remove_gradients(list, 0, i, "again");
  // Removing by capital names must find the small ones, and the list has to be empty before the
  // larger run, or its count and order would be off.
  for (std::size_t k = 0; k < 2'000; ++k) remove_gradients(list, k % 2, i, "T" + std::to_string(k));
  EXPECT_TRUE(list.empty());
  const auto many = start_many(16'000);
  EXPECT_EQ(list.size(), 16'001u);
  // Windows counts processor time in clock ticks of about 16 ms, so the
  // small side counts as at least one.
  EXPECT_LT(many, std::max<std::chrono::nanoseconds>(few, std::chrono::milliseconds(16)) * 24)
      << "2,000: " << few.count() << ", 16,000: " << many.count();
  // The order of starting is kept: the restarted one is the last.
  EXPECT_EQ(list[0].trait_name, "t0");
  EXPECT_EQ(list[16'000].trait_name, "again");
  // 15,999 is odd, so this trait was started in family 1; the lookup has to use the same family
  // and ignores case.
  EXPECT_EQ(find_running_gradient(list, 1, i, "T15999")->trait_name, "t15999");
}

}  // namespace
}  // namespace ziz::game
