/*
 * Runs trait programs end to end: menu text is injected into a tree, update_tiles evaluates it,
 * and values, stamps and watchers are read back. A typical test updates once to settle the tree
 * and register dependencies, then changes something and updates again. The second result is right
 * only if the change queued the programs that depend on it.
 */
#include "ziz/ui/update.hpp"

#include <gtest/gtest.h>

#include "testing/menu_host.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace ZIZ_FILE_LOCAL {

struct UpdateFixture : ::testing::Test {
  Ui ui;
  testing::MenuHost host;
  // An ASSERT in a helper ends the helper, not the test, so the test body runs on after a failed
  // inject. The message check means it cannot be used once a loop has been reported.
  void inject(std::string_view xml, std::string_view at = "screen()") {
    ASSERT_TRUE(inject_text(ui, host, at, xml));
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
  }
  double num(std::string_view path) { return trait_number_at_path(ui, path).value_or(-999); }
  // trait and tile dereference their lookup unchecked, so the path has to exist; num gives -999
  // where there is no number.
  const Trait& trait(std::string_view path) { return *trait_at_path(ui, path); }
  TileId tile(std::string_view path) { return *find_tile(ui, path); }
};

TEST_F(UpdateFixture, NothingRunsWhileTheTreeIsClean) {
  inject("<rect name=\"a\"><v><copy>5</copy></v></rect>");
  EXPECT_EQ(update_tiles(ui), 1u);
  EXPECT_FALSE(ui.dirty);
  // With dirty false this entry must stay queued, neither run nor dropped.
  ui.dirty_queue.push_back({tile("screen()/a").slot, 0});
  EXPECT_EQ(update_tiles(ui), 0u);
  EXPECT_EQ(ui.dirty_queue.size(), 1u);
}

TEST_F(UpdateFixture, ProgramsStartAtZeroAndFollowTheirInputs) {
  inject("<rect name=\"a\"><x>2</x>"
         "<double><copy src=\"me()\" trait=\"x\"/><mul>2</mul></double>"
         "<plus><copy src=\"me()\" trait=\"x\"/><add>1</add></plus></rect>");
  EXPECT_EQ(num("screen()/a/double"), 0);  // built, not yet evaluated
  EXPECT_EQ(update_tiles(ui), 2u);
  EXPECT_EQ(num("screen()/a/double"), 4);
  EXPECT_EQ(num("screen()/a/plus"), 3);
  ASSERT_TRUE(set_trait_at_path(ui, "screen()/a/x", false, 10.0));
  EXPECT_EQ(update_tiles(ui), 2u);  // only the update's own changes count
  EXPECT_EQ(num("screen()/a/double"), 20);
  EXPECT_EQ(num("screen()/a/plus"), 11);
  EXPECT_EQ(update_tiles(ui), 0u);
}

TEST_F(UpdateFixture, ChainsInTileOrderSettleInOnePassAnyOrderSettles) {
  inject("<rect name=\"a\"><x>1</x></rect>"
         "<rect name=\"b\"><y><copy src=\"a\" trait=\"x\"/><add>1</add></y></rect>"
         "<rect name=\"c\"><z><copy src=\"b\" trait=\"y\"/><add>1</add></z></rect>");
  update_tiles(ui);
  EXPECT_EQ(num("screen()/c/z"), 3);
  set_trait_at_path(ui, "screen()/a/x", false, 5.0);
  // The slots of a, b and c rise, so y (5 + 1 = 6) queues z (6 + 1 = 7) within the same pass: two
  // changes.
  EXPECT_EQ(update_tiles(ui), 2u);
  EXPECT_EQ(num("screen()/c/z"), 7);
}

