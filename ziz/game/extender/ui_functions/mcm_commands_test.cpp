// The MCM commands of table entry 85 over a small "StartMenu/MCM".

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// The three mod traits start at 9 so that an untouched row can be told from a written one, and the
// width is ten times the row number, so a width tells which row it came from.
std::string rows(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i)
    out += fmt::format("<rect name=\"row{}\"><_enable>9</_enable><_modIndex>9</_modIndex><_modIndex2>9</_modIndex2>"
                       "<text name=\"text\"><string>x</string><width>{}</width></text></rect>",
                       i, i * 10);
  return out;
}

// Gives MCM the items A to E as children 1 to 5. E holds 33 rows because the mod list commands
// look under item 5, and of C's three sub-items the last has no trait v.
struct Mcm : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  Mcm() {
    ui.roots.push_back(ui::add_tile(ui, "menu", "StartMenu", std::nullopt));
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, "StartMenu",
                                "<rect name=\"MCM\"><x>1</x><rect name=\"A\"><x>2</x></rect><rect name=\"B\"><x>3</x></rect>"
                                "<rect name=\"C\"><x>4</x><rect name=\"o\"><v>0</v></rect><rect name=\"o\"><v>0</v></rect>"
                                "<rect name=\"o\"/></rect><rect name=\"D\"/><rect name=\"E\">" +
                                    rows(33) + "</rect></rect>"));
  }
  // Goes through the dispatcher by name; a result that is no number gives a marker text, so it
  // cannot pass for an answer of 0.
  std::string answer(std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    return v && v->as_num() ? ui::value_to_text(v->as_num()->value) : "<not a number>";
  }
  std::string trait(std::string_view path) {
    const ui::Trait* t = ui::trait_at_path(ui, path);
    return t ? ui::value_to_text(t->value) : "<none>";
  }
};

TEST_F(Mcm, OptionsByNumber) {
  EXPECT_EQ(answer("getmcmfloat", {n(0), n(0), s("x")}), "1");
  EXPECT_EQ(answer("getmcmfloat", {n(2), n(0), s("x")}), "3");
  ui::unload_tile(ui, *ui::find_tile(ui, "StartMenu/MCM/B"));
  EXPECT_EQ(answer("getmcmfloat", {n(2), n(0), s("x")}), "4");  // the unloaded child does not count
  // The answer is 0 although A has no trait y; the next check shows that the set did not create
  // one.
  EXPECT_EQ(answer("setmcmfloat", {n(1), n(0), s("y"), n(5)}), "0");
  EXPECT_EQ(trait("StartMenu/MCM/A/y"), "<none>");
  EXPECT_EQ(answer("setmcmstring", {n(1), n(0), s("x"), s("t")}), "0");
  EXPECT_EQ(trait("StartMenu/MCM/A/x"), "t");
  // C is item 2 here because B was unloaded above. The range 0 to 5 overshoots C's three sub-items
  // at both ends: it starts at the first and stops when the children run out.
  EXPECT_EQ(answer("setmcmfloatmass", {n(2), n(0), n(5), s("v"), n(1)}), "0");
  EXPECT_EQ(trait("StartMenu/MCM/C/o:2/v"), "1");  // ":N" counts from the last
  EXPECT_EQ(trait("StartMenu/MCM/C/o:1/v"), "1");
  EXPECT_EQ(trait("StartMenu/MCM/C/o:0/v"), "<none>");  // the third has no such trait
}

// The sub-items of a mass set are found in one walk of the item's children.
TEST_F(Mcm, AMassSetOverManySubItemsWalksThemOnce) {
  const ui::TileId d = *ui::find_tile(ui, "StartMenu/MCM/D");
  // Tops up the same item D, so the counts must be asked for in rising order.
  const auto grow_to = [&](std::size_t count) {
    while (ui::tile_or_empty(ui, d).children.size() < count)
      ui::set_trait(ui, ui::add_tile(ui, "rect", "o", d), "v", 0.0);
    // The range ends at the last sub-item, so the timed call has to walk them all.
    const double last = static_cast<double>(count);
    return testing::cpu_time_per_call(
        [&] { EXPECT_EQ(answer("setmcmfloatmass", {n(4), n(1), n(last), s("v"), n(1)}), "0"); });
  };
  const auto small = grow_to(500);
  const auto large = grow_to(8000);
  // Selector 0 is the last sub-item, so the value 1 there proves that the set reached the end.
  EXPECT_EQ(trait("StartMenu/MCM/D/o:0/v"), "1");
  // 16 times the sub-items: one walk is about 16 times the work, counting
  // each sub-item afresh 256 times.
  EXPECT_LT(large, small * 60) << "500 sub-items: " << small.count() << " ns, 8,000: " << large.count() << " ns";
}

TEST_F(Mcm, ModListRows) {
  // With B unloaded item 5 would move; keep all five here.
  EXPECT_EQ(answer("setmcmmodlist", {n(1), n(1), n(5)}), "0");
  // The call leaves out arguments 3 and 4, so the name turns empty and _modIndex2 becomes 0.
  EXPECT_EQ(trait("StartMenu/MCM/E/row1/text/string"), "");
  EXPECT_EQ(trait("StartMenu/MCM/E/row1/_modIndex"), "5");
  EXPECT_EQ(trait("StartMenu/MCM/E/row1/_modIndex2"), "0");
  // Row 24 exists under E but is past the 23 rows the command writes, so it keeps its 9.
  EXPECT_EQ(answer("setmcmmodlist", {n(24), n(1), n(5)}), "0");
  EXPECT_EQ(trait("StartMenu/MCM/E/row24/_modIndex"), "9");
  struct Case {
    double list, row;
    const char* want;
  };
  // List 2 row 10 is child 33 with width 330; the last three cases are a row past the end, an
  // unknown list and row 0.
  for (const Case& c : {Case{1, 23, "230"}, Case{2, 10, "330"}, Case{2, 11, "0"}, Case{3, 1, "0"}, Case{1, 0, "0"}})
    EXPECT_EQ(answer("getmcmlistwidth", {n(c.list), n(c.row)}), c.want) << c.list << " " << c.row;
}

}  // namespace
}  // namespace ziz::game
