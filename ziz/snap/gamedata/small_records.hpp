#pragma once
// Caravan cards, actor-value texts, the four-flag records, quest objectives
// with their targets, and the signed-key list cache.

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Tag 0 is a numbered card carrying its number; tags 1 to 4 are the four
// other ranks and carry nothing (`number` stays 0).
struct Rank {
  std::uint8_t tag = 0;
  std::uint8_t number = 0;
  friend bool operator==(const Rank&, const Rank&) = default;
};

struct CaravanCard {
  std::string text_a;
  std::uint8_t suit = 0;  // variant 0 to 4
  Rank rank;
  std::optional<std::string> text_b;
  std::optional<std::string> text_c;
  friend bool operator==(const CaravanCard&, const CaravanCard&) = default;
};

// An actor value's name is `text_b` when it holds more than white space,
// else `text_a`.
struct ActorValueTexts {
  std::string text_a;
  std::string text_b;
  std::string text_c;
  std::optional<std::string> text_d;
  friend bool operator==(const ActorValueTexts&, const ActorValueTexts&) = default;
};

struct FourFlagRecord {
  std::optional<std::uint32_t> number;
  std::optional<std::int32_t> signed_number;
  bool flag_a = false;  // the one the crime rules read
  bool flag_b = false;
  bool flag_c = false;
  bool flag_d = false;
  friend bool operator==(const FourFlagRecord&, const FourFlagRecord&) = default;
};

struct ConditionedTarget {
  std::optional<std::uint32_t> number;
  bool flag = false;
  ConditionList conditions;
  friend bool operator==(const ConditionedTarget&, const ConditionedTarget&) = default;
};

// One objective of a quest.
struct IndexedEntry {
  std::int32_t number = 0;
  std::optional<std::string> text;
  std::vector<ConditionedTarget> targets;
  friend bool operator==(const IndexedEntry&, const IndexedEntry&) = default;
};

// Lists by signed key, filled further at run time as a cache: lookups take
// the shared lock, inserts the exclusive one. Moving is for building only.
class I32KeyedLists {
 public:
  using Map = HashMap<std::int32_t, std::vector<std::uint32_t>>;

  I32KeyedLists() = default;
  explicit I32KeyedLists(Map map) : map_(std::move(map)) {}
  I32KeyedLists(I32KeyedLists&& o) noexcept : map_(std::move(o.map_)) {}
  I32KeyedLists& operator=(I32KeyedLists&& o) noexcept {
    map_ = std::move(o.map_);
    return *this;
  }

  std::optional<std::vector<std::uint32_t>> find(std::int32_t key) const {
    std::shared_lock guard(lock_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }
  // Keeps a list already there (another thread may have computed it first).
  void insert(std::int32_t key, std::vector<std::uint32_t> list) const {
    std::unique_lock guard(lock_);
    map_.try_emplace(key, std::move(list));
  }
  Map copy_map() const {
    std::shared_lock guard(lock_);
    return map_;
  }

 private:
  mutable std::shared_mutex lock_;
  mutable Map map_;
};

// "Rank: no variant {}" past tag 4.
Result<Rank> read_rank(SnapReader& r);
// "Suit: no variant {}" past index 4.
Result<CaravanCard> read_caravan_card(SnapReader& r);
Result<ActorValueTexts> read_actor_value_info(SnapReader& r);
Result<FourFlagRecord> read_four_flag_record(SnapReader& r);
Result<ConditionedTarget> read_conditioned_target(SnapReader& r);
Result<IndexedEntry> read_indexed_entry(SnapReader& r);
Result<I32KeyedLists> read_i32_u32_list_map(SnapReader& r);

Result<FormTable<CaravanCard>> read_caravan_card_map(SnapReader& r);
Result<FormTable<ActorValueTexts>> read_actor_value_text_map(SnapReader& r);
Result<FormTable<FourFlagRecord>> read_four_flag_record_map(SnapReader& r);

}  // namespace ziz::snap
