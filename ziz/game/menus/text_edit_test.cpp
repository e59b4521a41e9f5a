// The text-input menu's tiles following a request.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/menu_host.hpp"
#include "ziz/game/menus/text_edit.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// `ui` refers into the game that `g` owns, so `g` has to be declared before it.
struct TextEdit : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  ui::Ui& ui = *g.game.ui;
  // The menu becomes a root before its XML goes in, because the injection names its target by the
  // menu's name and not by the tile id.
  ui::TileId add_menu(const char* name, const char* xml) {
    const ui::TileId m = ui::add_tile(ui, "menu", name, std::nullopt);
    ui.roots.push_back(m);
    testing::MenuHost host;
    EXPECT_TRUE(ui::inject_text(ui, host, name, xml));
    return m;
  }
  std::string trait(std::string_view path) {
    const ui::Trait* t = ui::trait_at_path(ui, path);
    return t ? ui::value_to_text(t->value) : "<none>";
  }
};

TEST_F(TextEdit, TheGlowlessLayoutFirstAndTheMainRectOtherwise) {
  const ui::TileId plain = add_menu("TextMenuText", "<rect name=\"x\"/>");
  // This root comes first in `ui.roots`; a lookup that took any "class" trait would answer with it
  // instead of the second menu.
  ui::set_trait(ui, plain, "class", std::string("TextEditMenu"));  // a text, no entity
  const ui::TileId menu =
      add_menu("TEM", "<rect name=\"NOGLOW_BRANCH\"><text name=\"TEM_TitleText\"><string>-</string></text>"
                      "<rect name=\"TEM_TextInputBox\"><text name=\"TEM_InputText\"><string>-</string></text></rect></rect>"
                      "<rect name=\"TEM_MainRect\"><text name=\"textedit_prompt\"><string>-</string></text></rect>");
  // The 7 is a marker: "user0" must still hold it after the refresh, while "user1" to "user3" must
  // change to the request's last three numbers, 2, 0 and -1.
  for (const char* t : {"class", "user0", "user1", "user2", "user3"}) ui::set_trait(ui, menu, t, 7.0);
  ui::set_trait(ui, menu, "class", ui::Entity{"texteditmenu"});
  EXPECT_EQ(text_edit_menu_root(ui), menu);
  const std::optional<TextEditRequest> request = TextEditRequest{"Name", "Bob", 0, 2, 0, -1};
  EXPECT_FALSE(refresh_text_edit_menu(g.game, request));  // the menu is not open
  g.game.menu = 1051;
  EXPECT_FALSE(refresh_text_edit_menu(g.game, std::nullopt));
  EXPECT_TRUE(refresh_text_edit_menu(g.game, request));
  EXPECT_EQ(trait("TEM/user0"), "7");
  EXPECT_EQ(trait("TEM/user1"), "2");
  EXPECT_EQ(trait("TEM/user2"), "0");
  EXPECT_EQ(trait("TEM/user3"), "-1");
  EXPECT_EQ(trait("TEM/NOGLOW_BRANCH/TEM_TitleText/string"), "Name");
  EXPECT_EQ(trait("TEM/TEM_MainRect/textedit_prompt/string"), "-");
  EXPECT_EQ(trait("TEM/NOGLOW_BRANCH/TEM_TextInputBox/TEM_InputText/string"), "Bob");
  EXPECT_TRUE(set_text_input_string(g.game, request, "Al"));
  EXPECT_EQ(trait("TEM/NOGLOW_BRANCH/TEM_TextInputBox/TEM_InputText/string"), "Al");
  // With the glowless branch gone, the same request must write its title to the prompt under
  // "TEM_MainRect", which stayed "-" as long as both layouts were there.
  ui::unload_tile(ui, *ui::find_tile(ui, "TEM/NOGLOW_BRANCH"));
  EXPECT_TRUE(refresh_text_edit_menu(g.game, request));
  EXPECT_EQ(trait("TEM/TEM_MainRect/textedit_prompt/string"), "Name");
  EXPECT_FALSE(set_text_input_string(g.game, request, "x"));  // no input tile in this layout
}

}  // namespace
}  // namespace ziz::game
