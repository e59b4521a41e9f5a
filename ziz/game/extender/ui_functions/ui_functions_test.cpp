// The UI commands of table entry 85, called by name through the dispatcher
// over a small menu.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/ui_functions/mcm_commands.hpp"
#include "ziz/game/extender/ui_functions/ui_functions.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"
#include "ziz/ui/values.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using ui::TileId;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// The two rows tell first from last matches, the list's locus and x feed the inherited sums, and
// the button is the one click target. The tile double takes twice the w of its sibling row, which
// shows whether a set reaches derived traits.
constexpr const char* MENU_XML = R"xml(
<rect name="list"><locus>1</locus><x>10</x>
  <template name="row"><text name="cell"><string>new</string></text></template>
  <rect name="row"><x>3</x><w>1</w><label>first</label></rect>
  <rect name="row"><x>4</x><w>2</w><label>five</label></rect>
  <rect name="button"><target>1</target><id>7</id></rect>
  <text name="double"><w><copy src="sibling(row)" trait="w"/><mul>2</mul></w></text>
</rect>)xml";

// Holds two menus: StatsMenu with the parsed tiles, and HUDMainMenu with a bare HitPoints tile for
// the tests of pending HUD input.
struct UiCommands : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  TileId menu, hud;

  UiCommands() {
    menu = ui::add_tile(ui, "menu", "StatsMenu", std::nullopt);
    ui.roots.push_back(menu);
    hud = ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt);
    ui.roots.push_back(hud);
    // With this locus and the x of 100 the menu takes part in the inherited sum: 4 + 10 + 100 =
    // 114 for the second row.
    ui::set_trait(ui, menu, "locus", 1.0);
    ui::set_trait(ui, menu, "x", 100.0);
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, "StatsMenu", MENU_XML));
    ui::add_tile(ui, "rect", "HitPoints", hud);
  }
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  // Puts texts in quotes so that the number 7 and the text "7" give different answers. Other
  // results get marker texts, which is how an unknown command shows.
  std::string answer(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = run(name, std::move(args));
    const auto* v = std::get_if<ScriptValue>(&r.v);
    if (v == nullptr) return "<not a value>";
    if (const auto* x = v->as_num()) return ui::value_to_text(x->value);
    if (const auto* t = v->as_str()) return "\"" + t->text + "\"";
    return "<other>";
  }
  std::string trait(std::string_view path) {
    const ui::Trait* t = ui::trait_at_path(ui, path);
    return t ? ui::value_to_text(t->value) : "<none>";
  }
};

TEST(UiFunctionNames, TwentyTwoAndSevenMcmNames) {
  // A set, so a name listed twice would lower the count. The MCM names join the same set, so a
  // name found in both lists would lower the second count.
  std::set<std::string_view> names;
  for (std::string_view name : UI_FUNCTION_NAMES) names.insert(name);
  EXPECT_EQ(names.size(), 22u);
  for (std::string_view name : MCM_NAMES) names.insert(name);
  EXPECT_EQ(names.size(), 29u);  // with the seven MCM commands
}

