/*
 * Checks the said records and the line timing on a game with four infos: a plain one, a say-once
 * one, a once-a-day one and one with two timed responses. Each test builds its own game, so
 * records don't carry over.
 */
#include "ziz/game/dialogue/said.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId A = 0xB001, B = 0xB002;
constexpr FormId PLAIN = 0xB100, ONCE = 0xB101, DAILY = 0xB102, TIMED = 0xB103;

// The durations hold text lengths in characters, not seconds.
testing::RulesGame said_game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.dialogue_entries[PLAIN] = {};
    d.dialogue_entries[ONCE].flag_a = true;
    d.dialogue_entries[DAILY].flags = 0x0100;
    d.dialogue_entries[TIMED].durations = {16, 0};
    d.dialogue_entries[TIMED].responses.resize(2);
    d.dialogue_entries[ONCE].durations = {32};
  }});
}

TEST(SaidRecords, WhoSaidWhat) {
  auto g = said_game();
  record_said_info(*g, A, PLAIN, false);
  EXPECT_TRUE(g->said.empty());  // performed, not a say-once info
  record_said_info(*g, A, PLAIN, true);  // a greeting forces it
  EXPECT_TRUE(g->said.contains({A, PLAIN}));

  // An override saying "not said" is planted first; the first call must remove it, and the same
  // speaker's second call must not raise the count.
  g->said_overrides[ONCE] = false;
  record_said_info(*g, A, ONCE, false);
  record_said_info(*g, A, ONCE, false);
  EXPECT_EQ(g->said_counts[ONCE], 1u);
  EXPECT_TRUE(info_said(*g, ONCE));  // the override is gone
  record_said_info(*g, B, ONCE, false);
  EXPECT_EQ(g->said_counts[ONCE], 2u);

  record_said_info(*g, A, 0xBFFF, true);  // no such info
  EXPECT_FALSE(g->said.contains({A, 0xBFFF}));
}

TEST(SaidRecords, OnceADayTimesInGameHours) {
  auto g = said_game();
  // 2.5 days passed are 2.5 * 24 = 60 game hours, the value noted below.
  ASSERT_TRUE(sim::set_global(g->sim, testing::sample::DAYS_PASSED, 2.5f));
  record_said_info(*g, A, DAILY, false);
  EXPECT_EQ(g->said_day[A][DAILY], 60);
  EXPECT_TRUE(g->said.empty());
}

TEST(SaidRecords, LineTiming) {
  auto g = said_game();
  // 32 / 16 + 1.1 = 3.1.
  EXPECT_DOUBLE_EQ(response_duration(*g, A, ONCE, 0), 3.1);  // 32 characters
  // The responses have 16 and 0 characters: 16 / 16 + 1.1 = 2.1, and the bare 1.1.
  EXPECT_DOUBLE_EQ(line_duration(*g, A, TIMED), 2.1 + 1.1);
  EXPECT_DOUBLE_EQ(line_duration(*g, A, PLAIN), 1.1);  // no responses
  EXPECT_DOUBLE_EQ(line_duration(*g, A, 0xBFFF), 1.1);
}

}  // namespace
}  // namespace ziz::game
