/*
 * Drives the tile-tree operations from ops.hpp on small trees built in place with add_tile under a
 * fresh Ui. Each test changes the tree, then reads the bookkeeping behind it directly: ticks,
 * changed and written stamps, the dirty queue, path caches, remembered writes and messages. Stamps
 * are copied into locals before the next call, because the checks compare positions on the tick
 * counter rather than values. Some tests plant reads, dependants or cache entries by hand, so that
 * an operation's repair work can be seen without running an update.
 */
#include "ziz/ui/ops.hpp"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/menu_host.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/update.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

// The trait must exist, because the optional index is dereferenced without a check. The result
// refers into the tile, so callers copy a stamp out of it before they write again.
const Trait& trait_of(const Ui& ui, TileId id, std::string_view name) {
  const Tile& t = tile_or_empty(ui, id);
  return t.traits.at(*find_trait(t, name));
}

TEST(TreeOps, UnloadRemovesTheSubtree) {
  Ui ui;
  const TileId box = add_tile(ui, "rect", "box", ui.screen_tile);
  const TileId a = add_tile(ui, "rect", "a", box);
  const TileId b = add_tile(ui, "rect", "b", a);
  const TileId keep = add_tile(ui, "rect", "keep", ui.screen_tile);
  // The write goes to the deepest tile, so an empty written_values later shows that the whole
  // subtree was forgotten and not just the tile named in the call.
  write_changed(ui, b, "x", 1.0);
  const std::uint64_t before = ui.tick;
  unload_tile(ui, box);
  // Unloading a child moves the tick by two, and the first of these steps is the stamp put on the
  // parent's child list. The root in a later test moves it by one, having no parent to stamp.
  EXPECT_EQ(ui.tick, before + 2);
  EXPECT_EQ(tile_or_empty(ui, *ui.screen_tile).children_stamp, before + 1);
  EXPECT_EQ(tile_or_empty(ui, *ui.screen_tile).children, std::vector<TileId>{keep});
  for (TileId id : {box, a, b}) EXPECT_FALSE(tile_is_loaded(ui, id));
  EXPECT_TRUE(ui.written_values.empty());
  // The new tile takes over the slot that box had. The old id therefore shares its slot with a
  // live tile, and the second unload must tell them apart by more than the slot.
  EXPECT_EQ(add_tile(ui, "rect", "n", keep).slot, box.slot);
  unload_tile(ui, box);  // stale: nothing happens
  EXPECT_TRUE(tile_is_loaded(ui, keep));
}

// Game code writes a value into every row of a long list; closing the list
// forgets those writes in one pass, not one search of the removed tiles each.
TEST(TreeOps, UnloadingAWrittenListTakesTimeInProportion) {
  auto unload_cost = [](std::size_t rows, bool written) {
    Ui ui;
    const TileId list = add_tile(ui, "rect", "list", ui.screen_tile);
    for (std::size_t i = 0; i < rows; ++i) {
      const TileId row = add_tile(ui, "rect", "row", list);
      if (written) write_changed(ui, row, "string", static_cast<double>(i));
    }
    // One written tile stays outside the list, so the size check of 1 fails both when the list's
    // writes are kept and when forgetting goes too far.
    const TileId other = add_tile(ui, "rect", "other", ui.screen_tile);
    write_changed(ui, other, "string", 1.0);
    const auto started = ziz::testing::process_cpu_time();
    unload_tile(ui, list);
    const auto cost = ziz::testing::process_cpu_time() - started;
    EXPECT_EQ(ui.written_values.size(), 1u);
    return cost;
  };
  // At this size a search of the removed tiles for each remembered write could need 30000 * 30000,
  // or 900 million, comparisons, which stands out clearly from a single pass.
  const std::size_t rows = 30000;
  const auto plain = unload_cost(rows, false);
  const auto written = unload_cost(rows, true);
  // The limit is relative to the same unload without writes, so it holds on slow and fast
  // machines; the added 50 ms keeps a very short plain run from making it too tight.
  EXPECT_LT(written, 10 * ziz::testing::at_least_a_tick(plain) + std::chrono::milliseconds(50));
}

