/*
 * Checks the tile tree without running trait programs: how ids are issued and reused, how traits
 * and names are found, and which change records a tree keeps. The tests build a fresh Ui, alter it
 * through add_tile, set_trait, remove_trait or unload_tile, and read it back through
 * tile_or_empty. The base roots take slots 0 to 2, so the first tile a test adds gets slot 3.
 */
#include "ziz/ui/tree.hpp"

#include <gtest/gtest.h>

#include "ziz/ui/ops.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

TEST(UiTree, NewTreeHasTheThreeBaseRoots) {
  Ui a;
  Ui b;
  // Holds because a and b are built back to back. A non-zero tree id also keeps the all-zero
  // TileId from matching root 0.
  EXPECT_EQ(b.tree_id, a.tree_id + 1);
  EXPECT_NE(a.tree_id, 0u);
  ASSERT_EQ(a.tiles.size(), 3u);
  const char* names[] = {"screen()", "strings()", "globals()"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const TileId id = a.roots[i];
    EXPECT_EQ(id, (TileId{a.tree_id, i, 0}));
    const Tile& t = tile_or_empty(a, id);
    EXPECT_EQ(t.tag, "rect");
    EXPECT_EQ(t.name, names[i]);
    EXPECT_EQ(t.menu, id);
    EXPECT_EQ(t.names_version, 1u);
  }
  EXPECT_EQ(a.screen_tile, a.roots[0]);
  EXPECT_EQ(a.strings_tile, a.roots[1]);
  EXPECT_EQ(a.globals_tile, a.roots[2]);
  // Construction already counts as change, so the first update_tiles has three menus and three
  // names to work through.
  EXPECT_EQ(a.menu_list_version, 3u);
  EXPECT_EQ(a.structure_changed_menus.size(), 3u);
  EXPECT_EQ(a.menu_name_changes.size(), 3u);
  EXPECT_EQ(a.menu_name_versions.at(name_hash("SCREEN()")), 1u);
  EXPECT_TRUE(a.dirty);
}

TEST(UiTree, IdsThatAreNotLiveReadAsTheEmptyTile) {
  Ui ui;
  Ui other;
  const TileId child = add_tile(ui, "Text", "label", ui.screen_tile);
  set_trait(ui, child, "x", 1.0);
  const TileId gone = add_tile(ui, "rect", "gone", ui.screen_tile);
  unload_tile(ui, gone);
  // child is live and has trait x, so the first case differs from a readable id in its tree number
  // alone.
  const TileId cases[] = {
      {other.tree_id, child.slot, child.generation},  // another tree
      gone,                                           // unloaded slot
      {ui.tree_id, 99, 0},                            // beyond the slot list
      {},                                             // the all-zero id
  };
  for (const TileId& id : cases) {
    const Tile& t = tile_or_empty(ui, id);
    EXPECT_FALSE(t.loaded);
    EXPECT_TRUE(t.name.empty());
    EXPECT_TRUE(t.traits.empty());
    EXPECT_TRUE(t.children.empty());
    EXPECT_FALSE(t.parent);
    EXPECT_FALSE(find_trait(t, "x"));
  }
  EXPECT_EQ(tile_or_empty(ui, child).tag, "text");  // the tag is lower-cased
}

TEST(UiTree, FreedSlotsAreReusedSmallestFirstWithTheirNextGeneration) {
  Ui ui;
  const TileId a = add_tile(ui, "rect", "a", ui.screen_tile);
  const TileId b = add_tile(ui, "rect", "b", ui.screen_tile);
  unload_tile(ui, b);
  // Freeing slot 4 before slot 3 rules out reuse in the order of freeing: c must still get slot 3.
  unload_tile(ui, a);
  const TileId c = add_tile(ui, "rect", "c", ui.screen_tile);
  EXPECT_EQ(c.slot, a.slot);
  EXPECT_EQ(c.generation, a.generation + 1);
  EXPECT_FALSE(tile_is_loaded(ui, a));
  EXPECT_EQ(tile_or_empty(ui, a).name, "");
  const TileId d = add_tile(ui, "rect", "d", ui.screen_tile);
  EXPECT_EQ(d.slot, b.slot);
  // Both freed slots are taken again by now, so the list grows: 3 roots plus a and b make the next
  // index 5.
  const TileId e = add_tile(ui, "rect", "e", ui.screen_tile);
  EXPECT_EQ(e.slot, 5u);
  EXPECT_EQ(e.generation, 0u);
}

