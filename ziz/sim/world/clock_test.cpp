/*
 * Checks the clock against a sample world whose clock reads 13.5 o'clock until a test sets the
 * globals. The tests cover the calendar, odd hours and day counts, the precise caches, container
 * restocks and cell respawns. Cases that need an untouched clock or other game data make their own
 * world instead of using the fixture's.
 */
#include "ziz/sim/world/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

// The sample world with the chest listed as a restockable container.
testing::SnapWorld clock_world(snap::SimData sim = testing::sample_sim_data()) {
  // A restock passes over references missing from this table, so without the entry the chest would
  // never be refilled.
  snap::WorldData wd = testing::sample_world_data();
  wd.container_refs.assign(CHEST_REF, {});
  return testing::written_snap_world(sim, wd);
}

class ClockTest : public ::testing::Test {
 protected:
  testing::SnapWorld snap = clock_world();
  World w = new_world(snap.sim, snap.world, {.seed = 2});

  void set_clock(Clock c) {
    // Replaces the whole map without going through set_global, so the precise caches stay as they
    // were. They are ignored once their stored floats differ from the new values.
    w.globals = {{GAME_YEAR, c.year},
                 {GAME_MONTH, c.month},
                 {GAME_DAY, c.day},
                 {GAME_HOUR, c.hour},
                 {DAYS_PASSED, c.days_passed}};
  }
  Clock clock() { return *clock_globals(w); }
};

TEST_F(ClockTest, TheSameHourChangesNothing) {
  // The target equals the starting hour, so the call returns before it fills a cache or writes a
  // global.
  EXPECT_EQ(advance_clock_globals(w, 13.5), 0.0);
  EXPECT_TRUE(w.globals.empty());
  EXPECT_FALSE(w.clock_hour);
}

TEST_F(ClockTest, CalendarRollsOverMonthsAndYears) {
  struct Case {
    Clock from;
    double target;
    Clock want;
    double hours;
  };
  // Months count from 0, so the first row goes from 31 December at 23 to 1 January at 1: two
  // hours, one day and a new year. The second passes from 28 February to 1 March, as there are no
  // leap years. The last starts at hour 29 on day 0, and the whole day inside that hour brings the
  // date to day 1.
  const Case cases[] = {
      {{2281, 11, 31, 23, 100}, 1, {2282, 0, 1, 1, static_cast<float>(100 + 2.0 / 24)}, 2},
      {{2281, 1, 28, 22, 50}, 6, {2281, 2, 1, 6, static_cast<float>(50 + 8.0 / 24)}, 8},
      {{2281, 5, 10, 12, 7}, 13, {2281, 5, 10, 13, static_cast<float>(7 + 1.0 / 24)}, 1},
      // A whole day inside the hour moves the calendar, not the day count.
      {{2281, 5, 10, 26, 7}, 3, {2281, 5, 11, 3, static_cast<float>(7 + 1.0 / 24)}, 1},
      // Months before January pass 31 days at a time.
      {{2281, -2, 1, 24 * 62 + 1, 7}, 2, {2281, 0, 1, 2, static_cast<float>(7 + 1.0 / 24)}, 1},
      {{2281, 3, 0, 24 + 5, 7}, 6, {2281, 3, 1, 6, static_cast<float>(7 + 1.0 / 24)}, 1},
  };
  for (const Case& c : cases) {
    // The same world serves every row, so each also starts with the caches the row before it left
    // behind.
    set_clock(c.from);
    auto hours = advance_clock_globals(w, c.target);
    ASSERT_TRUE(hours);
    EXPECT_DOUBLE_EQ(*hours, c.hours);
    EXPECT_EQ(clock(), c.want) << c.from.month << "/" << c.from.day;
  }
}

TEST_F(ClockTest, AbsurdCalendarsEndQuickly) {
  const float NAN_F = std::numeric_limits<float>::quiet_NaN();
  // An hour of 1e30 holds more whole days than 64 bits can count, so walking them singly would
  // never end. The day, far below 1, takes them up in one jump.
  set_clock({NAN_F, 1e20f, -1e20f, 1e30f, NAN_F});
  auto hours = advance_clock_globals(w, 1);
  ASSERT_TRUE(hours);
  EXPECT_TRUE(std::isfinite(*hours));
  EXPECT_EQ(clock().hour, 1.0f);
}

