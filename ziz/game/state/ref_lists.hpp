#pragma once
// Lists of references the game keeps in order, each with an index beside
// it, so that asking whether an entry is listed costs the same however long
// a session has made the list. Every writer goes through the list's own
// operations, which keep the two in step.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

// The temporary inventory references: (owner, item) pairs, pair n being
// the reference TEMP_INVENTORY_REF_FIRST + n. The index finds the first
// slot of a pair; pairs are never removed.
class TempInventoryRefs {
 public:
  using Pair = std::pair<std::uint32_t, std::uint32_t>;

  TempInventoryRefs() = default;
  TempInventoryRefs(std::initializer_list<Pair> pairs);
  TempInventoryRefs& operator=(std::initializer_list<Pair> pairs);

  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  const Pair& operator[](std::size_t slot) const { return pairs_[slot]; }
  const Pair& back() const { return pairs_.back(); }
  std::vector<Pair>::const_iterator begin() const { return pairs_.begin(); }
  std::vector<Pair>::const_iterator end() const { return pairs_.end(); }
  const std::vector<Pair>& pairs() const { return pairs_; }

  // The first slot holding the pair; none when it is not listed.
  std::optional<std::size_t> slot_of(Pair pair) const;
  void push_back(Pair pair);
  void emplace_back(std::uint32_t owner, std::uint32_t item) { push_back({owner, item}); }
  // New slots hold the pair (0, 0).
  void resize(std::size_t n);
  void clear();

  friend bool operator==(const TempInventoryRefs& a, const std::vector<Pair>& b) { return a.pairs_ == b; }

 private:
  std::size_t home_of(Pair pair) const;
  void index(std::uint32_t slot);
  void rebuild(std::size_t buckets);

  std::vector<Pair> pairs_;
  // Open addressing by linear probing: slot + 1 of a pair's first entry, 0
  // for a free bucket. A power of two, at most half full.
  std::vector<std::uint32_t> buckets_;
  std::size_t indexed_ = 0;
  KeyedHash<std::uint64_t> hash_;
};

// The references due an OnLoad event, in the order they came due, listed
// once each by `add`.
class PendingOnLoad {
 public:
  PendingOnLoad() = default;
  explicit PendingOnLoad(std::vector<std::uint32_t> refs);
  PendingOnLoad(std::initializer_list<std::uint32_t> refs) : PendingOnLoad(std::vector<std::uint32_t>(refs)) {}

  std::size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  std::vector<std::uint32_t>::const_iterator begin() const { return refs_.begin(); }
  std::vector<std::uint32_t>::const_iterator end() const { return refs_.end(); }
  const std::vector<std::uint32_t>& refs() const { return refs_; }

  bool contains(std::uint32_t ref) const { return listed_.contains(ref); }
  // Appends the reference unless it is listed already.
  void add(std::uint32_t ref);
  // Takes every entry of the reference out of the list.
  void remove(std::uint32_t ref);
  void clear();

  friend bool operator==(const PendingOnLoad& a, const std::vector<std::uint32_t>& b) { return a.refs_ == b; }

 private:
  std::vector<std::uint32_t> refs_;
  HashSet<std::uint32_t> listed_;
};

}  // namespace ziz::game