TEST(TreeOps, UnloadingARootDropsItFromRoots) {
  Ui ui;
  const TileId menu = add_tile(ui, "menu", "M", std::nullopt);
  // add_tile without a parent does not list the tile as a root, so the test does that itself.
  ui.roots.push_back(menu);
  const TileId t = add_tile(ui, "rect", "t", menu);
  set_trait(ui, t, "v", 1.0);
  const std::uint64_t list_version = ui.menu_list_version;
  const std::uint64_t before = ui.tick;
  unload_tile(ui, menu);
  EXPECT_EQ(ui.tick, before + 1);
  EXPECT_EQ(ui.menu_list_version, list_version + 1);
  // The menu is named "M" and looked up by the hash of "m", so letter case does not split the
  // counter. It stands at two once the menu has come and gone.
  EXPECT_EQ(ui.menu_name_versions.at(name_hash("m")), 2u);
  // Three roots are left, the ones a fresh Ui already holds.
  EXPECT_EQ(ui.roots.size(), 3u);
  EXPECT_FALSE(resolve_trait_path(ui, "M/t/v", false));
}

TEST(TreeOps, ChildcountTraitFlag) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  // The flag must follow the trait whatever the letter case: it is set through "ChildCount",
  // cleared through "CHILDCOUNT", and a second removal reports that nothing was there.
  set_trait(ui, t, "ChildCount", 3.0);
  EXPECT_TRUE(tile_or_empty(ui, t).has_childcount);
  EXPECT_TRUE(remove_trait(ui, t, "CHILDCOUNT"));
  EXPECT_FALSE(tile_or_empty(ui, t).has_childcount);
  EXPECT_FALSE(remove_trait(ui, t, "childcount"));
}

TEST(TreeOps, RemovingATraitRenumbersReadsAndQueue) {
  Ui ui;
  const TileId src = add_tile(ui, "rect", "src", ui.screen_tile);
  const TileId reader = add_tile(ui, "rect", "reader", ui.screen_tile);
  for (int i = 0; i < 5; ++i) set_trait(ui, src, "t" + std::to_string(i), double(i));
  set_trait(ui, reader, "out", 0.0);
  Trait& out = ui.tiles[reader.slot].traits[0];
  // The reads are planted by hand to cover an index below the removed one, the removed one itself,
  // and two above it.
  out.reads = {{src, 1}, {src, 2}, {src, 3}, {src, 4}};
  out.written_at = 99;
  ui.dirty_queue = {{src.slot, 2}, {src.slot, 3}, {src.slot, 4}, {reader.slot, 0}};
  ASSERT_TRUE(remove_trait(ui, src, "T2"));
  const Trait& after = tile_or_empty(ui, reader).traits[0];
  // Removing index 2 drops the read of it, keeps 1, and moves 3 and 4 down to 2 and 3. Without the
  // shift the reader would depend on the wrong traits.
  EXPECT_EQ(after.reads, (std::vector<TraitRead>{{src, 1}, {src, 2}, {src, 3}}));
  EXPECT_EQ(after.written_at, 0u);
  // The queue gets the same shift: the entry for the removed trait goes, 3 and 4 become 2 and 3,
  // and the reader is queued once more because it lost an input. The queue accepts that duplicate.
  EXPECT_EQ(ui.dirty_queue,
            (std::vector<SlotTrait>{{src.slot, 2}, {src.slot, 3}, {reader.slot, 0}, {reader.slot, 0}}));
  EXPECT_EQ(tile_or_empty(ui, src).traits[2].name, "t3");
}

