// ProjectUITile, table entry 7, through the dispatcher.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/menus/ui_projection.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// A tree with one menu and one rect under it, so that "HUDMainMenu/box" resolves. Calls go through
// the dispatcher with 0x14 as the reference unless a test passes another.
struct Projection : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // Bound to the tree inside g, so g must stay declared before it.
  ui::Ui& ui = *g.game.ui;
  ui::TileId box;
  Projection() {
    const ui::TileId menu = ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt);
    ui.roots.push_back(menu);
    box = ui::add_tile(ui, "rect", "box", menu);
  }
  CommandResult run(std::vector<ScriptValue> args, std::optional<FormId> self = 0x14) {
    return call_function_by_name(g.game, CommandContext{.self_ref = self}, "projectuitile", false, 0, args);
  }
  // Puts the arguments in command order: path, name, x, y, width, height. y is fixed at 0.
  std::vector<ScriptValue> args(std::string name, double x, double w, double h, std::string path = "HUDMainMenu/box") {
    return {s(std::move(path)), s(std::move(name)), n(x), n(0), n(w), n(h)};
  }
  UiProjections& table() { return menu_ui(g.game).ui_projections; }
};

TEST_F(Projection, ArgumentsMustBeTwoTextsAndFourNumbers) {
  const CommandResult error{CommandResult::Failed{"ProjectUITile requires two strings and four numbers"}};
  EXPECT_EQ(run({s("HUDMainMenu/box"), s("p"), n(0), n(0), n(2)}), error);
  EXPECT_EQ(run({s("HUDMainMenu/box"), n(1), n(0), n(0), n(2), n(2)}), error);
  // The arguments are valid here, so a missing reference gives the plain result 0 and not the
  // error.
  EXPECT_EQ(run(args("p", 0, 2, 2), std::nullopt), CommandResult{ScriptValue::num(0)});
  EXPECT_FALSE(table().bound);  // no reference: not even synchronised
  // Names come lower-cased: one in other letters is no command.
  EXPECT_EQ(call_function_by_name(g.game, CommandContext{.self_ref = 0x14}, "ProjectUITile", false, 0,
                                  args("p", 0, 2, 2)),
            CommandResult{CommandResult::NotMine{}});
}

// The cases share one table and run in order, so each expected count and id builds on the cases
// before it.
TEST_F(Projection, RegisterReplaceRemoveAndLimits) {
  struct Case {
    std::vector<ScriptValue> a;
    std::size_t entries;
    std::uint64_t last_id;
  };
  // The 0.5 by 1 case rounds up to 1 by 1 and is kept, since removal looks at the sizes as given.
  // For the pixel limit, "p" holds 1 * 2 = 2 and "big" 2048 * 2048 = 4194304; "big2" would bring
  // the sum to 8388610, over 8388608, and takes no id.
  const Case cases[] = {
      {args("P", 0, 1, 2), 1, 1},
      {args("p", 0, 1, 2, "hudmainmenu/BOX"), 1, 1},  // the same registration keeps its id
      {args("p", 5, 1, 2), 1, 2},                      // a new coordinate replaces it
      {args("q", 0, 0.5, 1), 2, 3},
      {args("q", 0, 1, 1), 1, 3},                      // 1 by 1 removes
      {args("r", 0, 0, 5), 1, 3},                      // size 0 is refused
      {args("r", 2e7, 5, 5), 1, 3},
      {args("r", 0, 5, 5, "HUDMainMenu/none"), 1, 3},
      {args("big", 0, 2048, 2048), 2, 4},
      {args("big2", 0, 2048, 2048), 2, 4},             // past 8388608 pixels
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.a), CommandResult{ScriptValue::num(0)});
    EXPECT_EQ(table().entries.size(), c.entries);
    EXPECT_EQ(table().last_id, c.last_id);
  }
  EXPECT_EQ(table().entries.at({0x14, "p"}).width, 1u);
  // The second case spelled the path differently but replaced nothing, so the spelling is the one
  // given with the new coordinate.
  EXPECT_EQ(table().entries.at({0x14, "p"}).path, "HUDMainMenu/box");
  ui::unload_tile(ui, box);
  // The call names only "p", so "big" can go only through the synchronisation that runs ahead of
  // the removal.
  EXPECT_EQ(run(args("p", 0, 1, 1)), CommandResult{ScriptValue::num(0)});
  EXPECT_TRUE(table().entries.empty());  // the gone tile's entries are forgotten
}

TEST_F(Projection, SixteenKeysAtMost) {
  // Sixteen entries of 2 by 2 make 64 pixels, so it is the count that refuses "k16", not the area.
  for (int i = 0; i < 17; ++i) run(args("k" + std::to_string(i), 0, 2, 2));
  EXPECT_EQ(table().entries.size(), 16u);
  // Replacing a key in the full table still works.
  run(args("k3", 7, 2, 2));
  EXPECT_EQ(table().entries.at({0x14, "k3"}).x, 7);
}

}  // namespace
}  // namespace ziz::game
