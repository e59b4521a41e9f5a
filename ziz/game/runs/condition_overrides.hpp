#pragma once
// The condition lists scripts edited: an edit copies a record's list into the
// game's overrides first, and later reads and runs see the copy. Not saved.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "ziz/snap/gamedata/conditions.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// One condition list: kind 0 a form's own list, kind 1 the list of one of
// its parts (first index), kind 2 its own list (first index -1) or a part of
// a part (both indices). Indices a kind does not use are 0.
struct ConditionKey {
  std::uint32_t kind = 0;
  FormId form = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;
  friend bool operator==(const ConditionKey&, const ConditionKey&) = default;
};

struct ConditionKeyHash {
  std::size_t operator()(const ConditionKey& k) const noexcept {
    const std::uint64_t a = (std::uint64_t{k.kind} << 32) | k.form;
    const std::uint64_t b = (std::uint64_t{static_cast<std::uint32_t>(k.first)} << 32) |
                            static_cast<std::uint32_t>(k.second);
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

using ConditionOverrides = std::unordered_map<ConditionKey, snap::ConditionList, ConditionKeyHash>;

// The edited lists in a game, made on first use; a game where no list was
// edited reads as none.
ConditionOverrides& condition_overrides(Game& game);
const ConditionOverrides& condition_overrides(const Game& game);

// The list scripts edited under the key, else none: from its first edit on,
// the list that every reader of the record's list tests.
const snap::ConditionList* edited_conditions(const Game& game, const ConditionKey& key);

}  // namespace ziz::game