TEST_F(UiCommands, CallsAnswerAndChangeTraits) {
  // Without a path the case checks the answer alone.
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* want;
    const char* path = nullptr;  // a trait read after the tree's update
    const char* trait_want = nullptr;
  };
  // The cases share one tree and build on each other, so their order matters: "added" is injected
  // before it is unloaded, and the second unload of it answers 0.
  const Case cases[] = {
      {"GETUIFLOAT", {s("StatsMenu/list/row/x")}, "<not a value>"},  // names come lower-cased
      {"getuifloat", {s("StatsMenu/list/row/x")}, "3"},
      // A plain name takes the first child of that name; ":N" counts by the selector.
      {"getuifloatalt", {s("StatsMenu\\list\\row\\x")}, "3"},
      {"getuifloat", {s("StatsMenu/list/row:1/x")}, "4"},
      {"getuifloatalt", {s("StatsMenu/list/row:1/x")}, "3"},
      {"getuifloat", {s("StatsMenu/list/nosuch/x")}, "-999"},
      {"getuifloat", {n(12)}, "-999"},
      {"setuifloat", {s("StatsMenu/list/row/w"), n(5)}, "1", "StatsMenu/list/double/w", "10"},
      {"setuifloatalt", {s("StatsMenu/list/row/w"), s(" 6 ")}, "1", "StatsMenu/list/double/w", "12"},
      {"setuifloat", {s("StatsMenu/list/row/nosuch"), n(5)}, "0", "StatsMenu/list/row/nosuch", "<none>"},
      {"moduifloat", {s("StatsMenu/list/row/x"), n(0.5)}, "1", "StatsMenu/list/row:1/x", "3.5"},
      {"getuistring", {s("StatsMenu/list/row:0/label")}, "\"five\""},
      {"getuistring", {s("StatsMenu/list/row/x")}, "\"\""},
      {"setuistring", {s("StatsMenu/list/row/label"), n(7)}, "1", "StatsMenu/list/row:1/label", "7"},
      {"setuistringex", {s("StatsMenu/list/row/label"), s("ex")}, "1", "StatsMenu/list/row:1/label", "ex"},
      {"setuistringalt", {s("StatsMenu/list/row/label"), s("alt")}, "1", "StatsMenu/list/row:1/label", "alt"},
      {"getuifloatinherited", {s("StatsMenu/list/row:0/x"), n(0)}, "114"},
      {"getuifloatinherited", {s("StatsMenu/list/row:0/x"), n(1)}, "14"},
      {"getuifloatinherited", {s("StatsMenu/list/row:0/w"), n(1)}, "2"},
      {"getuifloatinherited", {s("x")}, "-999"},
      {"iscomponentloaded", {s("StatsMenu/list/row")}, "1"},
      {"iscomponentloaded", {s("StatsMenu/list/row/label")}, "1"},
      {"iscomponentloaded", {s("StatsMenu/list/none")}, "0"},
      {"injectuixml", {s("StatsMenu/list"), s("menus/x.xml")}, "0"},
      {"injectuicomponent", {s("StatsMenu"), s("<rect name=\"added\"><z>1</z></rect>")}, "1", "StatsMenu/added/z", "1"},
      {"injectuicomponent", {s("NoMenu"), s("<rect/>")}, "0"},
      {"addtilefromtemplate", {s("StatsMenu/list | row | row5")}, "1", "StatsMenu/list/row5/string", "new"},
      {"addtilefromtemplate", {s("StatsMenu/list|row|a|b")}, "1", "StatsMenu/list/a|b/string", "new"},
      {"addtilefromtemplate", {s("StatsMenu/list|nosuch")}, "0"},
      {"unloaduicomponent", {s("StatsMenu/added")}, "1", "StatsMenu/added/z", "<none>"},
      {"unloaduicomponent", {s("StatsMenu/added")}, "0"},
      {"clickmenutile", {s("StatsMenu#7")}, "1", "StatsMenu/list/button/clicked", "1"},
      {"clickmenubutton", {s("StatsMenu/list/button"), n(0)}, "0"},
      {"clickmenubutton", {s("StatsMenu/list/row")}, "0"},
      {"menutapkey", {n(-5)}, "0"},
      {"getactiveuicomponentid", {}, "-1"},
      {"getactiveuicomponentname", {}, "\"\""},
      {"getuifloatx", {}, "<not a value>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.name, c.args), c.want) << c.name;
    if (c.path) {
      // The tile double is computed from its sibling, so the tree has to be updated before a
      // changed w of 5 reads as 10 there.
      ui::update_tiles(ui);
      EXPECT_EQ(trait(c.path), c.trait_want) << c.name << " " << c.path;
    }
  }
}

TEST_F(UiCommands, FirstAndLastMatchAndTheAltTextStore) {
  // Looks the trait up again on each call, so no pointer is kept across a command. Here ":1"
  // counts from the last, which is the first of the two rows.
  const auto label = [&] { return ui::trait_at_path(ui, "StatsMenu/list/row:1/label"); };
  const std::uint64_t changed = label()->changed_at;
  // The label already holds "first" from the menu text, so this stores an equal value.
  EXPECT_EQ(answer("setuistringalt", {s("StatsMenu/list/row/label"), s("first")}), "1");
  EXPECT_EQ(label()->changed_at, changed);  // the same text only renews its written stamp
  EXPECT_GT(label()->written_at, changed);
  // A plain name changes the first row; the last one, "row:0", keeps its "five".
  EXPECT_EQ(answer("setuistring", {s("StatsMenu/list/row/label"), s("other")}), "1");
  EXPECT_EQ(trait("StatsMenu/list/row:1/label"), "other");
  EXPECT_EQ(trait("StatsMenu/list/row:0/label"), "five");
}