TEST_F(UpdateFixture, ALoopStopsAfterThePassLimit) {
  inject("<rect name=\"a\"><p><copy src=\"me()\" trait=\"q\"/><add>1</add></p>"
         "<q><copy src=\"me()\" trait=\"p\"/><add>1</add></q></rect>");
  // Both start at 0 and p runs first, so the passes give p and q the values 1 and 2, then 3 and 4,
  // up to 63 and 64 after pass 32.
  update_tiles(ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "update: traits still changing after 32 passes (a loop?)");
  EXPECT_TRUE(ui.dirty);
  EXPECT_FALSE(ui.dirty_queue.empty());
  const double p = num("screen()/a/p");
  // The leftover work was kept, so a second call resumes the loop and reports it again.
  EXPECT_GT(update_tiles(ui), 0u);
  EXPECT_GT(num("screen()/a/p"), p);
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(UpdateFixture, AnOutsideWriteSurvivesUntilAnInputChanges) {
  inject("<rect name=\"a\"><x>1</x><y><copy src=\"me()\" trait=\"x\"/></y></rect>");
  update_tiles(ui);
  set_trait_at_path(ui, "screen()/a/y", false, 42.0);
  // The store queued y's own program, but x is older than the 42, so the result 1 is discarded.
  update_tiles(ui);
  EXPECT_EQ(num("screen()/a/y"), 42);
  // x is now newer than y's last write, so the program's result replaces the 42.
  set_trait_at_path(ui, "screen()/a/x", false, 2.0);
  update_tiles(ui);
  EXPECT_EQ(num("screen()/a/y"), 2);
}

TEST_F(UpdateFixture, AnEqualResultStampsTheWriteOnly) {
  // Adding 0 makes y a number whichever kind x has, so it comes out as 3 both times and z has
  // nothing to follow.
  inject("<rect name=\"a\"><x>3</x><y><copy src=\"me()\" trait=\"x\"/><add>0</add></y>"
         "<z><copy src=\"me()\" trait=\"y\"/></z></rect>");
  update_tiles(ui);
  const std::uint64_t changed = trait("screen()/a/y").changed_at;
  const std::uint64_t z_written = trait("screen()/a/z").written_at;
  set_trait_at_path(ui, "screen()/a/x", false, std::string("3"));  // another kind, same number
  update_tiles(ui);
  EXPECT_EQ(trait("screen()/a/y").changed_at, changed);
  // The first update gave both stamps of y the same tick, so a larger written_at proves a second
  // evaluation.
  EXPECT_GT(trait("screen()/a/y").written_at, changed);
  EXPECT_EQ(trait("screen()/a/z").written_at, z_written);  // nobody was queued
}

TEST_F(UpdateFixture, StructuralWatchesRerunPrograms) {
  inject("<rect name=\"a\"><later><copy src=\"me()\" trait=\"v\"/></later>"
         "<n><copy src=\"me()\" trait=\"childcount\"/></n></rect>");
  update_tiles(ui);
  EXPECT_EQ(num("screen()/a/later"), 0);
  EXPECT_EQ(num("screen()/a/n"), 0);
  // The programs ran while v was missing and a had no children; this breaks both watches at once.
  inject("<v>9</v><rect/><rect/>", "screen()/a");
  update_tiles(ui);
  EXPECT_EQ(num("screen()/a/later"), 9);
  EXPECT_EQ(num("screen()/a/n"), 2);
}

TEST_F(UpdateFixture, ReadsOfAnotherMenuAreRegisteredUnderThatMenu) {
  const TileId other = add_tile(ui, "menu", "Other", std::nullopt);
  ui.roots.push_back(other);
  inject("<x>4</x>", "Other");
  inject("<rect name=\"r\"><y><copy src=\"Other\" trait=\"x\"/></y>"
         "<own><copy src=\"me()\" trait=\"y\"/></own></rect>");
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/y"), 4);
  EXPECT_EQ(num("screen()/r/own"), 4);
  const TileId r = tile("screen()/r");
  const auto y = *find_trait(tile_or_empty(ui, r), "y");
  const auto own = *find_trait(tile_or_empty(ui, r), "own");
  // y reads across into Other and needs a key there, while own is reached through y in dependants.
  const auto& by_menu = ui.watchers[WatchKey{false, other, 0}];
  EXPECT_TRUE(by_menu.contains(SlotTrait{r.slot, y}));
  EXPECT_FALSE(by_menu.contains(SlotTrait{r.slot, own}));  // reads its own menu only
  // "Other" resolved as a root name: its binding is watched too.
  const WatchKey by_name{true, {}, name_hash("other")};
  EXPECT_TRUE(ui.watchers[by_name].contains(SlotTrait{r.slot, y}));
  set_trait(ui, other, "x", 6.0);
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/own"), 6);
  // Unloading the other menu re-runs the reader, which now finds nothing.
  unload_tile(ui, other);
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/own"), 0);
}

TEST_F(UpdateFixture, NamesThatAppearLaterAreFound) {
  inject("<rect name=\"r\"><tile><copy src=\"late\" trait=\"v\"/></tile>"
         "<root><copy src=\"NewMenu\" trait=\"v\"/></root></rect>");
  // Both lookups fail here and leave watches on the names. These match without regard to case:
  // Late satisfies late, and newmenu satisfies NewMenu.
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/tile"), 0);
  EXPECT_EQ(num("screen()/r/root"), 0);
  inject("<rect name=\"Late\"><v>3</v></rect>");  // a tile of that name below the same menu
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/tile"), 3);
  // A root of that name, added without touching this menu's shape.
  const TileId menu = add_tile(ui, "menu", "newmenu", std::nullopt);
  ui.roots.push_back(menu);
  set_trait(ui, menu, "v", 8.0);
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/root"), 8);
  // The name loses its root again, so the reader reruns and falls back to 0.
  unload_tile(ui, menu);
  update_tiles(ui);
  EXPECT_EQ(num("screen()/r/root"), 0);
}

}  // namespace
}  // namespace ziz::ui