TEST(TreeOps, WriteChangedRemembersTheLastValue) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  // The stores column is the number of calls that reach the trait. NaN must count as equal to
  // itself here, or a repeated NaN would be stored on each call; text and an entity with the same
  // characters count as different.
  struct Case {
    const char* what;
    TraitValue first, second;
    const char* second_name;
    int stores;
  } cases[] = {
      {"same number", 2.0, 2.0, "v", 1},
      {"NaN twice", NAN, NAN, "v", 1},
      {"text then entity", std::string("a"), Entity{"a"}, "v", 2},
      {"other letter case of the name", 2.0, 2.0, "V", 2},
  };
  for (Case& c : cases) {
    // The cases share one tile and trait, so the remembered values are cleared to make the first
    // write of each case a real store.
    ui.written_values.clear();
    write_changed(ui, t, "v", c.first);
    const std::uint64_t first = trait_of(ui, t, "v").written_at;
    write_changed(ui, t, c.second_name, c.second);
    // A moved written_at is the evidence of a second store, since the value itself may be the
    // same. For "V" it moves although both spellings reach one trait, as the remembered value
    // belongs to the spelling used.
    const bool stored_again = trait_of(ui, t, "v").written_at != first;
    EXPECT_EQ(stored_again ? 2 : 1, c.stores) << c.what;
  }
  // Another writer's change is not undone while the same value keeps coming.
  ui.written_values.clear();
  write_changed(ui, t, "v", 7.0);
  set_trait(ui, t, "v", 8.0);
  // The comparison is with the remembered 7, not with the 8 now in the trait, so this call stores
  // nothing.
  write_changed(ui, t, "v", 7.0);
  EXPECT_EQ(std::get<double>(trait_of(ui, t, "v").value), 8.0);
}

TEST(TreeOps, UnchangedTextStampsButNotifiesNobody) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  set_trait_text(ui, t, "s", "hello");
  // Trait 7 does not exist on the tile; it is a marker whose arrival in the dirty queue shows that
  // dependants were told.
  ui.dependants[{t.slot, 0}] = {{t.slot, 7}};
  ui.dirty_queue.clear();
  const std::uint64_t changed = trait_of(ui, t, "s").changed_at;
  const std::uint64_t tick = ui.tick;
  ASSERT_TRUE(set_trait_text_at_path(ui, "screen()/t/s", "hello"));
  EXPECT_EQ(trait_of(ui, t, "s").changed_at, changed);
  // The two stamps part here: written_at moves with the repeated store while changed_at stays, and
  // the queue remains empty.
  EXPECT_EQ(trait_of(ui, t, "s").written_at, tick + 1);
  EXPECT_TRUE(ui.dirty_queue.empty());
  set_trait_text(ui, t, "s", "other");
  EXPECT_EQ(ui.dirty_queue, (std::vector<SlotTrait>{{t.slot, 7}}));
}

TEST(TreeOps, PathStoresAndReads) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  // Text is read as a number with its surrounding spaces ignored, so " 4 " plus 1.5 is stored as
  // 5.5.
  set_trait(ui, t, "n", std::string(" 4 "));
  EXPECT_TRUE(add_to_trait_at_path(ui, "screen()/t/n", 1.5));
  EXPECT_EQ(trait_number(ui, t, "n"), 5.5);
  EXPECT_FALSE(add_to_trait_at_path(ui, "screen()/t/none", 1));
  set_trait(ui, t, "word", std::string("abc"));
  // A trait that is present but not numeric reads as 0, while a missing one gives no number, so
  // callers can tell the two apart.
  EXPECT_EQ(trait_number(ui, t, "word"), 0.0);
  EXPECT_EQ(trait_number(ui, t, "missing"), std::nullopt);
  EXPECT_EQ(trait_text(ui, t, "n"), "5.5");
  EXPECT_EQ(trait_text(ui, TileId{}, "n"), "");
  // set_existing_trait refuses to create a trait, but it finds "n" under the name "N".
  EXPECT_FALSE(set_existing_trait(ui, t, "fresh", 1.0));
  EXPECT_TRUE(set_existing_trait(ui, t, "N", 1.0));
}

