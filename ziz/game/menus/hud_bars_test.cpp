// The HUD-bar and queue commands of table entry 86, called by name through
// the dispatcher, and the bars' tiles they write.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/ui_hudbar/hud_bar_commands.hpp"
#include "ziz/game/extender/ui_hudbar/ui_queues.hpp"
#include "ziz/game/menus/hud_bars.hpp"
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

// Wraps a number as a script argument; together with s it keeps the case tables down to bare
// values. Numbers go in unrounded, so a row such as n(3.9) leaves the truncation to the command.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets its own game with an empty HUDMainMenu root and "a.esp" as the calling mod.
// Commands go in through answer, their effect on the tiles is read back through trait, and bars
// reaches the stored state behind both. Tests that need another owner switch it with mod.
struct Bars : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  // Bound through g, so g has to stay declared before it: members are initialised in the order
  // they are declared.
  ui::Ui& ui = *g.game.ui;
  Bars() {
    // The bars' tiles are read at paths below this menu, so the root has to be in the tree before
    // a command creates a bar.
    ui.roots.push_back(ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt));
    mod("a.esp");
  }
  // std::nullopt stands for a call without a plugin, which makes the caller's owner name empty.
  void mod(std::optional<std::string> m) { g.game.calling_source.name = std::move(m); }
  // Runs a command through the dispatcher and flattens its result to text, so that one table can
  // hold every kind of answer. Strings come back in quotes, which keeps an empty string ("\"\"")
  // apart from a number. An array handle comes back as the text of its number.
  std::string answer(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    // Null here means the result holds another alternative than a value, which is what the rows
    // with an unknown name such as "hudbar" or "cuinosuch" expect.
    if (v == nullptr) return "<not a value>";
    if (const auto* x = v->as_num()) return ui::value_to_text(x->value);
    if (const auto* t = v->as_str()) return "\"" + t->text + "\"";
    return "<other>";
  }
  std::string trait(std::string_view path) {
    ui::update_tiles(ui);
    const ui::Trait* t = ui::trait_at_path(ui, path);
    return t ? ui::value_to_text(t->value) : "<none>";
  }
  // Returns the live list, so an index into it holds only until a bar is destroyed; the id stays
  // with the bar.
  std::vector<HudBar>& bars() { return menu_ui(g.game).hud_bars; }
};

// The set drops repeats, so 33 proves that the bar names are distinct, and 38 that the five queue
// names neither repeat nor collide with a bar name.
TEST(HudBarNames, ThirtyThreeBarAndFiveQueueNames) {
  std::set<std::string_view> names;
  for (std::string_view name : HUD_BAR_NAMES) {
    EXPECT_TRUE(name.starts_with("hudbar")) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 33u);
  for (std::string_view name : UI_QUEUE_NAMES) names.insert(name);
  EXPECT_EQ(names.size(), 38u);
}