TEST(UiTree, TraitLookupAgreesWithAndWithoutTheHashTable) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  auto check_all = [&](int n) {
    const Tile& tile = tile_or_empty(ui, t);
    for (int i = 0; i < n; ++i) {
      auto found = find_trait(tile, "TRAIT" + std::to_string(i));
      ASSERT_TRUE(found) << i;
      EXPECT_EQ(tile.traits[*found].name, "trait" + std::to_string(i));
    }
    EXPECT_FALSE(find_trait(tile, "missing"));
  };
  // Eleven traits are searched without a table; the twelfth builds one of 32 entries, and by the
  // seventeenth it has grown to 64.
  for (int i = 0; i < 11; ++i) set_trait(ui, t, "trait" + std::to_string(i), double(i));
  EXPECT_TRUE(tile_or_empty(ui, t).trait_table.empty());
  check_all(11);
  set_trait(ui, t, "trait11", 11.0);
  EXPECT_EQ(tile_or_empty(ui, t).trait_table.size(), 32u);
  check_all(12);
  for (int i = 12; i < 17; ++i) set_trait(ui, t, "trait" + std::to_string(i), double(i));
  EXPECT_EQ(tile_or_empty(ui, t).trait_table.size(), 64u);
  check_all(17);
  for (int i = 16; i >= 11; --i) ASSERT_TRUE(remove_trait(ui, t, "trait" + std::to_string(i)));
  EXPECT_TRUE(tile_or_empty(ui, t).trait_table.empty());
  check_all(11);
}

TEST(UiTree, NamesMatchWithoutAsciiCaseOnly) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  set_trait(ui, t, "Width", 1.0);
  set_trait(ui, t, "WIDTH", 2.0);
  set_trait(ui, t, "\xC3\xA9t\xC3\xA9", 3.0);  // é lower case
  set_trait(ui, t, "\xC3\x89t\xC3\x89", 4.0);  // É upper case
  const Tile& tile = tile_or_empty(ui, t);
  // Width and WIDTH share one entry, where the second write wins. The accented names differ in
  // non-ASCII bytes and stay apart, giving 1 + 2 entries.
  ASSERT_EQ(tile.traits.size(), 3u);
  EXPECT_EQ(std::get<double>(tile.traits[0].value), 2.0);
  EXPECT_EQ(name_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(name_hash("AbC"), name_hash("abc"));
}

TEST(UiTree, MenuNameIndexTakesTheFirstTileInPreOrder) {
  Ui ui;
  const TileId menu = add_tile(ui, "menu", "M", std::nullopt);
  ui.roots.push_back(menu);
  const TileId a = add_tile(ui, "rect", "a", menu);
  const TileId deep = add_tile(ui, "rect", "Dup", a);
  // A direct child of the menu, yet it follows a's subtree in pre-order, so the deeper tile keeps
  // the name.
  add_tile(ui, "rect", "dup", menu);
  const NameIndex& index = build_menu_name_index(ui, menu);
  EXPECT_EQ(index.at("dup"), deep);
  EXPECT_FALSE(index.contains("m"));  // the menu itself is not entered
  // A name change below the menu drops the built index.
  add_tile(ui, "rect", "new", a);
  EXPECT_FALSE(ui.menu_name_index.at(menu).has_value());
}

}  // namespace
}  // namespace ziz::ui
