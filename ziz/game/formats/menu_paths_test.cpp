/*
 * Checks normalise_menu_click_path against a table of spellings, with and without '#', printing
 * the input path when a case fails.
 */
#include "ziz/game/formats/menu_paths.hpp"

#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(MenuClickPath, WaysOfWritingATileGiveOneForm) {
  struct Case {
    std::string_view path, want;
  };
  // Only the first '#' splits, the text after it keeps its case, and white space beyond ASCII is
  // trimmed while non-ASCII letters stay as they are.
  for (const Case& c : {Case{"HUDMainMenu\\ Sub / Item", "hudmainmenu/sub/item"},
                        Case{" / \\  /", ""},
                        Case{"", ""},
                        Case{"MenuName #Tile", "menuname#Tile"},
                        Case{"Menu\\Tile#2", "menu\\tile#2"},
                        Case{" A/B # x#Y ", "a/b#x#Y"},
                        Case{"a//b", "a/b"},
                        Case{"\u00c4Menu/\u00c9T", "\u00c4menu/\u00c9t"},
                        Case{"\u3000Menu\u00a0/Tile", "menu/tile"}})
    EXPECT_EQ(normalise_menu_click_path(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace ziz::game
