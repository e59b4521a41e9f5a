/*
 * Checks where gains land, how a quest note sums and removes them, and how run and block batches
 * become log groups. The helper only sets enabled to 1, and default trackers serve as the disabled
 * ones. Expectations mostly compare whole containers, so a stray entry fails as surely as a
 * missing one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ziz/game/data/reward_tracker.hpp"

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
  const Case cases[] = {
      {0, 2, XpGain{9, 0, 2}},   {25, 1, XpGain{9, 25, 1}}, {-5, 3, XpGain{9, 0, 3}},
      {7, -4, XpGain{9, 7, 0}},  {-5, 0, std::nullopt},     {0, 0, std::nullopt},
      {NAN, 0, std::nullopt},    {NAN, 1, XpGain{9, 0, 1}},
  };
  // A fresh tracker per row keeps gains from piling up. Either usable half is enough to keep a
  // gain: -5 with count 3 is stored as 0 and 3, while -5 with count 0 stores nothing.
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
  // The frames must go first, because an open frame would take the gains ahead of the run.
  t.frames.clear();
  t.run_active = true;
  t.run_tag = 77;
  // The loop adds one gain more than the limit, so exactly the gain of time 0 is pushed out.
  for (std::uint64_t i = 0; i <= MAX_RUN_XP_GAINS; ++i) add_xp(t, i, 1, 1);
  ASSERT_EQ(t.run_gains.size(), MAX_RUN_XP_GAINS);
  EXPECT_EQ(t.run_gains.front(), (RunXpGain{1, 1, 77, 1}));  // the first one left
  EXPECT_EQ(t.run_gains.back(), (RunXpGain{MAX_RUN_XP_GAINS, 1, 77, 1}));
  EXPECT_TRUE(t.recent.empty());
}

TEST(RewardTracker, QuestNotesSumTheGainsOfTheLastThirtyUnits) {
  RewardTracker t = enabled();
  // At time 100 the earliest time that counts is 70. The sums come to 65 xp and a count of 8, and
  // the note expires 60 units later, at 160.
  t.recent = {{69, 100, 1}, {80, 50, 2}, {100, 5, 1}};
  t.windowed = {{10, 7, 0xAA, 1}, {10, 8, 0xBB, 1}, {95, 3, 0xCC, 4}};
  EXPECT_EQ(note_quest_reward(t, 100, 0xAA), 160u);
  // 69 + 30 < 100: that gain stays; 0xAA counts by its id, 0xCC by its time.
  EXPECT_EQ(t.recent, (std::deque<XpGain>{{69, 100, 1}}));
  EXPECT_EQ(t.windowed, (std::vector<WindowedXpGain>{{10, 8, 0xBB, 1}}));
  EXPECT_EQ(t.quest_notes, (std::vector<QuestXpNote>{{7 + 3 + 50 + 5, 0xAA, 1 + 4 + 2 + 1, 160}}));
  EXPECT_EQ(t.completed_quests, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0xAA, 0}}));

  // At the counter's start and end nothing wraps.
  RewardTracker edge = enabled();
  edge.recent = {{0, 1, 1}};
  EXPECT_EQ(note_quest_reward(edge, 10, 1), 70u);
  EXPECT_EQ(edge.quest_notes.back().xp, 1);
  // The first call took the gain out, so it is put back. From the counter's end, time 0 is far too
  // old to count, and the expiry stays at the maximum.
  edge.recent = {{0, 1, 1}};
  EXPECT_EQ(note_quest_reward(edge, UINT64_MAX, 2), UINT64_MAX);
  EXPECT_EQ(edge.quest_notes.back().xp, 0);

  RewardTracker off;
  EXPECT_EQ(note_quest_reward(off, 5, 1), std::nullopt);
  EXPECT_TRUE(off.quest_notes.empty());
}

TEST(RewardTracker, GroupsOfARunAndOfABlock) {
  RewardTracker t = enabled();
  // An empty run uses up no group number, which is why the next one still gets 1.
  EXPECT_EQ(close_run_group(t, false), 0u);
  t.pending_run = {{3, 0x10, 0x100, 2, 5, 6}, {4, 0x11, 0x101, 1, 7, 8}};
  EXPECT_EQ(close_run_group(t, false), 2u);
  EXPECT_EQ(t.group_log, (std::vector<GroupLogEntry>{{3, 0x10, 5, 6, 1, 0x100, 2}, {4, 0x11, 7, 8, 1, 0x101, 1}}));
  EXPECT_TRUE(t.pending_run.empty());
  t.pending_run = {{3, 0x10, 0x100, 2, 5, 6}};
  EXPECT_EQ(close_run_group(t, true), 0u);  // dropped, no group
  EXPECT_TRUE(t.pending_run.empty());
  EXPECT_EQ(t.groups, 1u);

  struct Case {
    BlockEntries block;
    bool logged;
  };
  const Case cases[] = {
      {{0x20, 1, -1, false, {{0x200, 3}}}, true},
      {{0x20, 2, 0, false, {{0x200, 3}}}, false},  // no source seen
      {{0x20, 1, 0, true, {{0x200, 3}}}, false},   // discarded
      {{0x20, 1, 0, false, {}}, false},            // nothing handed over
  };
  for (const Case& c : cases) {
    RewardTracker b = enabled();
    // Starting from 4 shows that a logged block takes the next number, 5. Its b of -1 appears in
    // the log as 0xFFFFFFFF.
    b.groups = 4;
    b.pending_block = c.block;
    close_block_group(b);
    EXPECT_FALSE(b.pending_block);
    if (c.logged)
      EXPECT_EQ(b.group_log, (std::vector<GroupLogEntry>{{1, 0x20, 1, 0xFFFFFFFF, 5, 0x200, 3}}));
    else
      EXPECT_TRUE(b.group_log.empty());
  }
}

}  // namespace
}  // namespace ziz::game
