/*
 * Checks where add_xp puts a gain and what it drops, by running it on fresh trackers and then on
 * one tracker taken from an open frame to an active run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ziz/game/state/reward_tracker.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

RewardTracker enabled() {
  RewardTracker t;
  t.enabled = 1;
  return t;
}

TEST(RewardTracker, GainsGoToTheFrameTheRunOrTheRecentList) {
  struct Case {
    double xp;
    std::int32_t count;
    std::optional<XpGain> kept;
  };
  // Either half can keep a gain alive: -5 XP with count 3 is stored as 0 XP, and 7 XP with count
  // -4 as count 0.
  const Case cases[] = {
      {0, 2, XpGain{9, 0, 2}},   {25, 1, XpGain{9, 25, 1}}, {-5, 3, XpGain{9, 0, 3}},
      {7, -4, XpGain{9, 7, 0}},  {-5, 0, std::nullopt},     {0, 0, std::nullopt},
      {NAN, 0, std::nullopt},    {NAN, 1, XpGain{9, 0, 1}},
  };
  for (const Case& c : cases) {
    RewardTracker t = enabled();
    add_xp(t, 9, c.xp, c.count);
    if (c.kept) {
      ASSERT_EQ(t.recent.size(), 1u) << c.xp << " " << c.count;
      EXPECT_EQ(t.recent.front(), *c.kept);
    } else {
      EXPECT_TRUE(t.recent.empty()) << c.xp << " " << c.count;
    }
  }

  RewardTracker off;
  add_xp(off, 1, 50, 1);
  EXPECT_EQ(off, RewardTracker{});

  RewardTracker t = enabled();
  t.frames = {{1, 1}, {10, 2}};
  add_xp(t, 1, 5, 1);
  EXPECT_EQ(t.frames, (std::vector<XpFrame>{{1, 1}, {15, 3}}));  // the top frame only
  // An open frame takes gains ahead of a run, so the frames must go first.
  t.frames.clear();
  t.run_active = true;
  t.run_tag = 77;
  // This adds 257 gains, one over the limit, so the gain of time 0 is dropped.
  for (std::uint64_t i = 0; i <= MAX_RUN_XP_GAINS; ++i) add_xp(t, i, 1, 1);
  ASSERT_EQ(t.run_gains.size(), MAX_RUN_XP_GAINS);
  EXPECT_EQ(t.run_gains.front(), (RunXpGain{1, 1, 77, 1}));  // the first one left
  EXPECT_EQ(t.run_gains.back(), (RunXpGain{MAX_RUN_XP_GAINS, 1, 77, 1}));
  EXPECT_TRUE(t.recent.empty());
}

}  // namespace
}  // namespace ziz::game