TEST_F(UiCommands, ClicksCountAndLog) {
  MenuUiState& st = menu_ui(g.game);
  // The count of 40 is cut to 16, which the size of the log shows.
  EXPECT_EQ(answer("clickmenubutton", {s("StatsMenu/list/button"), n(40)}), "1");
  EXPECT_EQ(st.input.click_log.size(), 16u);
  EXPECT_EQ(st.input.click_log[0].id, 7);
  // No dialogue is open, so the stamp is 0.
  EXPECT_EQ(st.input.click_log[0].stamp, 0u);
  // A count of -3 becomes 0 and adds nothing: the log goes from 16 to 17 by the next call alone,
  // which leaves the count out and clicks once.
  EXPECT_EQ(answer("clickmenubutton", {s("StatsMenu/list/button"), n(-3)}), "0");
  EXPECT_EQ(answer("clickmenubutton", {s("StatsMenu/list/button")}), "1");
  EXPECT_EQ(st.input.click_log.size(), 17u);
  // The row is no target; it has none above it either.
  EXPECT_EQ(answer("clickmenutile", {s("StatsMenu/list/row")}), "0");
}

// A click in a conversation carries the conversation's number and its line
// count, so the clicks of two conversations differ.
TEST_F(UiCommands, ClickStampsTellConversationsApart) {
  MenuUiState& st = menu_ui(g.game);
  // The bit that marks a stamp taken inside a dialogue.
  const std::uint64_t in_dialogue = std::uint64_t{1} << 63;
  g.game.conversations_started = 1;
  g.game.dialogue = DialogueState{.actor = 0x14, .lines = 3};
  EXPECT_EQ(answer("clickmenubutton", {s("StatsMenu/list/button")}), "1");
  g.game.conversations_started = 2;
  // The line count has bit 20 set. Without the mask it would land on bit 40 and turn conversation
  // 2 into 3; with it a count of 1 is left.
  g.game.dialogue = DialogueState{.actor = 0x14, .lines = 0x100001};
  EXPECT_EQ(answer("clickmenutile", {s("StatsMenu/list/button")}), "1");
  // The stamp is worked out again for each command, so the third click carries 0 and nothing of
  // the conversation before it.
  g.game.dialogue.reset();
  EXPECT_EQ(answer("clickmenutile", {s("StatsMenu/list/button")}), "1");
  ASSERT_EQ(st.input.click_log.size(), 3u);
  EXPECT_EQ(st.input.click_log[0].stamp, (std::uint64_t{1} << 40) | (3u << 20) | in_dialogue);
  // The topic counter keeps its low 20 bits.
  EXPECT_EQ(st.input.click_log[1].stamp, (std::uint64_t{2} << 40) | (1u << 20) | in_dialogue);
  EXPECT_EQ(st.input.click_log[2].stamp, 0u);
}

TEST_F(UiCommands, KeysAndTheActiveTile) {
  MenuUiState& st = menu_ui(g.game);
  // Each call queues one key, whatever its argument: -5 is raised to 0, 1e12 is cut to the 32-bit
  // limit, a missing argument and "abc" read as 0, " 28 " is read as a number despite its spaces,
  // and 3.9 loses its fraction.
  for (auto a : std::vector<std::vector<ScriptValue>>{{n(-5)}, {n(1e12)}, {}, {s("abc")}, {s(" 28 ")}, {n(3.9)}})
    EXPECT_EQ(answer("menutapkey", a), "0");
  EXPECT_EQ(st.tapped_menu_keys, (std::vector<std::uint32_t>{0, 4294967295u, 0, 0, 28, 3}));
  // Written straight into the input state, so the test needs no mouse or key handling to make the
  // tile active.
  st.input.active_tile = *ui::find_tile(ui, "StatsMenu/list/button");
  EXPECT_EQ(answer("getactiveuicomponentid"), "7");
  EXPECT_EQ(answer("getactiveuicomponentname"), "\"button\"");
  EXPECT_EQ(answer("getactiveuicomponentfullname"), "\"StatsMenu/list/button\"");
  EXPECT_EQ(answer("printactivetile"), "0");
  EXPECT_EQ(g.game.console_output.back(), "button");
  // The input state still holds the tile's id afterwards; the commands check that the tile is
  // loaded, so they answer as if none were active.
  ui::unload_tile(ui, *st.input.active_tile);
  EXPECT_EQ(answer("getactiveuicomponentid"), "-1");
  EXPECT_EQ(answer("getactiveuicomponentfullname"), "\"\"");
}