// The rows run in order on one fixture and each builds on what the earlier ones left, so adding,
// moving or dropping a row can change later answers. For example, "Count" gets TMRHudBar2 because
// the three refused creates before it used up no id.
TEST_F(Bars, CommandsAnswerAndWriteTheBarsTiles) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* want;
    const char* path = nullptr;  // read after the tree's update
    const char* trait_want = nullptr;
  };
  // The meter widths follow indent + fraction * (width - indent). With width 200 and indent 20,
  // value 50 of 100 gives 20 + 0.5 * 180 = 110, value 150 stops at 200, a maximum of 0 gives the
  // bare indent 20, and a fraction of 0.25 gives 65. Element codes 0, 1 and 2 reach Meter, Frame
  // and Text, and 10 the bar as a whole.
  const Case cases[] = {
      {"hudbarcreate", {s("Health"), n(100), n(50), n(0)}, "1", "HUDMainMenu/TMRHudBar1/x", "100"},
      {"hudbarcreate", {s("HEALTH"), n(0), n(0), n(0)}, "0"},
      {"hudbarcreate", {s("Bad"), n(0), n(0), n(6)}, "0"},
      {"hudbarcreate", {s("Bad"), n(0), n(0), n(-1)}, "0"},
      {"hudbarcreate", {s("Count"), n(NaN), n(7), n(3.9)}, "1", "HUDMainMenu/TMRHudBar2/x", "0"},
      {"hudbarexists", {s("health")}, "1"},
      {"HUDBarExists", {s("health")}, "1"},  // the module folds the name's case itself
      {"hudbarexists", {s("nosuch")}, "0"},
      {"hudbar", {}, "<not a value>"},
      {"hudbarsetsize", {s("Health"), n(0), n(200), n(8)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "0"},
      {"hudbarsetindent", {s("Health"), n(0), n(20)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "20"},
      {"hudbarsetvaluefloat", {s("Health"), n(50)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "110"},
      {"hudbarsetvaluefloat", {s("Health"), n(NaN)}, "-1"},
      {"hudbarsetvaluefloat", {s("Health"), n(150)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "200"},
      {"hudbarsetvaluemax", {s("Health"), n(0)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "20"},
      {"hudbarsetvaluemax", {s("Health"), n(80)}, "1"},
      {"hudbarsetvaluepercentage", {s("Health"), n(0.25)}, "1", "HUDMainMenu/TMRHudBar1/Meter/width", "65"},
      {"hudbarsetvaluepercentage", {s("Count"), n(0.25)}, "-1"},
      {"hudbarsetalpha", {s("Health"), n(10), n(128)}, "1", "HUDMainMenu/TMRHudBar1/Frame/alpha", "128"},
      {"hudbarsetalpha", {s("Health"), n(2), n(128)}, "-1"},
      {"hudbarsetvisible", {s("Health"), n(2), n(1)}, "-1", "HUDMainMenu/TMRHudBar1/Text/visible", "0"},
      {"hudbarsetsize", {s("Health"), n(2), n(5), n(5)}, "-1"},
      {"hudbarsetpos", {s("Health"), n(2), n(3), n(4)}, "1", "HUDMainMenu/TMRHudBar1/Text/x", "3"},
      {"hudbarsetpos", {s("Health"), n(10), n(30), n(40)}, "1", "HUDMainMenu/TMRHudBar1/y", "40"},
      {"hudbarsetrotation", {s("Health"), n(0), n(3), n(9)}, "-1"},
      {"hudbarsetrotation", {s("Health"), n(0), n(0), n(0)}, "1", "HUDMainMenu/TMRHudBar1/Meter/rotateangle", "<none>"},
      {"hudbarsetrotation", {s("Health"), n(0), n(0), n(30)}, "1", "HUDMainMenu/TMRHudBar1/Meter/rotateangle", "30"},
      {"hudbarsetrotation", {s("Health"), n(0), n(0), n(0)}, "1", "HUDMainMenu/TMRHudBar1/Meter/rotateangle", "0"},
      {"hudbarsettexture", {s("Health"), n(1), s("i\\f.dds")}, "1", "HUDMainMenu/TMRHudBar1/Frame/filename", "i\\f.dds"},
      {"hudbarsettextstring", {s("Count"), n(1), s(" hp")}, "1", "HUDMainMenu/TMRHudBar2/Text/string", "0 hp"},
      {"hudbarsettextstring", {s("Count"), n(3), s("x")}, "-1"},
      {"hudbarsetmetertrait", {s("Count"), n(2), n(1)}, "1", "HUDMainMenu/TMRHudBar2/Text/string", "0/100 hp"},
      {"hudbarsetmetertrait", {s("Count"), n(7), n(1)}, "-1"},
      {"hudbarsettexttrait", {s("Count"), n(0), n(1), n(2)}, "1", "HUDMainMenu/TMRHudBar2/Text/justify", "&center;"},
      {"hudbarsettexttrait", {s("Count"), n(1), n(1), n(2)}, "-1"},
      {"hudbargetbartrait", {s("Health"), n(2)}, "0.1"},
      {"hudbargetbartrait", {s("Health"), n(7)}, "0"},
      {"hudbarsetbartrait", {s("Health"), n(7), n(3)}, "1"},
      {"hudbargetbartrait", {s("Health"), n(7)}, "3"},
      {"hudbargetbartrait", {s("nosuch"), n(7)}, "0"},
      {"hudbargetvisible", {s("Health"), n(10)}, "0"},
      {"hudbargetvisible", {s("Health"), n(0)}, "1"},
      {"hudbargetvisible", {s("Health"), n(2)}, "0"},
      {"hudbarshowbar", {s("Health"), n(1)}, "1", "HUDMainMenu/TMRHudBar1/visible", "1"},
      {"hudbargetvisible", {s("Health"), n(10)}, "1"},
      {"hudbargetelementuipath", {s("Count"), n(1)}, "\"HUDMainMenu/TMRHudBar2/Frame\""},
      {"hudbargetelementuipath", {s("Count"), n(10)}, "\"HUDMainMenu/TMRHudBar2\""},
      {"hudbargetelementuipath", {s("Count"), n(4)}, "\"\""},
      {"hudbarsetitem", {s("Health"), ScriptValue::ref(0x1234)}, "1"},
      {"hudbarsetitem", {s("nosuch"), ScriptValue::ref(0x1234)}, "-1"},
      {"hudbardestroy", {s("Health")}, "0", "HUDMainMenu/TMRHudBar1/x", "<none>"},
      {"hudbardestroy", {s("Health")}, "0"},
      {"hudbarexists", {s("Count")}, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.name, c.args), c.want) << c.name;
    // A row that gives a path must give trait_want too, because the comparison reads it as a C
    // string.
    if (c.path) { EXPECT_EQ(trait(c.path), c.trait_want) << c.name << " " << c.path; }
  }
  // Stops the test here if the count is wrong, since the next lines index the list.
  ASSERT_EQ(bars().size(), 1u);
  // The bar that is left has moved to index 0 but keeps id 2, and with it its tile name. Its type
  // 3 comes from the 3.9 it was created with.
  EXPECT_EQ(bars()[0].id, 2u);
  EXPECT_EQ(bars()[0].bar_type, 3);
}

// The upper limit applies to the whole part: 5.9 passes as 5 and 6 is refused. Below zero the
// fraction counts, for -0.5 is refused although dropping its fraction would give 0. NaN and 1e300
// are refused as well.
TEST_F(Bars, ABarTypeIsTruncatedBeforeItsRangeIsChecked) {
  struct Case {
    double type;
    const char* answer;
    // -1 marks a refused create, for which the loop checks that no id was used up.
    int bar_type;  // of the new bar
  };
  for (const Case c : {Case{5.9, "1", 5}, Case{0.5, "1", 0}, Case{5, "1", 5}, Case{6, "0", -1}, Case{-0.5, "0", -1},
                       Case{-1, "0", -1}, Case{NaN, "0", -1}, Case{1e300, "0", -1}}) {
    SCOPED_TRACE(c.type);
    // The id counter also supplies the name. It moves only when a bar is made, so the three
    // accepted rows get different names, while the five refused rows share one that no bar has
    // taken.
    const std::uint32_t before = menu_ui(g.game).last_hud_bar_id;
    const std::string name = "Bar" + std::to_string(before);
    EXPECT_EQ(answer("hudbarcreate", {s(name), n(0), n(0), n(c.type)}), c.answer);
    if (c.bar_type < 0) {
      EXPECT_EQ(menu_ui(g.game).last_hud_bar_id, before);
      continue;
    }
    // Without a new bar, back() would be one from an earlier row, so the test stops here if the id
    // did not move.
    ASSERT_EQ(menu_ui(g.game).last_hud_bar_id, before + 1);
    EXPECT_EQ(bars().back().bar_type, c.bar_type);
  }
}

// Ids 1 to 4 go to a.esp's Health, b.esp's Health, b.esp's Other and the ownerless Health, in that
// order. The same name may therefore exist once per owner, and the checks after the destroy rely
// on this numbering.
TEST_F(Bars, BarsBelongToTheirMod) {
  EXPECT_EQ(answer("hudbarcreate", {s("Health"), n(0), n(0), n(0)}), "1");
  mod("b.esp");
  EXPECT_EQ(answer("hudbarexists", {s("Health")}), "0");
  EXPECT_EQ(answer("hudbarcreate", {s("Health"), n(0), n(0), n(0)}), "1");
  EXPECT_EQ(answer("hudbarcreate", {s("Other"), n(0), n(0), n(0)}), "1");
  mod(std::nullopt);
  EXPECT_EQ(find_hud_bar(g.game, "HEALTH"), 0u);  // any owner: the earlier bar
  EXPECT_EQ(answer("hudbarcreate", {s("Health"), n(0), n(0), n(0)}), "1");  // the found bar has an owner
  mod("b.esp");
  // With a mod as caller the search passes over a.esp's bar at index 0 and finds the mod's own at
  // index 1.
  EXPECT_EQ(find_hud_bar(g.game, "health"), 1u);
  // Removes ids 2 and 3, both owned by b.esp, and leaves the other owners' bars in their old
  // order.
  EXPECT_EQ(answer("hudbardestroyallbars"), "0");
  ASSERT_EQ(bars().size(), 2u);
  EXPECT_EQ(bars()[0].owner, "a.esp");
  EXPECT_EQ(bars()[1].owner, "");
  EXPECT_EQ(bars()[1].id, 4u);
  // The destroyed bar's tiles go with it, while those of id 4 stay, although that bar has moved
  // down in the list.
  EXPECT_EQ(trait("HUDMainMenu/TMRHudBar2/x"), "<none>");
  EXPECT_EQ(trait("HUDMainMenu/TMRHudBar4/x"), "0");
}

// With argument 0 the command answers one array of the caller's own bar names. With 1 it answers
// three parallel arrays: names, owners and the owners' load-order indexes, where an owner that is
// not in the load order gets -1.
TEST_F(Bars, AllBarsAsArrays) {
  g.game.calling_source.name = "FalloutNV.esm";
  answer("hudbarcreate", {s("One"), n(0), n(0), n(0)});
  mod("x.esp");
  answer("hudbarcreate", {s("Two"), n(0), n(0), n(0)});
  // Reads an array by the text of its id. Nested arrays are written as "#" and their id, so
  // callers cut the first character with substr(1) before passing one back in. The id must belong
  // to an existing array, as the lookup is dereferenced unchecked.
  const auto array_of = [&](const std::string& id) {
    std::vector<std::string> out;
    for (const auto& [k, v] : script::array_get(g.game.arrays, static_cast<std::uint32_t>(std::stod(id)))->entries)
      out.push_back(v.as_str() ? v.as_str()->text
                   : v.as_num() ? ui::value_to_text(v.as_num()->value)
                                : "#" + std::to_string(v.as_array()->id));
    return out;
  };
  EXPECT_EQ(array_of(answer("hudbargetallbars", {n(0)})), std::vector<std::string>{"Two"});
  const std::vector<std::string> all = array_of(answer("hudbargetallbars", {n(1)}));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(array_of(all[0].substr(1)), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(array_of(all[1].substr(1)), (std::vector<std::string>{"FalloutNV.esm", "x.esp"}));
  EXPECT_EQ(array_of(all[2].substr(1)), (std::vector<std::string>{"0", "-1"}));
}

// The visible elements are the meter, from (10, 20) to (110, 28), and the frame, from (5, 18) to
// (115, 30). Together they span (5, 18) to (115, 30), and the text is placed against that box.
// Element 3 is hidden first so that it adds nothing to it.
TEST_F(Bars, AutoPositionPutsTheTextBesideTheVisibleElements) {
  answer("hudbarcreate", {s("B"), n(0), n(0), n(0)});
  answer("hudbarsetpos", {s("B"), n(0), n(10), n(20)});
  answer("hudbarsetsize", {s("B"), n(0), n(100), n(8)});
  answer("hudbarsetpos", {s("B"), n(1), n(5), n(18)});
  answer("hudbarsetsize", {s("B"), n(1), n(110), n(12)});
  answer("hudbarsetvisible", {s("B"), n(3), n(0)});
  EXPECT_EQ(answer("hudbarsetsize", {s("B"), n(2), n(0), n(6)}), "-1");  // the text keeps height 0
  struct Case {
    double mode, x, y;
  };
  // Mode 1 puts the text at the box's left and bottom edge (5, 30), mode 2 at its left and top (5,
  // 18), where the text's height of 0 takes nothing off, and mode 0 at its right and top (115,
  // 18).
  for (const Case& c : {Case{1, 5, 30}, Case{2, 5, 18}, Case{0, 115, 18}}) {
    EXPECT_EQ(answer("hudbarsetautopos", {s("B"), n(c.mode)}), "0");
    EXPECT_EQ(bars()[0].elements[TEXT].x, c.x) << c.mode;
    EXPECT_EQ(bars()[0].elements[TEXT].y, c.y) << c.mode;
  }
}

// Code 24 hides a bar while the player aims: the aiming byte IsAiming reads.
TEST_F(Bars, TheAimingConditionReadsThePlayersAimingFlag) {
  ASSERT_EQ(answer("hudbarcreate", {s("Aim"), n(0), n(0), n(0)}), "1");
  ASSERT_EQ(answer("hudbarsetbartrait", {s("Aim"), n(24), n(1)}), "1");
  // A new bar starts out not shown, and hudbargetvisible would then answer 0 whatever the
  // conditions say.
  ASSERT_EQ(answer("hudbarshowbar", {s("Aim"), n(1)}), "1");
  EXPECT_EQ(answer("hudbargetvisible", {s("Aim"), n(10)}), "1");
  g.game.player_aiming = 1;
  EXPECT_EQ(answer("isaiming"), "1");
  // The answer has three states: 1 for visible, 0 for not shown, and -1 for a bar that is shown
  // but kept hidden by a rule, as here.
  EXPECT_EQ(answer("hudbargetvisible", {s("Aim"), n(10)}), "-1");
}

// Checks the rules on plain data, without a game. For code 22 the value 1 hides the bar while the
// state holds and 2 does not. Code 25 with 1 works the other way round and hides while the item
// check fails. Codes 0 and 27 set the second half of the pair, the others the first.
TEST(HudBarRules, ConditionAndModeCodes) {
  struct Case {
    std::map<std::int64_t, double> codes;
    PlayerHudStatus status;
    bool item_check;
    std::pair<bool, bool> want;
  };
  // Each status sets a single flag, so a row's outcome can be traced to that flag alone.
  PlayerHudStatus sneaking;
  sneaking.sneaking = true;
  PlayerHudStatus menu;
  menu.in_menu = true;
  PlayerHudStatus first;
  first.first_person = true;
  const Case cases[] = {
      {{}, {}, false, {false, false}},
      {{{22, 1}}, sneaking, false, {true, false}},
      {{{22, 2}}, sneaking, false, {false, false}},
      {{{22, 3}, {26, 2}}, sneaking, false, {true, false}},  // 3 does not apply; 26 decides
      {{{25, 1}}, {}, false, {true, false}},
      {{{25, 1}}, {}, true, {false, false}},
      {{{0, 1}}, menu, false, {false, true}},
      {{{0, 2}}, menu, false, {false, false}},
      {{{27, 1}}, {}, false, {false, true}},
      {{{27, 2}}, first, false, {false, true}},
      {{{27, 1.9}, {21, 1}}, first, false, {false, false}},
  };
  for (const Case& c : cases) {
    // A fresh bar for each row keeps codes from carrying over to the next.
    HudBar bar;
    bar.codes = c.codes;
    EXPECT_EQ(hud_bar_rules(bar, c.status, c.item_check), c.want);
  }
}

// One bar is changed step by step, so each expectation also depends on the fields set further up;
// the fraction 0.125, for instance, is still in force at the type 0 check.
TEST(HudBarPieces, OffsetTextAndMeter) {
  HudBar bar;
  bar.fade_from_full = false;
  bar.fade = bar.fade_target = 0;
  bar.codes = {{42, 2}, {43, 40}};
  EXPECT_EQ(hud_bar_offset(bar), (std::pair{0.0, 40.0}));
  bar.fade_target = 1;
  bar.fade = 0.5;
  bar.slide_target = {10, 0};
  // At fade 0.5 the bar stands midway between the offset (0, 40) from codes 42 and 43 and the
  // slide target (10, 0), which gives (5, 20).
  EXPECT_EQ(hud_bar_offset(bar), (std::pair{5.0, 20.0}));
  bar.bar_type = 4;
  bar.fraction = 0.125;
  bar.texts = {"t0", "%", "!"};
  // The fraction 0.125 is 12.5 percent and rounds to 13. The texts at index 1 and 2 follow the
  // number, and the one at index 0 does not appear.
  EXPECT_EQ(hud_bar_text(bar), "13%!");
  bar.bar_type = 3;
  bar.value = 5;
  bar.max = 0;
  EXPECT_EQ(hud_bar_text(bar), "5%!");
  bar.type_params[2] = 1;
  // With this parameter set the maximum is printed after the value. It is shown as stored, so a
  // maximum of 0 gives "5/0".
  EXPECT_EQ(hud_bar_text(bar), "5/0%!");
  bar.bar_type = 0;
  bar.elements[METER].width = 10;
  bar.elements[METER].indent[0] = 20;
  // The width 10 is smaller than the indent 20, and the meter then takes the indent as its width
  // instead of shrinking below it.
  EXPECT_EQ(meter_with_value(bar).width, 20);
  bar.bar_type = 2;
  bar.fraction = 0.5;
  // For type 2 the fraction goes into the alpha instead of the width: 0.5 * 255 = 127.5, not
  // rounded.
  EXPECT_EQ(meter_with_value(bar).alpha, 127.5);
  bar.name = "N";
  bar.owner = "o.esp";
  bar.id = 3;
  bar.x = NaN;
  EXPECT_EQ(hud_bar_debug_line(bar), std::vector<std::string>{"HUD bar N of o.esp: type 2, at NaN 0, shown false, "
                                                              "value 5 of 0 (0.5), tile HUDMainMenu/TMRHudBar3"});
}

// Indexes below zero and NaN fall back to the first plugin, 1.9 is cut to 1, and an index past the
// end gives no name. Owners are matched without regard to case, so "mod.esp" finds "Mod.ESP" at
// index 1, and an unknown owner gets -1.
TEST(HudBarUtilities, PluginNames) {
  const std::vector<std::string> plugins{"FalloutNV.esm", "Mod.ESP"};
  EXPECT_EQ(plugin_name_at(plugins, -1), "falloutnv.esm");
  EXPECT_EQ(plugin_name_at(plugins, 1.9), "mod.esp");
  EXPECT_EQ(plugin_name_at(plugins, NaN), "falloutnv.esm");
  EXPECT_EQ(plugin_name_at(plugins, 2), std::nullopt);
  std::vector<HudBar> bars(2);
  bars[0].owner = "mod.esp";
  bars[1].owner = "none.esp";
  EXPECT_EQ(bar_owner_indexes(bars, plugins), (std::vector{ScriptValue::num(1), ScriptValue::num(-1)}));
}

TEST_F(Bars, DebugLinesGoToTheLog) {
  answer("hudbarcreate", {s("B"), n(1.5), n(2), n(4)});
  // Opened after the bar is created, so events from the creation cannot enter the count below.
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(answer("hudbargetdebuginfo", {s("B")}), "0");
  EXPECT_EQ(answer("hudbargetdebuginfoall"), "0");
  const auto events = sink.events("telmoor::ui", log::Level::info);
  // With a single bar, each of the two commands logs one line.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, "HUD bar B of a.esp: type 4, at 1.5 2, shown false, value 0 of 100 (0), tile "
                               "HUDMainMenu/TMRHudBar1");
  EXPECT_TRUE(g.game.console_output.empty());
}

// The rows share queue 1 of a.esp, so their order matters. Given only a value, cuiqueuefloat
// toggles it; a fourth argument makes it add (1) or remove (0), and a third of 1 refuses a value
// that is already queued. Cycling with 0 moves the last value to the front, (1, 2, 3) to (3, 1,
// 2), and NaN cycles the other way.
TEST_F(Bars, QueuesPerModAndNumber) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* want;
  };
  const Case cases[] = {
      {"cuigetqueuesize", {n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(5)}, "0"},  // no queue yet: nothing
      {"cuigetqueuesize", {n(1)}, "0"},
      {"cuicreatequeue", {n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(5)}, "0"},
      {"cuigetqueuesize", {n(1)}, "1"},
      {"cuiqueuefloat", {n(1), n(5)}, "0"},  // toggled off again
      {"cuigetqueuesize", {n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(1), n(0), n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(2), n(1), n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(2), n(1), n(1)}, "0"},  // unique and present
      {"cuiqueuefloat", {n(1), n(3), n(0), n(1)}, "0"},
      {"cuiqueuefloat", {n(1), n(9), n(0), n(0)}, "0"},  // absent: nothing
      {"cuiqueuecycle", {n(1), n(0)}, "0"},              // (3, 1, 2)
      {"cuigetqueue", {n(1), n(0)}, "3"},
      {"cuigetqueue", {n(1), n(1.9)}, "1"},
      {"cuigetqueue", {n(1), n(-0.5)}, "-1"},
      {"cuigetqueue", {n(1), n(3)}, "-1"},
      {"cuiqueuecycle", {n(1), n(NaN)}, "0"},  // back to (1, 2, 3)
      {"cuigetqueue", {n(1)}, "1"},
      {"cuiqueuefloat", {n(1), n(2), n(0), n(0)}, "0"},
      {"cuigetqueue", {n(1), n(1)}, "3"},
      {"cuinosuch", {n(1)}, "<not a value>"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.name, c.args), c.want) << c.name;
  mod("b.esp");
  // The same number under another mod names a different queue, which does not exist yet and so
  // counts as empty.
  EXPECT_EQ(answer("cuigetqueuesize", {n(1)}), "0");
}

// A queue keeps growing by a value a call, and each change looks through
// it: inside a run the change pays for the queue's length, and one the run
// cannot pay for does nothing.
TEST_F(Bars, QueueChangesPayForTheQueuesLengthInARun) {
  answer("cuicreatequeue", {n(1)});
  // Filled at nest depth 0, that is outside a run, so these 6400 calls are not charged.
  for (int i = 0; i < 6400; ++i) answer("cuiqueuefloat", {n(1), n(i), n(0), n(1)});
  g.game.config.step_limit = 150;
  g.game.nest_depth = 1;
  g.game.run_steps = 0;
  EXPECT_EQ(answer("cuiqueuefloat", {n(1), n(-1)}), "0");
  EXPECT_EQ(g.game.run_steps, 100u);  // 6400 values at 64 a step
  EXPECT_EQ(answer("cuiqueuecycle", {n(1), n(0)}), "0");
  // Only 50 steps are left and the cycle would cost at least 100, so nothing is moved and the
  // counter is set to the limit.
  EXPECT_EQ(g.game.run_steps, 150u);  // refused: the run ends at its next step
  // Shows that the refused cycle changed nothing: had it run, the last value, -1, would now stand
  // at index 0.
  EXPECT_EQ(answer("cuigetqueue", {n(1), n(0)}), "0");
  EXPECT_EQ(answer("cuigetqueuesize", {n(1)}), "6401");
  g.game.nest_depth = 0;
}

// Registrations of the UI cache are never dropped: inside a run, the
// commands that walk a mod's registrations pay for them, and a walk the run
// cannot pay for does nothing; one number is looked up at no cost.
TEST_F(Bars, CacheWalksPayForTheRegistrationsInARun) {
  const ui::TileId hud = *ui::find_menu(ui, "HUDMainMenu");
  // Starts at 1 so that the final 5 can only come from the range write further down.
  ui::set_trait(ui, hud, "alpha", 1.0);
  for (int i = 0; i < 6400; ++i) answer("cacheui", {n(i), s("HUDMainMenu")});
  g.game.config.step_limit = 250;
  g.game.nest_depth = 1;
  g.game.run_steps = 0;
  // Drops what the setup may have printed, since the checks below compare and count the whole
  // console output.
  g.game.console_output.clear();
  EXPECT_EQ(answer("cacheuidump", {n(5)}), "0");
  EXPECT_EQ(g.game.console_output, std::vector<std::string>{"CacheUI [5] HUDMainMenu"});
  EXPECT_EQ(g.game.run_steps, 0u);
  EXPECT_EQ(answer("cacheuirange", {n(0), n(6399), s("alpha"), n(5)}), "6400");
  EXPECT_EQ(g.game.run_steps, 100u);  // 6400 registrations at 64 a step
  EXPECT_EQ(answer("cacheuidump", {n(-1)}), "0");
  // One line from the dump of number 5 and 6400 from the dump with -1, which covers every
  // registration.
  EXPECT_EQ(g.game.console_output.size(), 6401u);
  EXPECT_EQ(g.game.run_steps, 200u);
  // A third walk would bring the run to 300 steps, past its limit of 250. It is refused, so the
  // answer is 0 and alpha keeps the 5 from the range write.
  EXPECT_EQ(answer("cacheuirangemod", {s("alpha"), n(0), n(6399), n(1)}), "0");
  EXPECT_EQ(g.game.run_steps, 250u);
  EXPECT_EQ(trait("HUDMainMenu/alpha"), "5");
  g.game.nest_depth = 0;
}

// A command that brings the HUD up to date clears pending_hud, so an empty value after the call
// shows that the pending input was applied. For the commands that take a path its first part
// decides, ignoring case and leading blanks or slashes.
TEST_F(Bars, WhichNamesBringTheHudUpToDate) {
  ui.roots.push_back(ui::add_tile(ui, "menu", "StatsMenu", std::nullopt));
  ui::add_tile(ui, "text", "t", *ui::find_tile(ui, "HUDMainMenu"));
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    bool applies;
  };
  const Case cases[] = {
      {"getuielementtype", {s("StatsMenu")}, false},
      {"getuielementtype", {s("hudmainmenu/t")}, true},
      {"dumptileinfo", {n(1), s("HUDMainMenu")}, true},
      {"setuifloatgradual", {n(3)}, false},
      {"getuivaluetype", {s(" / HUDMainMenu/t/x")}, true},
      {"getstringuidimensions", {s("HUDMainMenu")}, false},
      {"hudbarexists", {s("none")}, true},
      {"cacheuinosuch", {}, true},  // applied, then not the module's
      {"cuigetqueuesize", {n(1)}, false},
  };
  for (const Case& c : cases) {
    // Set again for every row, because a row that applies the update leaves it empty.
    menu_ui(g.game).pending_hud = PendingHud{};
    answer(c.name, c.args);
    EXPECT_EQ(!menu_ui(g.game).pending_hud.has_value(), c.applies) << c.name;
  }
  // With no path the active tile decides.
  menu_ui(g.game).input.active_tile = *ui::find_tile(ui, "HUDMainMenu/t");
  menu_ui(g.game).pending_hud = PendingHud{};
  EXPECT_EQ(answer("getuielementtype"), "3");
  EXPECT_FALSE(menu_ui(g.game).pending_hud);
}

}  // namespace
}  // namespace ziz::game
