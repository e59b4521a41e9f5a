/*
 * Keeps count of experience gains and turns them into quest notes and log groups, with one
 * RewardTracker as the shared state. Gains come in through add_xp, and note_quest_reward later
 * takes matching ones back out as it sums them. The two closing functions empty a pending batch
 * and log its entries under one new group number. While enabled is not 1, nothing changes.
 */
#include "ziz/game/data/reward_tracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ziz::game {

namespace {

// time + window >= now, without wrapping near the counter's end.
bool within(std::uint64_t time, std::uint64_t now, std::uint64_t window) {
  // Testing now against window first keeps the subtraction from going below zero. With now 100 and
  // window 30, time 70 counts and 69 does not.
  return now <= window || time >= now - window;
}

std::uint64_t later(std::uint64_t now, std::uint64_t by) {
  return now > std::numeric_limits<std::uint64_t>::max() - by ? std::numeric_limits<std::uint64_t>::max() : now + by;
}

}  // namespace

void add_xp(RewardTracker& t, std::uint64_t now, double xp, std::int32_t count) {
  if (t.enabled != 1) return;
  // A NaN or endless gain counts as none, as the award itself gives none.
  const bool gained = xp > 0 && std::isfinite(xp);
  if (!gained && count < 1) return;
  if (!gained) xp = 0;
  count = std::max(count, 0);
  // An open frame takes the gain ahead of a run, so it reaches neither run_gains nor recent.
  if (!t.frames.empty()) {
    t.frames.back().xp += xp;
    t.frames.back().count += count;
  } else if (t.run_active) {
    if (t.run_gains.size() >= MAX_RUN_XP_GAINS) t.run_gains.pop_front();
    t.run_gains.push_back(RunXpGain{now, xp, t.run_tag, count});
  } else {
    t.recent.push_back(XpGain{now, xp, count});
  }
}

std::optional<std::uint64_t> note_quest_reward(RewardTracker& t, std::uint64_t now, std::uint32_t quest) {
  if (t.enabled != 1) return std::nullopt;
  t.completed_quests.emplace_back(quest, 0);
  double xp = 0;
  std::int32_t count = 0;
  // A gain with this quest's id counts at any age, others only inside the window. Summed gains are
  // erased, so a later quest cannot count them again.
  std::erase_if(t.windowed, [&](const WindowedXpGain& g) {
    if (g.id != quest && !within(g.time, now, QUEST_XP_WINDOW)) return false;
    xp += g.xp;
    count += g.count;
    return true;
  });
  std::erase_if(t.recent, [&](const XpGain& g) {
    if (!within(g.time, now, QUEST_XP_WINDOW)) return false;
    xp += g.xp;
    count += g.count;
    return true;
  });
  const std::uint64_t expires = later(now, QUEST_XP_NOTE_LIFE);
  t.quest_notes.push_back(QuestXpNote{xp, quest, count, expires});
  return expires;
}

std::size_t close_run_group(RewardTracker& t, bool discard) {
  if (t.enabled != 1 || t.pending_run.empty()) return 0;
  const std::vector<RunEntry> entries = std::exchange(t.pending_run, {});
  if (discard) return 0;
  // The number is taken only after the discard check, so a dropped run leaves no gap.
  const std::uint32_t group = ++t.groups;
  for (const RunEntry& e : entries) t.group_log.push_back({e.kind, e.source, e.a, e.b, group, e.form, e.count});
  return entries.size();
}

void close_block_group(RewardTracker& t) {
  if (t.enabled != 1 || !t.pending_block) return;
  const BlockEntries block = std::move(*t.pending_block);
  t.pending_block.reset();
  if (block.discard || block.a == 2 || block.items.empty()) return;
  const std::uint32_t group = ++t.groups;
  for (const auto& [form, count] : block.items)
    t.group_log.push_back({1, block.source, block.a, static_cast<std::uint32_t>(block.b), group, form, count});
}

}  // namespace ziz::game
