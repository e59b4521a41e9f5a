// Argument readers, tile dumps and the one-number tile answers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

// Runs each argument through all three readers, so that a row shows where they differ: only the
// finite reader turns infinities and NaN into 0.
TEST(UiArgs, NumbersFromEveryKind) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    ScriptValue v;
    std::optional<double> number, optional, finite;  // none: NaN expected
  };
  // Hexadecimal notation and thousands separators are not read in part: "0x10" and "1,000" give 0,
  // not 16 or 1. The exponent form is accepted, and the reference 0x14 reads as its id, 20.
  const Case cases[] = {
      {ScriptValue::str(" 2.5 "), 2.5, 2.5, 2.5},
      {ScriptValue::str("abc"), 0, 0, 0},
      {ScriptValue::str("0x10"), 0, 0, 0},
      {ScriptValue::str("1,000"), 0, 0, 0},
      {ScriptValue::str("-1e3"), -1000, -1000, -1000},
      {ScriptValue::str("inf"), inf, inf, 0},
      {ScriptValue::str("NaN"), std::nullopt, std::nullopt, 0},
      {ScriptValue::ref(0x14), 20, 20, 20},
      {ScriptValue::array(3), 0, 0, 0},
      {ScriptValue::num(-inf), -inf, -inf, 0},
  };
  for (const Case& c : cases) {
    const std::vector<ScriptValue> args{c.v};
    // NaN compares unequal even to itself, so an expected NaN needs its own check instead of
    // EXPECT_EQ.
    const auto check = [&](double got, std::optional<double> want) {
      if (want)
        EXPECT_EQ(got, *want);
      else
        EXPECT_TRUE(std::isnan(got));
    };
    check(number_arg(args, 0), c.number);
    // Dereferencing is fine here because argument 0 exists in every row; the missing argument is
    // tested after the loop.
    check(*optional_number_arg(args, 0), c.optional);
    check(finite_number_arg(args, 0), c.finite);
  }
  EXPECT_EQ(number_arg({}, 0), 0);
  EXPECT_FALSE(optional_number_arg({}, 0));
  EXPECT_EQ(finite_number_arg({}, 2), 0);
}

// Builds "StatsMenu" with the children "a" and "c", and "b" inside "a". The traits of "a" cover a
// number, a text, a known entity and an unknown one, and "w" of "b" is computed by a program.
struct Dumps : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  Dumps() {
    const ui::TileId menu = ui::add_tile(ui, "menu", "StatsMenu", std::nullopt);
    ui.roots.push_back(menu);
    // A root that is not a menu, there to show that the dump of all menus leaves it out.
    ui.roots.push_back(ui::add_tile(ui, "rect", "loose", std::nullopt));
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, "StatsMenu",
                                "<rect name=\"a\"><t>12</t><s>text</s><e>&true;</e><f>&nosuch;</f>"
                                "<text name=\"b\"><w><copy>1</copy></w></text></rect><image name=\"c\"/>"));
  }
};

TEST_F(Dumps, OneTileAndEveryMenu) {
  const ui::TileId a = *ui::find_tile(ui, "StatsMenu/a");
  // Holds the same digits as "t" but as a text, so its line must come out without decimals.
  ui::set_trait(ui, a, "s2", std::string("12"));
  EXPECT_EQ(tile_dump_lines(ui, a),
            (std::vector<std::string>{"[ Tilename ] : a", "[ t ] : 12.000000", "[ s ] : text", "[ e ] : 1.000000",
                                      "[ f ] : 0.000000", "[ s2 ] : 12"}));
  // An id that names no tile still gives the heading line, with an empty name and no traits.
  EXPECT_EQ(tile_dump_lines(ui, ui::TileId{}), std::vector<std::string>{"[ Tilename ] : "});
  const std::vector<std::string> all = all_menus_dump_lines(ui);
  std::vector<std::string> heads;
  // Only path lines end in a colon with this data, so the filter leaves the order in which the
  // tiles were visited.
  for (const std::string& l : all)
    if (l.ends_with(":")) heads.push_back(l);
  // Depth first, parents before children; the rect root is no menu.
  EXPECT_EQ(heads, (std::vector<std::string>{"StatsMenu:", "StatsMenu/a:", "StatsMenu/a/b:", "StatsMenu/c:"}));
}

TEST_F(Dumps, LinesGoToTheConsoleOrTheLogOnly) {
  {
    // The sink is confined to this block, and the console must still be empty after the logged
    // call; the second call then has to fill the console by itself.
    ziz::testing::CapturingSink sink;
    emit_dump_lines(g.game, true, {"one", "two"});
    EXPECT_TRUE(g.game.console_output.empty());
    const std::vector<log::Event> events = sink.events("telmoor::ui", log::Level::info);
    // ASSERT stops the test on a wrong count, before `events[1]` could read past the end.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].message, "two");
  }
  emit_dump_lines(g.game, false, {"one", "two"});
  EXPECT_EQ(g.game.console_output, (std::vector<std::string>{"one", "two"}));
}

TEST_F(Dumps, TypeCodes) {
  const ui::TileId a = *ui::find_tile(ui, "StatsMenu/a");
  // A tag outside the five known ones, which must give 0 like a missing tile.
  const ui::TileId hot = ui::add_tile(ui, "hotrect", "h", a);
  struct Case {
    std::optional<ui::TileId> tile;
    double want;
  };
  for (const Case& c : {Case{a, 1}, Case{*ui::find_tile(ui, "StatsMenu/c"), 2}, Case{*ui::find_tile(ui, "StatsMenu/a/b"), 3},
                        Case{*ui::find_tile(ui, "StatsMenu"), 5}, Case{hot, 0}, Case{std::nullopt, 0}, Case{ui::TileId{}, 0}})
    EXPECT_EQ(element_type_code(ui, c.tile), c.want);
  EXPECT_EQ(value_type_code(ui, ui::resolve_trait_path(ui, "StatsMenu/a/b/w", false)), 3);
  EXPECT_EQ(value_type_code(ui, ui::resolve_trait_path(ui, "StatsMenu/a/s", false)), 2);
  EXPECT_EQ(value_type_code(ui, ui::resolve_trait_path(ui, "StatsMenu/a/e", false)), 1);
  EXPECT_EQ(value_type_code(ui, std::nullopt), -1);
  // The trait was written as "t"; finding it as "T" shows that the lookup ignores letter case.
  EXPECT_EQ(cached_trait_number(ui, std::pair{a, std::string("T")}), 12);
  EXPECT_EQ(cached_trait_number(ui, std::pair{a, std::string("none")}), -999);
  EXPECT_EQ(cached_trait_number(ui, std::pair{ui::TileId{}, std::string("t")}), -999);
  // Traits keep the order of the XML, so index 1 is the one after "t".
  EXPECT_EQ(trait_name_at(ui, a, 1), "s");
}

}  // namespace
}  // namespace ziz::game
