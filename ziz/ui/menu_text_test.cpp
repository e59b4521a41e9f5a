/*
 * Checks the shared menu-text rules in two groups. The first runs tables of inputs through the
 * pure string functions: decoding, include paths, tile path parts, child indexes and entity names.
 * The second builds small tile trees with add_tile and set_trait, then looks for click targets,
 * ids and traits in them. The tree tests change one tree step by step, so each expectation depends
 * on the traits set and the tiles unloaded before it.
 */
#include "ziz/ui/menu_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ziz/ui/ops.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The input is judged as a whole once the mark is gone. In the third case the bytes left are E9 74
// E9, which is not valid UTF-8, so both E9 bytes are read as windows-1252 and come out as C3 A9.
TEST(MenuText, Decoding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
      {"\x93", "\xE2\x80\x9C"},                        // left double quotation mark
      {"\xEF\xBB\xBF\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // mark dropped, rest windows-1252
      {"\xEF\xBB", "\xC3\xAF\xC2\xBB"},                // half a mark is text
      {"\x81", "\xC2\x81"},                            // unassigned byte as its control
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_menu_text(c.bytes), c.text);
  }
}

// The walk starts inside menus\prefabs and each ".." removes one part. With "../../../x.xml" the
// first removes prefabs, the second removes menus, and the third has nothing left to remove, so it
// stays in the result. Letter case is kept, and an empty src gives the starting folder itself.
TEST(MenuText, IncludePath) {
  struct Case {
    std::string src;
    std::string path;
  };
  const std::vector<Case> cases = {
      {" sub/item.xml\t", "menus\\prefabs\\sub\\item.xml"},
      {"./a.xml", "menus\\prefabs\\a.xml"},
      {"a//b\\\\c.xml", "menus\\prefabs\\a\\b\\c.xml"},
      {"../x.xml", "menus\\x.xml"},
      {"../../x.xml", "x.xml"},
      {"../../../x.xml", "..\\x.xml"},
      {"../../../../x.xml", "..\\..\\x.xml"},
      {"a/../../b/./C.XML", "menus\\b\\C.XML"},
      {"", "menus\\prefabs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(include_path(c.src), c.path);
  }
}

// The returned views point into the characters of path, not into the local parts, so they outlast
// this function but not the caller's text.
std::vector<std::string_view> parts_of(std::string_view path) {
  const TilePathParts parts = split_tile_path(path);
  return {parts.begin(), parts.end()};
}

TEST(MenuText, SplitTilePath) {
  EXPECT_THAT(parts_of(" HUDMainMenu / a//b\\ c \\"),
              ElementsAre("HUDMainMenu", "a", "b", "c"));
  EXPECT_THAT(parts_of(""), IsEmpty());
  // Parts that are blank after trimming are dropped, and a no-break space counts as blank.
  EXPECT_THAT(parts_of(" / \\\u00a0/"), IsEmpty());

  // Twenty parts are more than the 16 held inline, so this path takes the vector branch of
  // TilePathParts. The text is finished before the split because the parts are views into it.
  std::string long_path;
  for (int i = 0; i < 20; ++i) long_path += "p" + std::to_string(i) + "/";
  const TilePathParts parts = split_tile_path(long_path);
  ASSERT_EQ(parts.size(), 20u);
  // The conversion to a span works only while data() and size() describe one contiguous run.
  // Reading p0 through it shows that the early parts moved to the vector too, and p15 and p16 sit
  // on either side of the inline limit.
  const std::span<const std::string_view> all = parts;
  EXPECT_EQ(all[0], "p0");
  EXPECT_EQ(parts[15], "p15");
  EXPECT_EQ(parts[16], "p16");
  EXPECT_EQ(parts[19], "p19");
}

// The last colon makes the cut, so "a:b:3" is child 3 of "a:b". What follows must be a whole
// number that fits 64 bits, with an optional plus sign and blanks around it. If it is not, the
// complete part is the name and there is no index: 18446744073709551615 still fits, one more does
// not. Blanks around the name are kept.
TEST(MenuText, SplitChildIndex) {
  struct Case {
    std::string part;
    std::string name;
    std::optional<std::uint64_t> index;
  };
  const std::vector<Case> cases = {
      {"item:2", "item", 2},
      {"a:b:3", "a:b", 3},
      {"item:", "item:", std::nullopt},
      {"item:-1", "item:-1", std::nullopt},
      {"item:+", "item:+", std::nullopt},
      {"item: +7 ", "item", 7},
      {" item :4", " item ", 4},
      {"item:1x", "item:1x", std::nullopt},
      {"item:18446744073709551615", "item", 18446744073709551615ull},
      {"item:18446744073709551616", "item:18446744073709551616", std::nullopt},
      {"item", "item", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const ChildIndex got = split_child_index(c.part);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.index, c.index);
  }
}

// Menu names match in either case, while the other names must be given in lower case: "hudmain" is
// 1 but "HUDMAIN" is nothing.
TEST(MenuText, BuiltinEntities) {
  struct Case {
    std::string name;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"HUDMainMenu", 1004}, {"hudmainmenu", 1004}, {"messagemenu", 1001}, {"TraitMenu", 1084},
      {"hudmain", 1},        {"HUDMAIN", std::nullopt}, {"hudalt", 2},     {"true", 1},
      {"false", 0},          {"xbox", 0},           {"xenon", 0},          {"console", 0},
      {"True", std::nullopt}, {"hud", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_builtin_entity(c.name), c.value);
  }
  // Runs the whole table through the lookup, so two entries with the same name and different codes
  // could not both pass.
  for (const auto& m : MENU_CODES) EXPECT_EQ(is_builtin_entity(m.name), m.code) << m.name;
}