TEST_F(ClockTest, TargetsAreHoursOfTheDay) {
  struct Case {
    double target;
    float hour;
    double hours;
  };
  // All start from 13.5. Target 30 means 6 o'clock, and 6 - 13.5 + 24 gives 16.5 hours; -1 means
  // 23, 9.5 hours on. 23.9999999 is stored as LAST_HOUR, while the hours returned keep the precise
  // value. NaN counts as midnight.
  const Case cases[] = {{30, 6, 16.5},
                        {-1, 23, 9.5},
                        {24, 0, 10.5},
                        {23.9999999, LAST_HOUR, 23.9999999 - 13.5},
                        {std::nan(""), 0, 10.5}};
  for (const Case& c : cases) {
    // A new world for each case, so that each jump starts from 13.5 and not from the hour the last
    // one reached.
    World v = new_world(snap.sim, snap.world, {});
    auto hours = advance_clock_globals(v, c.target);
    ASSERT_TRUE(hours);
    EXPECT_DOUBLE_EQ(*hours, c.hours) << c.target;
    EXPECT_EQ(*global_value(v, GAME_HOUR), c.hour) << c.target;
  }
}

TEST_F(ClockTest, ThePreciseCopyCarriesFractionsAFloatLoses) {
  set_clock({2281, 5, 10, 0, 16777216.0f});  // a float step of 2 days here
  // Each step adds 1/24 of a day, which the float rounds away. As the global therefore still
  // equals the cached float, the next step goes on from the cached double and the fractions add up
  // to 23/24.
  for (int h = 1; h <= 23; ++h) ASSERT_TRUE(advance_clock_globals(w, h));
  ASSERT_TRUE(w.clock_days_passed);
  EXPECT_NEAR(w.clock_days_passed->first, 16777216.0 + 23.0 / 24, 1e-6);
  EXPECT_EQ(*global_value(w, DAYS_PASSED), 16777216.0f);
  // Another value written to the global drops the cache.
  ASSERT_TRUE(set_global(w, DAYS_PASSED, 5));
  EXPECT_FALSE(w.clock_days_passed);
}

TEST_F(ClockTest, RestockDaysReplaceAllButLiveStacks) {
  struct Case {
    float from_days;
    double hours;
    std::optional<float> restocked;
  };
  // A day count that is no number counts from 0, as the new count does, so
  // the jump to 5 o'clock crosses no day from either infinity or NaN.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The clock starts at hour 0, so the target is also the hours passed. 2.9 plus 4.8 hours is 3.1,
  // which crosses day 3; 3.5 plus 21.6 hours is 4.4, which crosses only day 4, no restock weekday;
  // 6.5 plus 17 hours is about 7.2, which crosses day 7.
  const Case cases[] = {{2.9f, 4.8, 3.0f},    {3.5f, 21.6, std::nullopt}, {6.5f, 17, 7.0f},
                        {-inf, 5, std::nullopt}, {inf, 5, std::nullopt},    {nan, 5, std::nullopt}};
  for (const Case& c : cases) {
    World v = new_world(snap.sim, snap.world, {.seed = 4});
    RefState& chest = **ref_mut(v, CHEST_REF);
    chest.inventory = Inventory{};
    // The hat is marked live and the holotape is not, so a restock must keep the first, drop the
    // second and add the two stimpaks from the chest's list.
    ItemExtra live;
    live.live = true;
    insert_items(*chest.inventory, HAT, 1, live);
    insert_items(*chest.inventory, HOLOTAPE, 1, {});
    v.globals = {{GAME_HOUR, 0.0f}, {DAYS_PASSED, c.from_days}};
    const std::uint64_t words = v.rng.word_pos().lo;
    ASSERT_TRUE(advance_clock_globals(v, c.hours));
    // A restock rolls the chest's list: a percentage word and a choice word.
    EXPECT_EQ(v.rng.word_pos().lo, words + (c.restocked ? 2 : 0));
    const RefState& after = v.live_refs.at(CHEST_REF);
    EXPECT_EQ(after.rare->last_restock, c.restocked) << c.from_days;
    EXPECT_EQ(item_units(*after.inventory, HAT), 1);
    EXPECT_EQ(item_units(*after.inventory, HOLOTAPE), c.restocked ? 0 : 1);
    EXPECT_EQ(item_units(*after.inventory, STIMPAK), c.restocked ? 2 : 0);
  }
}