TEST_F(UiCommands, HudPathsApplyThePendingInputFirst) {
  MenuUiState& st = menu_ui(g.game);
  // Stands for HUD input that has arrived but has not been applied to the tiles yet.
  PendingHud pending;
  pending.flags[0] = pending.flags[2] = true;
  st.pending_hud = pending;
  EXPECT_EQ(answer("getuifloat", {s("StatsMenu/list/row/x")}), "3");
  EXPECT_TRUE(st.pending_hud);  // another menu's path leaves the input pending
  EXPECT_FALSE(st.ui_used);
  // The start of the path decides, so the input is applied even though the tile is not found and
  // the answer is -999.
  EXPECT_EQ(answer("getuifloat", {s("HUDMainMenu/NoSuchTile/x")}), "-999");
  EXPECT_FALSE(st.pending_hud);
  EXPECT_TRUE(st.ui_used);
  // The fixture gave HitPoints no such trait, so the 2 comes from the pending input that the call
  // before applied.
  EXPECT_EQ(answer("getuifloat", {s("HUDMainMenu/HitPoints/visible")}), "2");
  // The input is used up by now, so this set is not overwritten by a second application.
  EXPECT_EQ(answer("setuifloat", {s("HUDMainMenu/HitPoints/visible"), n(0)}), "1");
  EXPECT_EQ(trait("HUDMainMenu/HitPoints/visible"), "0");
}

TEST_F(UiCommands, InjectUIXmlReadsThroughTheInstalledHost) {
  auto host = std::make_unique<testing::MenuHost>();
  // The file is added before the host is moved into the menu state, since the local pointer is
  // empty after that.
  host->add_file("menus\\extra.xml", "<rect name=\"extra\"><q>2</q></rect>");
  menu_ui(g.game).ui_host = std::move(host);
  // The path is written with a leading "Data" and forward slashes, yet finds the file stored as
  // "menus\extra.xml".
  EXPECT_EQ(answer("injectuixml", {s("StatsMenu/list"), s("Data/menus/extra.xml")}), "1");
  EXPECT_EQ(trait("StatsMenu/list/extra/q"), "2");
  // With a host installed, a file it does not have still answers 0.
  EXPECT_EQ(answer("injectuixml", {s("StatsMenu/list"), s("menus/none.xml")}), "0");
}

// A menu file is read and built into tiles whole: inside a script's run its
// text is paid from the run's steps, and one the run cannot pay for adds no
// tile.
TEST_F(UiCommands, InjectUIXmlPaysForTheMenuFile) {
  // 20,000 tiles of 30 characters each make 600,000 characters, enough for the cost of the text to
  // stand out in the step count.
  std::string xml;
  for (int i = 0; i < 20'000; ++i) xml += "<rect name=\"r\"><q>2</q></rect>";
  auto host = std::make_unique<testing::MenuHost>();
  host->add_file("menus\\big.xml", xml);
  menu_ui(g.game).ui_host = std::move(host);
  const std::uint64_t file_steps = xml.size() / script::ELEMENTS_PER_STEP;
  // A depth of 1 makes the call count as part of a script's run, so that its work is charged.
  g.game.nest_depth = 1;
  // A hundred times the cost of the text leaves ample room for the first injection.
  g.game.config.step_limit = 100 * file_steps;
  g.game.run_steps = 0;
  EXPECT_EQ(answer("injectuixml", {s("StatsMenu/list"), s("menus/big.xml")}), "1");
  // A lower bound, as the call may be charged for more than the text.
  EXPECT_GE(g.game.run_steps, file_steps);
  EXPECT_EQ(trait("StatsMenu/list/r/q"), "2");

  // Half of the text's cost cannot pay for it. The failed charge still uses up the run: its steps
  // end exactly at the limit.
  g.game.config.step_limit = file_steps / 2;
  g.game.run_steps = 0;
  // Injects under the other menu, because the list already has tiles named r from the first call
  // and could not show that none were added.
  EXPECT_EQ(answer("injectuixml", {s("HUDMainMenu"), s("menus/big.xml")}), "0");
  EXPECT_EQ(g.game.run_steps, g.game.config.step_limit);
  EXPECT_EQ(trait("HUDMainMenu/r/q"), "<none>");
  g.game.nest_depth = 0;
}

}  // namespace
}  // namespace ziz::game