// Blanks around the reference are trimmed and one closing semicolon may be left out, but the
// ampersand is required. A hyphen, an inner space, a second semicolon or an empty name makes the
// text no reference at all.
TEST(MenuText, ParseEntityName) {
  struct Case {
    std::string text;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {"  &HUDMain_2; ", "hudmain_2"},
      {"&abc", "abc"},
      {"&a-b;", std::nullopt},
      {"&;", std::nullopt},
      {"&", std::nullopt},
      {"abc;", std::nullopt},
      {"&a;;", std::nullopt},
      {"&a b;", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_entity_name(c.text), c.name);
  }
}

}  // namespace
}  // namespace ziz::ui

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

// StatsMenu > hotrect h > rect r > text t, and a plain rect beside h.
struct ClickTree {
  // Members are initialised in the order they are declared, so ui must come first and each parent
  // must stand above its children.
  Ui ui;
  TileId menu = add_tile(ui, "menu", "StatsMenu", std::nullopt);
  TileId h = add_tile(ui, "HotRect", "h", menu);
  TileId r = add_tile(ui, "rect", "r", h);
  TileId t = add_tile(ui, "text", "t", r);
  TileId plain = add_tile(ui, "rect", "plain", menu);
  TileId inside_plain = add_tile(ui, "text", "p", plain);
};

TEST(MenuTiles, NearestTarget) {
  ClickTree f;
  EXPECT_EQ(nearest_target(f.ui, f.t), std::nullopt);
  // The text "1" counts as true just as the number does. The search from t then climbs past r,
  // which has no target yet, to h.
  set_trait(f.ui, f.h, "target", TraitValue(std::string("1")));
  EXPECT_EQ(nearest_target(f.ui, f.t), f.h);
  // Only hotrect ancestors receive clicks for their children.
  set_trait(f.ui, f.r, "Target", TraitValue(1.0));
  // r is now a true target but a plain rect, so the climb from t passes over it. Asked about
  // itself, r answers with itself, because a tile's own target counts whatever its type.
  EXPECT_EQ(nearest_target(f.ui, f.t), f.h);
  EXPECT_EQ(nearest_target(f.ui, f.r), f.r);
  // The built-in entity "true" is worth 1, so t now takes its own clicks and no climb is needed.
  set_trait(f.ui, f.t, "target", TraitValue(Entity{"true"}));
  EXPECT_EQ(nearest_target(f.ui, f.t), f.t);
  set_trait(f.ui, f.plain, "target", TraitValue(1.0));
  EXPECT_EQ(nearest_target(f.ui, f.inside_plain), std::nullopt);
  // After the unload the id held in f.t is stale, so the answer is none even though its hotrect
  // ancestor h is still loaded.
  unload_tile(f.ui, f.t);
  EXPECT_EQ(nearest_target(f.ui, f.t), std::nullopt);
}

