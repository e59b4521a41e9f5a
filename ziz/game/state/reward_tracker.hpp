#pragma once
// The player's reward tracker: experience gained lately, what a script run
// or a block of scripts handed over, and the notes that sum what a quest's
// completion brought. Times are values of the game's time counter.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace ziz::game {

struct XpGain {
  std::uint64_t time = 0;
  double xp = 0;
  std::int32_t count = 0;
  friend bool operator==(const XpGain&, const XpGain&) = default;
};
struct XpFrame {
  double xp = 0;
  std::int32_t count = 0;
  friend bool operator==(const XpFrame&, const XpFrame&) = default;
};
struct RunXpGain {
  std::uint64_t time = 0;
  double xp = 0;
  std::uint32_t tag = 0;
  std::int32_t count = 0;
  friend bool operator==(const RunXpGain&, const RunXpGain&) = default;
};
struct WindowedXpGain {
  std::uint64_t time = 0;
  double xp = 0;
  std::uint32_t id = 0;
  std::int32_t count = 0;
  friend bool operator==(const WindowedXpGain&, const WindowedXpGain&) = default;
};
struct QuestXpNote {
  double xp = 0;
  std::uint32_t quest = 0;
  std::int32_t count = 0;
  std::uint64_t expires = 0;
  friend bool operator==(const QuestXpNote&, const QuestXpNote&) = default;
};
struct RunEntry {
  std::uint32_t kind = 0, source = 0, form = 0, count = 0, a = 0, b = 0;
  friend bool operator==(const RunEntry&, const RunEntry&) = default;
};
struct BlockEntries {
  std::uint32_t source = 0;
  std::uint32_t a = 2;  // 2 until the event sink has seen a source
  std::int32_t b = 0;
  bool discard = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> items;  // form, count
  friend bool operator==(const BlockEntries&, const BlockEntries&) = default;
};
struct GroupLogEntry {
  std::uint32_t kind = 0, source = 0, a = 0, b = 0, group = 0, form = 0, count = 0;
  friend bool operator==(const GroupLogEntry&, const GroupLogEntry&) = default;
};

// Run gains keep the newest this many.
inline constexpr std::size_t MAX_RUN_XP_GAINS = 256;

struct RewardTracker {
  std::uint8_t enabled = 0;  // every operation does nothing unless 1
  std::deque<XpGain> recent;
  std::vector<XpFrame> frames;  // gains go to the top frame while one is open
  bool run_active = false;
  std::uint32_t run_tag = 0;
  std::deque<RunXpGain> run_gains;
  std::vector<WindowedXpGain> windowed;
  std::vector<QuestXpNote> quest_notes;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> completed_quests;  // quest, marker
  std::vector<RunEntry> pending_run;
  std::optional<BlockEntries> pending_block;
  std::vector<GroupLogEntry> group_log;
  std::uint32_t groups = 0;
  friend bool operator==(const RewardTracker&, const RewardTracker&) = default;
};

void add_xp(RewardTracker& t, std::uint64_t now, double xp, std::int32_t count);

}  // namespace ziz::game
