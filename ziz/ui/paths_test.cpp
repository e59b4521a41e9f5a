#include "ziz/ui/paths.hpp"

#include <gtest/gtest.h>

#include "ziz/ui/ops.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

// screen()/list with children A, B, A; each A holds a trait "v" (1 and 3),
// only the second A has a child "deep" with trait "w".
struct ListFixture : ::testing::Test {
  Ui ui;
  TileId list, a1, b, a2, deep;
  void SetUp() override {
    list = add_tile(ui, "rect", "list", ui.screen_tile);
    a1 = add_tile(ui, "rect", "A", list);
    b = add_tile(ui, "rect", "B", list);
    a2 = add_tile(ui, "rect", "A", list);
    deep = add_tile(ui, "rect", "deep", a2);
    set_trait(ui, a1, "v", 1.0);
    set_trait(ui, b, "v", 2.0);
    set_trait(ui, a2, "v", 3.0);
    set_trait(ui, deep, "w", 4.0);
  }
  std::optional<TileId> tile_of(std::string_view path, bool from_first) {
    auto r = resolve_trait_path(ui, path, from_first);
    return r ? std::optional(r->first) : std::nullopt;
  }
};

TEST_F(ListFixture, PathTextIsSplitLeniently) {
  EXPECT_EQ(find_tile(ui, "/ SCREEN() \\\\list// b /"), b);
  EXPECT_EQ(find_tile(ui, "screen()"), ui.screen_tile);
  EXPECT_FALSE(resolve_trait_path(ui, "screen()", false));  // one part names no trait
  EXPECT_FALSE(find_tile(ui, "*/list"));                    // the wildcard matches no root
  EXPECT_FALSE(find_tile(ui, "screen():0/list"));           // an index is part of a root name
  EXPECT_FALSE(find_tile(ui, ""));
}

TEST_F(ListFixture, PlainPartsBacktrackIndexedPartsDoNot) {
  EXPECT_EQ(find_tile(ui, "screen()/list/A/deep"), deep);  // tries the first A, then the second
  EXPECT_EQ(find_tile(ui, "screen()/list/A:1/deep"), std::nullopt);  // A:1 is the first A, no retry
  const std::pair<std::string, bool> queries[] = {
      {"screen()/list/A:0/v", false}, {"screen()/list/A:0/v", true},
      {"screen()/list/A:1/v", false}, {"screen()/list/A:1/v", true},
      {"screen()/list/A:2/v", true},  {"screen()/list/*:1/v", false},
      {"screen()/list/A:+1/v", false},
  };
  const std::optional<TileId> want[] = {a2, a2, a1, a2, std::nullopt, b, a1};
  for (std::size_t i = 0; i < std::size(queries); ++i)
    EXPECT_EQ(tile_of(queries[i].first, queries[i].second), want[i]) << queries[i].first;
  // What follows the colon must be digits: otherwise the colon is part of the name.
  for (const char* name : {"A:", "A:-1", "A:x"}) {
    const TileId t = add_tile(ui, "rect", name, list);
    EXPECT_EQ(find_tile(ui, std::string("screen()/list/") + name), t) << name;
  }
}

TEST_F(ListFixture, CachedMissesStayUntilTheShapeChanges) {
  const std::string path = "screen()/list/B/late";
  EXPECT_FALSE(resolve_trait_path_cached(ui, path, false));
  EXPECT_EQ(ui.path_cache.count(path), 1u);
  EXPECT_TRUE(ui.path_cache_from_first.empty());
  EXPECT_FALSE(resolve_trait_path_cached(ui, "SCREEN()/list/B/late", false));
  EXPECT_EQ(ui.path_cache.size(), 2u);  // letter case makes another entry
  EXPECT_FALSE(set_trait_at_path(ui, path, false, 1.0));
  set_trait(ui, b, "late", 5.0);  // adding the trait empties the caches
  EXPECT_TRUE(ui.path_cache.empty());
  EXPECT_EQ(trait_number_at_path(ui, path), 5.0);
}

TEST_F(ListFixture, CacheStopsStoringWhenFull) {
  for (std::size_t i = 0; i < PATH_CACHE_LIMIT + 10; ++i)
    resolve_trait_path_cached(ui, "screen()/list/x" + std::to_string(i), true);
  EXPECT_EQ(ui.path_cache_from_first.size(), PATH_CACHE_LIMIT);
  EXPECT_TRUE(resolve_trait_path_cached(ui, "screen()/list/B/v", true));
}

TEST_F(ListFixture, TilePathsAndRelativeLookups) {
  EXPECT_EQ(tile_path(ui, deep), "screen()/list/A/deep");
  EXPECT_EQ(tile_path(ui, *ui.screen_tile), "screen()");
  EXPECT_EQ(tile_path(ui, TileId{}), "");
  EXPECT_EQ(find_tile_from(ui, list, ""), list);
  EXPECT_EQ(find_trait_from(ui, list, "A/deep/W"), (TraitRef{deep, 0}));
  EXPECT_FALSE(find_trait_from(ui, list, ""));
  EXPECT_TRUE(path_exists(ui, "screen()/list/B"));
  EXPECT_TRUE(path_exists(ui, "screen()/list/B/v"));
  EXPECT_FALSE(path_exists(ui, "screen()/list/B/nope"));
  EXPECT_EQ(find_named_among(ui, tile_or_empty(ui, list).children, a1, "a"), a2);
}

TEST(UiPaths, FindMenuWantsTheMenuTag) {
  Ui ui;
  const TileId rect = add_tile(ui, "rect", "HUDMainMenu", std::nullopt);
  ui.roots.push_back(rect);
  const TileId menu = add_tile(ui, "MENU", "HUDMainMenu", std::nullopt);
  ui.roots.push_back(menu);
  EXPECT_EQ(find_root(ui, "hudmainmenu"), rect);
  EXPECT_EQ(find_menu(ui, "hudmainmenu"), menu);
  unload_tile(ui, menu);
  EXPECT_FALSE(find_menu(ui, "hudmainmenu"));
}

}  // namespace
}  // namespace ziz::ui