TEST(TreeOps, RegisteredTileForgetsUnloadedTiles) {
  Ui ui;
  const TileId t = add_tile(ui, "rect", "t", ui.screen_tile);
  TileRegistry registry{{{"mod:a", 1}, t}};
  EXPECT_EQ(registered_tile(registry, ui, "mod:a", 1), t);
  // Registry keys are compared exactly, unlike tile and trait names.
  EXPECT_FALSE(registered_tile(registry, ui, "MOD:A", 1));
  unload_tile(ui, t);
  EXPECT_FALSE(registered_tile(registry, ui, "mod:a", 1));
  // The failed lookup also erased the stale entry; unloading the tile did not touch the registry,
  // which unload_tile is not given.
  EXPECT_TRUE(registry.empty());
}

TEST(TreeOps, InjectingFilesAndText) {
  Ui ui;
  testing::MenuHost host;
  host.add_file("menus\\extra.xml", "<rect name=\"x\"><width>5</width></rect>");
  for (const char* path : {"Data\\menus\\extra.xml", "DATA/menus/extra.xml", "menus/extra.xml"}) {
    // Each pass adds another tile named "x", since injecting does not replace a child of the same
    // name. Hence the count is compared with the one taken just before.
    const std::size_t before = tile_or_empty(ui, *ui.screen_tile).children.size();
    const std::optional<std::string> text = read_menu_text(host, path);
    ASSERT_TRUE(text) << path;
    EXPECT_TRUE(inject_text(ui, host, "screen()", *text)) << path;
    EXPECT_EQ(tile_or_empty(ui, *ui.screen_tile).children.size(), before + 1);
  }
  EXPECT_EQ(trait_number_at_path(ui, "screen()/x/width"), 5.0);
  EXPECT_EQ(read_menu_text(host, "menus/none.xml"), std::nullopt);
  // An unknown target is reported by the return value alone, without a message.
  EXPECT_FALSE(inject_text(ui, host, "nowhere", "<rect/>"));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(inject_text(ui, host, "screen()", "<rect name=\"open\">"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "injected into screen(): line 1: <rect> not closed at the end of the file");
  EXPECT_TRUE(find_tile(ui, "screen()/open"));  // the parsed part is still built
}

TEST(TreeOps, TemplatesAreFoundUpTheTree) {
  Ui ui;
  testing::MenuHost host;
  ASSERT_TRUE(inject_text(ui, host, "screen()",
                          "<rect name=\"outer\"><template name=\"Row\">"
                          "<text name=\"label\"><w>1</w></text><image/></template>"
                          "<template name=\"bare\"><text/><text/></template>"
                          "<rect name=\"mid\"><rect name=\"leaf\"/></rect></rect>"));
  const TileId leaf = *find_tile(ui, "screen()/outer/mid/leaf");
  // The search starts at the leaf and climbs past mid to outer, where "row" matches "Row" whatever
  // the letter case.
  auto made = add_from_template(ui, host, leaf, "row", "first");
  ASSERT_TRUE(made);
  EXPECT_EQ(tile_or_empty(ui, *made).name, "first");
  // This refers to the leaf's own child list, so it is read before the next template adds more
  // tiles.
  const auto& kids = tile_or_empty(ui, leaf).children;
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(tile_or_empty(ui, kids[1]).name, "");  // only the first tile element is renamed
  auto bare = add_from_template(ui, host, leaf, "BARE", "named");
  ASSERT_TRUE(bare);
  EXPECT_EQ(tile_or_empty(ui, *bare).name, "named");
  EXPECT_FALSE(add_from_template(ui, host, leaf, "nosuch", std::nullopt));
  EXPECT_FALSE(add_from_template(ui, host, TileId{}, "row", std::nullopt));
}

// A template whose trait has a child that is no operator: its message names the operation
// under way, while other operations' messages stay as they are.
TEST(TreeOps, TemplateMessagesCarryTheOperationLabel) {
  Ui ui;
  testing::MenuHost host;
  ASSERT_TRUE(inject_text(ui, host, "screen()",
                          "<rect name=\"box\"><template name=\"row\"><rect><width><bogus/></width></rect>"
                          "</template></rect>"));
  // The bad trait sits inside a template, and injecting the template does not report it; the
  // message comes when tiles are made from it.
  ASSERT_TRUE(ui.messages.empty());
  const TileId box = *find_tile(ui, "screen()/box");
  ASSERT_TRUE(add_from_template(ui, host, box, "row", "a"));
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string plain = ui.messages[0];
  ui.operation_label = "add_from_template";
  ASSERT_TRUE(add_from_template(ui, host, box, "row", "b"));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1], "add_from_template: " + plain);
  EXPECT_FALSE(inject_text(ui, host, "nowhere", "<rect/>"));
  // The label is still set, yet an injection with the same mistake gives the unlabelled message,
  // which shows that the label belongs to the template operation and not to message writing in
  // general.
  EXPECT_TRUE(inject_text(ui, host, "screen()", "<rect><width><bogus/></width></rect>"));
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[2], plain);
}

