#pragma once
// The co-op uniques index as the game keeps it: the quest rewards that only
// one quest hands out, and the companion perks the host keeps.

#include <cstdint>
#include <map>
#include <set>

namespace ziz::game {

using FormId = std::uint32_t;

enum class RewardKind : std::uint8_t { Item = 0, Perk = 1, Spell = 2 };

struct CoopReward {
  RewardKind kind = RewardKind::Item;
  FormId quest = 0;
  friend bool operator==(const CoopReward&, const CoopReward&) = default;
};

struct CoopUniques {
  std::map<FormId, CoopReward> rewards;
  std::set<FormId> companion_perks;
  friend bool operator==(const CoopUniques&, const CoopUniques&) = default;
};

}  // namespace ziz::game