TEST(MenuTiles, FindById) {
  Ui ui;
  const TileId menu = add_tile(ui, "menu", "StatsMenu", std::nullopt);
  ui.roots.push_back(menu);
  const TileId r1 = add_tile(ui, "rect", "r1", menu);
  const TileId r1a = add_tile(ui, "rect", "r1a", r1);
  const TileId r1b = add_tile(ui, "rect", "r1b", r1);
  const TileId r2 = add_tile(ui, "rect", "r2", menu);
  const TileId alt = add_tile(ui, "rect", "alt", menu);
  // The menu gets the id that is searched for, to show that the start is left out. r1b and r2 both
  // read as 12, and r1b wins because everything below r1 comes before r2 in document order.
  set_trait(ui, menu, "id", TraitValue(12.0));
  set_trait(ui, r1a, "id", TraitValue(std::string("x")));
  set_trait(ui, r1b, "ID", TraitValue(std::string(" 12 ")));
  set_trait(ui, r2, "id", TraitValue(12.0));
  set_trait(ui, alt, "id", TraitValue(Entity{"hudalt"}));

  EXPECT_EQ(find_tile_by_id(ui, menu, 12), r1b);
  EXPECT_EQ(find_tile_by_id(ui, menu, 0), r1a);  // a text that does not read is 0
  // The trait holds an entity, not a number; "hudalt" is built in and worth 2.
  EXPECT_EQ(find_tile_by_id(ui, menu, 2), alt);
  EXPECT_EQ(find_tile_by_id(ui, r1b, 12), std::nullopt);  // the start never matches

  EXPECT_EQ(find_tile_by_reference(ui, "StatsMenu#12"), r1b);
  // The menu name ignores case, blanks around both halves are dropped, and the number may carry a
  // sign and a fraction.
  EXPECT_EQ(find_tile_by_reference(ui, " statsmenu # +12.0 "), r1b);
  // The number in a reference must parse. If it fell back to 0 as an id trait's text does,
  // "twelve" would find r1a.
  EXPECT_EQ(find_tile_by_reference(ui, "StatsMenu#twelve"), std::nullopt);
  EXPECT_EQ(find_tile_by_reference(ui, "MapMenu#12"), std::nullopt);
  EXPECT_EQ(find_tile_by_reference(ui, "StatsMenu/r2"), r2);

  // Unloading r1 takes r1a and r1b with it, so the next tile in document order with id 12 is r2.
  unload_tile(ui, r1);
  EXPECT_EQ(find_tile_by_reference(ui, "StatsMenu#12"), r2);
  unload_tile(ui, menu);
  EXPECT_EQ(find_tile_by_reference(ui, "StatsMenu#12"), std::nullopt);
}

TEST(MenuTiles, TraitByName) {
  Ui ui;
  const TileId menu = add_tile(ui, "menu", "m", std::nullopt);
  set_trait(ui, menu, "Visible", TraitValue(1.0));
  // The pointer leads into the tile's own trait list, so nothing may add or remove traits while it
  // is in use.
  const Trait* t = trait_by_name(tile_or_empty(ui, menu), "visible");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->value, TraitValue(1.0));
  EXPECT_EQ(trait_by_name(tile_or_empty(ui, menu), "x"), nullptr);
}

}  // namespace
}  // namespace ziz::ui
