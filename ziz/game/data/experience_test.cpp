#include "ziz/game/data/experience.hpp"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::DataGame;
using testing::DataParts;

TEST(Experience, AwardsAreWholeNumbersAfterTheMultiplier) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  struct Case {
    XpReason reason;
    double amount;
    double multiplier;
    double added;
    const char* log;  // none: nothing logged
  };
  const Case cases[] = {
      {XpReason::Kill, 0.0, 1, 0, nullptr},
      {XpReason::Script, -12.7, 3, -12, "xp: -12 XP from a script"},  // no multiplier below zero
      {XpReason::PickedLock, 10.9996, 1, 11, "xp: +11 XP from a picked lock"},  // rounded to 11.000 first
      {XpReason::DisarmedMine, 10.4, 1, 10, "xp: +10 XP from a disarmed mine"},
      {XpReason::Repair, 20, 0.5, 10, "xp: +10 XP from a repair"},
      {XpReason::PocketPicked, 20, -1, 0, "xp: +0 XP from a pocket picked"},
      {XpReason::Kill, NAN, 1, 0, nullptr},  // no award: the total stays a number
      {XpReason::Script, -INFINITY, 1, 0, "xp: +0 XP from a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    g.xp_multiplier = c.multiplier;
    const double before = g.player.xp;
    ziz::testing::CapturingSink sink;
    EXPECT_EQ(award_xp(g, c.reason, c.amount), c.added);
    EXPECT_EQ(g.player.xp - before, c.added);
    const auto logged = sink.events("ziz_game::experience", log::Level::info);
    if (c.log == nullptr) {
      EXPECT_TRUE(logged.empty());
    } else {
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].message, c.log);
    }
  }
}

TEST(Experience, TheInventorySummaryMergesStacksThatDifferOnlyInCountOrBeingWorn) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  snap::StackProps worn;
  worn.equipped = true;
  snap::StackProps worn_down;
  worn_down.condition = 0.5f;
  snap::StackProps owned;
  owned.owner = 0x500;
  auto* inventory = sim::inventory_mut(g.sim, PLAYER_REF).value();
  inventory->items = {
      {sample::STIMPAK, {{2, {}}, {3, worn}, {1, owned}}},
      {sample::PISTOL, {{1, worn_down}, {1, {}}}},
      {sample::HAT, {{1, {}}, {-1, {}}}},  // adds up to nothing
  };
  const std::vector<InventorySummaryEntry> summary = player_inventory_summary(g);
  ASSERT_EQ(summary.size(), 4u);
  // By item, then stack order: the worn-down pistol stays apart.
  EXPECT_EQ(summary[0], (InventorySummaryEntry{0.5f, std::nullopt, std::nullopt, false, false, 0, sample::PISTOL, 1}));
  EXPECT_EQ(summary[1], (InventorySummaryEntry{std::nullopt, std::nullopt, std::nullopt, false, false, 0,
                                               sample::PISTOL, 1}));
  EXPECT_EQ(summary[2], (InventorySummaryEntry{std::nullopt, std::nullopt, std::nullopt, false, false, 0,
                                               sample::STIMPAK, 5}));
  EXPECT_EQ(summary[3].owner, std::optional<FormId>(0x500));
}

TEST(Experience, TheInventorySummaryOfManyItemsTakesTimeInProportion) {
  // Each stack used to be compared with the entries of every item before
  // it: 5 billion comparisons for 100,000 kinds of item, on every AddItem.
  DataGame d{DataParts{}};
  Game& g = d.game;
  auto* inventory = sim::inventory_mut(g.sim, PLAYER_REF).value();
  auto summary_time = [&](std::uint32_t kinds) {
    inventory->items.clear();
    for (std::uint32_t i = 0; i < kinds; ++i) inventory->items[0x00100000 + i] = {{1, {}}, {2, {}}};
    const auto start = ziz::testing::process_cpu_time();
    EXPECT_EQ(player_inventory_summary(g).size(), kinds);
    return ziz::testing::process_cpu_time() - start;
  };
  const auto small = summary_time(10000);
  EXPECT_LT(summary_time(100000), 30 * ziz::testing::at_least_a_tick(small) + std::chrono::seconds(1));
}

}  // namespace
}  // namespace ziz::game
