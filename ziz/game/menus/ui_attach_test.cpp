// XML components attached to the HUD main menu through table entry 86.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/menus/ui_attach.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

struct Attach : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  ui::TileId hud;
  Attach() {
    hud = ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt);
    ui.roots.push_back(hud);
  }
  std::string answer(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = 0x14) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{.self_ref = receiver}, name, false, 0, args);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    return v && v->as_num() ? ui::value_to_text(v->as_num()->value) : "<not a number>";
  }
  std::vector<std::string> children() {
    std::vector<std::string> out;
    for (ui::TileId c : ui::tile_or_empty(ui, hud).children) out.push_back(ui::tile_or_empty(ui, c).name);
    return out;
  }
};

TEST(SingleRect, OneRectElementOnly) {
  struct Case {
    const char* xml;
    bool want;
  };
  for (const Case& c : {Case{"<rect name=\"a\"/>", true}, Case{"<RECT/> text &x;", true}, Case{"<image/>", false},
                        Case{"<rect/><rect/>", false}, Case{"", false}})
    EXPECT_EQ(is_single_rect(c.xml), c.want) << c.xml;
}

TEST_F(Attach, AgainUnderTheSameKeyReplaces) {
  const std::string xml = R"(<rect name="box"><visible>1</visible><x><copy>5</copy></x></rect>)";
  EXPECT_EQ(answer("attachuicomponent", {s("k"), s(xml)}), "1");
  EXPECT_EQ(answer("attachuicomponent", {s("k"), s(xml)}), "1");
  EXPECT_EQ(children(), std::vector<std::string>{"box"});
  EXPECT_EQ(answer("attachuicomponent", {s("other"), s(xml)}), "1");
  EXPECT_EQ(children(), (std::vector<std::string>{"box", "box"}));
  const ui::TileId box = ui::tile_or_empty(ui, hud).children[0];
  EXPECT_EQ(ui::trait_number(ui, box, "visible"), 0);
  const ui::Tile& t = ui::tile_or_empty(ui, box);
  const auto x = ui::find_trait(t, "x");
  ASSERT_TRUE(x);
  EXPECT_FALSE(t.traits[*x].program);  // the program is replaced by its value
  EXPECT_EQ(answer("attachuicomponent", {s("k"), s("<image/>")}), "0");
  EXPECT_EQ(answer("attachuicomponent", {s("k"), s(xml)}, std::nullopt), "0");
  EXPECT_EQ(menu_ui(g.game).attached_components.size(), 2u);
}

// The new tile is told from the children the menu had before: one look at
// each, however many there are.
// Components that something else unloaded leave the registry at the next
// attach, so attaching under ever new keys keeps it as small as the HUD.
TEST_F(Attach, ComponentsUnloadedElsewhereLeaveTheRegistry) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(answer("attachuicomponent", {s("key" + std::to_string(i)), s("<rect name=\"t\"/>")}), "1");
    ui::unload_tile(ui, *ui::find_tile(ui, "HUDMainMenu/t"));
  }
  EXPECT_EQ(answer("attachuicomponent", {s("last"), s("<rect name=\"t\"/>")}), "1");
  ASSERT_EQ(menu_ui(g.game).attached_components.size(), 1u);
  EXPECT_EQ(menu_ui(g.game).attached_components[0].key, "last");
}

TEST_F(Attach, AMenuOfManyChildrenTakesAComponentAtOnce) {
  const std::string xml = R"(<rect name="box"/>)";
  const auto per_attach = [&](std::size_t children) {
    ui::unload_tile(ui, hud);
    hud = ui::add_tile(ui, "menu", "HUDMainMenu", std::nullopt);
    ui.roots.assign(1, hud);
    menu_ui(g.game).attached_components.clear();
    for (std::size_t i = 0; i < children; ++i) ui::add_tile(ui, "rect", "child", hud);
    return testing::cpu_time_per_call([&] { EXPECT_EQ(answer("attachuicomponent", {s("k"), s(xml)}), "1"); });
  };
  const auto small = per_attach(500);
  const auto large = per_attach(16000);
  EXPECT_EQ(ui::tile_or_empty(ui, hud).children.size(), 16001u);
  // 32 times the children: a look at each is about 32 times the work, a
  // search of the old children for each child 1,000 times.
  EXPECT_LT(large, small * 200) << "500 children: " << small.count() << " ns, 16,000: " << large.count() << " ns";
}

TEST_F(Attach, XmlFilesThroughTheInstalledHost) {
  EXPECT_EQ(answer("attachuixml", {s("k"), s("Data/Menus/My.xml")}), "0");  // no host
  auto host = std::make_unique<testing::MenuHost>();
  host->add_file("menus\\my.xml", "<rect name=\"mine\"/>");
  menu_ui(g.game).ui_host = std::move(host);
  EXPECT_EQ(answer("attachuixml", {s("k"), s("Data/Menus/My.xml")}), "1");
  EXPECT_EQ(children(), std::vector<std::string>{"mine"});
  EXPECT_EQ(answer("attachuixml", {s("k"), s("menus/none.xml")}), "0");
}

}  // namespace
}  // namespace ziz::game