TEST(TreeOps, BuiltMenusNoteTheirHostReads) {
  Ui ui;
  testing::MenuHost host;
  host.values["Wide"] = "5";
  host.values["Tall"] = "7";
  ASSERT_TRUE(inject_text(ui, host, "screen()", "<rect><width>&Wide;</width><height>&none;</height></rect>"));
  // Names are noted in lower case, and a plain "&none;" that the host does not know leaves no
  // note.
  EXPECT_EQ(ui.host_reads, (HostReads{{"wide", true}}));
  // A name read as "&-name;" is noted whether the host has it or not.
  ASSERT_TRUE(inject_text(ui, host, "screen()", "<rect><x>1&-Tall;</x><y>&-Gone;</y></rect>"));
  EXPECT_EQ(ui.host_reads, (HostReads{{"gone", false}, {"tall", true}, {"wide", true}}));
}

TEST(TileInput, ClicksSetTraits) {
  Ui ui;
  UiInputState input;
  const TileId t = add_tile(ui, "hotrect", "button", ui.screen_tile);
  // This planted entry shows whether adding the click traits empties the path cache.
  ui.path_cache["x"] = std::nullopt;
  const std::uint64_t version = tile_or_empty(ui, t).trait_set_version;
  click_tile(ui, input, t, true);
  const Tile& tile = tile_or_empty(ui, t);
  // The first click creates two traits, and each raises the version by one.
  EXPECT_EQ(tile.trait_set_version, version + 2);
  EXPECT_TRUE(ui.path_cache.empty());
  EXPECT_EQ(tile.traits[0].name, "clicked");
  EXPECT_EQ(tile.traits[1].name, "shiftclicked");
  const std::uint64_t changed = trait_of(ui, t, "clicked").changed_at;
  const std::uint64_t written = trait_of(ui, t, "clicked").written_at;
  click_tile(ui, input, t, false);
  // The second click stores the same value, so dependants see no change, but the later written_at
  // still records that a click took place.
  EXPECT_EQ(trait_of(ui, t, "clicked").changed_at, changed);
  EXPECT_GT(trait_of(ui, t, "clicked").written_at, written);

  input.active_tile = t;
  EXPECT_EQ(active_tile_if_loaded(input, ui), t);
  unload_tile(ui, t);
  click_tile(ui, input, t, false);  // stale: nothing
  EXPECT_FALSE(active_tile_if_loaded(input, ui));
  // The stored id outlives its tile. Readers go through active_tile_if_loaded, which filters it
  // without clearing it.
  EXPECT_EQ(input.active_tile, t);
}

}  // namespace
}  // namespace ziz::ui