TEST_F(ClockTest, OnlyRespawningListedContainersRestock) {
  ASSERT_TRUE(ref_mut(w, SAFE_REF));  // same base, not in the container table
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  // The jump from 2.9 to 3.1 crosses restock day 3, so the chest would be refilled but for this
  // override.
  w.container_respawn_overrides[CHEST] = false;
  w.globals = {{GAME_HOUR, 0.0f}, {DAYS_PASSED, 2.9f}};
  ASSERT_TRUE(advance_clock_globals(w, 4.8));
  EXPECT_FALSE(w.live_refs.at(CHEST_REF).rare->last_restock);
  EXPECT_FALSE(w.live_refs.at(SAFE_REF).rare->last_restock);
  EXPECT_FALSE(container_respawns(w, CHEST));
  EXPECT_FALSE(container_respawns(w, ROCK));
}

TEST_F(ClockTest, AMissingGlobalStopsBeforeAnyWrite) {
  snap::SimData sim = testing::sample_sim_data();
  // This global comes last in the order of writing. Were it first looked up there, the other four
  // would already be set; the empty map shows that the failure came earlier.
  sim.global_ids.erase("gamedayspassed");
  auto s = clock_world(sim);
  World v = new_world(s.sim, s.world, {});
  EXPECT_EQ(advance_clock_globals(v, 2).error(), SimError::global_undefined("GameDaysPassed"));
  EXPECT_TRUE(v.globals.empty());
}

TEST_F(ClockTest, CellsRespawnAfterTheThreshold) {
  using Setting = snap::Setting;
  struct Case {
    const char* what;
    float now;
    std::optional<Setting> setting;
    std::optional<float> configured;
    bool never_resets;
    bool respawns;
  };
  // The cell was left at day 10, so day 12.9 is 69.6 hours later and day 13 is 72, just enough for
  // the default. A setting of 24 lets 69.6 hours pass, a text setting falls back to the default,
  // and a configured 100 wins over the setting.
  const Case cases[] = {
      {"69.6 hours", 12.9f, std::nullopt, std::nullopt, false, false},
      {"72 hours", 13.0f, std::nullopt, std::nullopt, false, true},
      {"never resets", 13.0f, std::nullopt, std::nullopt, true, false},
      {"integer setting", 12.9f, Setting(std::in_place_index<1>, 24), std::nullopt, false, true},
      {"text setting", 12.9f, Setting(std::in_place_index<2>, "x"), std::nullopt, false, false},
      {"configured", 12.9f, Setting(std::in_place_index<1>, 24), 100.0f, false, false},
  };
  for (const Case& c : cases) {
    snap::SimData sim = testing::sample_sim_data();
    if (c.setting) sim.settings["ihourstorespawncell"] = *c.setting;
    auto s = clock_world(sim);
    World v = new_world(s.sim, s.world, {.respawn_hours = c.configured});
    ASSERT_TRUE(ref_mut(v, CHEST_REF));
    v.globals[DAYS_PASSED] = c.now;
    v.detached_cells[CELL] = 10.0f;
    auto got = respawn_cell_if_due(v, CELL, c.never_resets);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(*got, c.respawns ? std::vector<FormId>{CHEST_REF} : std::vector<FormId>{}) << c.what;
    // The record goes even when the cell does not reset.
    EXPECT_FALSE(v.detached_cells.contains(CELL)) << c.what;
  }
  // A cell with no record of being left has nothing to respawn.
  EXPECT_EQ(respawn_cell_if_due(w, CELL, false), std::vector<FormId>{});
}

}  // namespace
}  // namespace ziz::sim
