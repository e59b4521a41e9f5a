/*
 * Runs convert_containers on small saves built in memory and checks both the resulting item counts
 * and the conversion report. Each test cooks a game, writes inventory change forms into a save,
 * lets StageRun set up a conversion from the two, and then calls the pass once on it.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::FosRef;

// Six faults are spread over the four change forms, and the expected left_out counts add up to
// six. The two good entries, pistol and stimpak, make the two converted items.
TEST(Containers, SavedInventoriesChangeTheWorldsItemByItem) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  // The negation of this value, 2147483648, is one above the largest 32-bit signed integer, which
  // brings out the overflow reason.
  const std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
  save.change_form(0, CHEST_REF, 0x20,
                   testing::fos_inventory({{FosRef::form(PISTOL), 2, {}},
                                           {FosRef::form(STIMPAK), -1, {}},
                                           {FosRef::form(HOLOTAPE), 0, {}},
                                           {FosRef::index(1), 1, {}},
                                           {FosRef::form(ROCK), 1, {}},
                                           {FosRef::form(PISTOL), smallest, {}}})
                       .take());
  save.change_form(0, ROCK_REF, 0x20, testing::fos_inventory({{FosRef::form(PISTOL), 1, {}}}).take());
  // The inventory is empty, so the reason reported for this form comes from its id and not from an
  // item.
  save.change_form(0, 0x9999, 0x20, testing::fos_inventory({}).take());
  save.change_form(0, CRATE_REF, 0x20, testing::Bytes{0x01});

  // This run is left unconverted and gives the starting counts, because saved counts are changes:
  // a saved 2 means two more than the chest holds, not two in total.
  testing::StageRun before(*cooked, save);
  const std::int32_t pistols = sim::item_count(before.game.sim, CHEST_REF, PISTOL).value_or(0);
  const std::int32_t stimpaks = sim::item_count(before.game.sim, CHEST_REF, STIMPAK).value_or(0);

  testing::StageRun stage(*cooked, save);
  convert_containers(stage.c);
  EXPECT_EQ(sim::item_count(stage.game.sim, CHEST_REF, PISTOL).value_or(-1), pistols + 2);
  EXPECT_EQ(sim::item_count(stage.game.sim, CHEST_REF, STIMPAK).value_or(-1), stimpaks - 1);
  // The fallback of -1 keeps a missing count from passing as zero.
  EXPECT_EQ(sim::item_count(stage.game.sim, CHEST_REF, HOLOTAPE).value_or(-1), 0);

  const ReportCounts expected = {
      {"container: inventory layout not understood", 1},
      {"container: not a placed reference of load order", 1},
      {"container_item: form of a plugin not loaded", 1},
      {"container_item: negative item count overflow", 1},
      {"container_item: unknown or non-container/non-inventory form", 2},
  };
  // The whole map is compared, so an additional or a missing reason fails the test as well as a
  // wrong count.
  EXPECT_EQ(stage.report.left_out, expected);
  EXPECT_EQ(stage.report.converted.at("container_items"), 2u);
}

// A saved inventory whose every count is 0 empties a container and counts
// as converted; on a reference that is no container it counts for nothing.
TEST(Containers, AnEmptiedContainerCountsAsConverted) {
  auto cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();
  save.change_form(0, CHEST_REF, 0x20, testing::fos_inventory({{FosRef::form(HOLOTAPE), 0, {}}}).take());
  save.change_form(0, ROCK_REF, 0x20, testing::fos_inventory({{FosRef::form(PISTOL), 0, {}}}).take());
  testing::StageRun stage(*cooked, save);
  convert_containers(stage.c);
  EXPECT_EQ(stage.report.converted.at("containers"), 1u);
  EXPECT_TRUE(stage.c.handled.containers.contains(CHEST_REF));
  EXPECT_FALSE(stage.c.handled.containers.contains(ROCK_REF));
}

}  // namespace
}  // namespace ziz::game
