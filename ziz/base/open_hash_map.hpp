#pragma once
// Open-addressed tables under the keyed hash, for tables filled once from a
// file with a count known in advance.
//
// `ProbeIndex` finds the entries of a table kept elsewhere (an array of
// records, a pool) by their key's hash: a power of two of (entry, hash)
// slots, at most half full, probed in a straight run from the slot the hash
// names. The slots keep each key's hash, so that growing the index touches
// neither the keys nor the hasher.
//
// `OpenHashMap<K, V>` is a map on one: its entries lie together in one array
// in the order they were first put (the order does not change from run to
// run, but no output may rest on it either), and the index costs 16 to 32
// bytes an entry, against the 40 of a `HashMap` entry's node and bucket.
// Entries are read through the iterators; values change through
// `operator[]`, `try_emplace` and `insert_or_assign`. There is no erase.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz {

class ProbeIndex {
 public:
  static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

  struct Slot {
    std::uint32_t entry = NONE;  // the entry's place in its table; NONE for a free slot
    std::uint32_t hash = 0;      // the low 32 bits of its key's hash
  };

  ProbeIndex() noexcept = default;
  ProbeIndex(const ProbeIndex&) = default;
  ProbeIndex(ProbeIndex&& o) noexcept : slots_(std::exchange(o.slots_, {})) {}
  ProbeIndex& operator=(const ProbeIndex&) = default;
  ProbeIndex& operator=(ProbeIndex&& o) noexcept {
    slots_ = std::exchange(o.slots_, {});
    return *this;
  }
  ~ProbeIndex() = default;

  // The entry filed under `hash` for which `is_key(entry)` holds; NONE for none.
  template <class IsKey>
  std::uint32_t find(std::uint32_t hash, IsKey&& is_key) const {
    if (slots_.empty()) return NONE;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.entry == NONE || (s.hash == hash && is_key(s.entry))) return s.entry;
    }
  }

  // The slot of the entry filed under `hash` for which `is_key(entry)` holds,
  // or else the free slot where its probe run ends, into which the caller
  // files the new entry. Call `make_room` first.
  template <class IsKey>
  Slot& probe(std::uint32_t hash, IsKey&& is_key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.entry == NONE || (s.hash == hash && is_key(s.entry))) return s;
    }
  }

  // Asks for the slot a probe under `hash` starts at ahead of the probe,
  // for a reader that files many keys in a row into an index larger than
  // the nearest cache: each key's slot is met in no order.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
  }

  // Room for `entries` entries with the index at most half full; a growth
  // moves every slot, so it comes before a probe, never between a probe and
  // the filing of its slot.
  void make_room(std::size_t entries) {
    if (entries > slots_.size() / 2) grow(entries);
  }
  // Gives back the slots that `entries` entries do not need, as when a
  // file's count claimed more entries than its keys made.
  void shrink_to(std::size_t entries) {
    if (slots_.size() > MIN_SLOTS && entries <= slots_.size() / 4) grow(entries);
  }

  // A reservation of n entries takes fewer slots than this many an entry
  // (or the least index's 16).
  static constexpr std::size_t MAX_SLOTS_AN_ENTRY = 4;

 private:
  static constexpr std::size_t MIN_SLOTS = 16;
  // At least twice `entries` slots, however many there are now.
  void grow(std::size_t entries);

  std::vector<Slot> slots_;  // empty, or a power of two of slots
};

template <class K, class V, class Hash = KeyedHash<K>, class Equal = KeyedEqual<K>>
class OpenHashMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using iterator = const_iterator;  // a key changed in place would be lost to the index

  OpenHashMap() = default;
  // As a map's list of entries: of two equal keys the first is kept.
  OpenHashMap(std::initializer_list<value_type> entries) {
    reserve(entries.size());
    for (const value_type& e : entries) try_emplace(e.first, e.second);
  }
  OpenHashMap(const OpenHashMap&) = default;
  OpenHashMap(OpenHashMap&& o) noexcept
      : hash_(o.hash_), equal_(o.equal_), index_(std::move(o.index_)), entries_(std::exchange(o.entries_, {})) {}
  OpenHashMap& operator=(const OpenHashMap&) = default;
  OpenHashMap& operator=(OpenHashMap&& o) noexcept {
    hash_ = o.hash_;
    equal_ = o.equal_;
    index_ = std::move(o.index_);
    entries_ = std::exchange(o.entries_, {});
    return *this;
  }
  ~OpenHashMap() = default;

  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  // What `reserve` takes for each entry, for readers that bound what a
  // file's count may reserve.
  static constexpr std::size_t RESERVED_BYTES_AN_ENTRY =
      sizeof(value_type) + ProbeIndex::MAX_SLOTS_AN_ENTRY * sizeof(ProbeIndex::Slot);
  void reserve(size_type n) {
    index_.make_room(n);
    entries_.reserve(n);
  }
  // Gives back the room reserved beyond the entries there are.
  void shrink_to_fit() {
    entries_.shrink_to_fit();
    index_.shrink_to(entries_.size());
  }

  template <class Q = K>
  const_iterator find(const Q& key) const {
    const std::uint32_t e = index_.find(hash_of(key), is_key(key));
    return e == ProbeIndex::NONE ? end() : begin() + e;
  }
  template <class Q = K>
  bool contains(const Q& key) const {
    return find(key) != end();
  }

  // Puts `key` with the value made from `args` unless it is there already.
  template <class KeyArg, class... Args>
  std::pair<const_iterator, bool> try_emplace(KeyArg&& key, Args&&... args) {
    return try_emplace_hashed(hash_of(key), std::forward<KeyArg>(key), std::forward<Args>(args)...);
  }
  template <class KeyArg, class ValueArg>
  std::pair<const_iterator, bool> emplace(KeyArg&& key, ValueArg&& value) {
    return try_emplace(std::forward<KeyArg>(key), std::forward<ValueArg>(value));
  }
  template <class KeyArg, class ValueArg>
  std::pair<const_iterator, bool> insert_or_assign(KeyArg&& key, ValueArg&& value) {
    return insert_or_assign_hashed(hash_of(key), std::forward<KeyArg>(key), std::forward<ValueArg>(value));
  }
  template <class KeyArg>
  V& operator[](KeyArg&& key) {
    return value_at(try_emplace(std::forward<KeyArg>(key)).first);
  }

  // For a reader that files many keys in a row: a key's hash taken once,
  // its slot asked for (`prefetch`) a few keys before it is filed under it
  // (`insert_or_assign_hashed`, as `insert_or_assign`).
  template <class Q>
  std::uint32_t hash_of(const Q& key) const {
    return static_cast<std::uint32_t>(hash_(key));
  }
  void prefetch(std::uint32_t hash) const { index_.prefetch(hash); }
  template <class KeyArg, class ValueArg>
  std::pair<const_iterator, bool> insert_or_assign_hashed(std::uint32_t hash, KeyArg&& key, ValueArg&& value) {
    auto put = try_emplace_hashed(hash, std::forward<KeyArg>(key), std::forward<ValueArg>(value));
    if (!put.second) value_at(put.first) = std::forward<ValueArg>(value);
    return put;
  }

  // Equal when they hold the same entries, whatever order they were put in.
  friend bool operator==(const OpenHashMap& a, const OpenHashMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
      const auto it = b.find(key);
      if (it == b.end() || !(it->second == value)) return false;
    }
    return true;
  }

 private:
  template <class KeyArg, class... Args>
  std::pair<const_iterator, bool> try_emplace_hashed(std::uint32_t hash, KeyArg&& key, Args&&... args) {
    index_.make_room(entries_.size() + 1);
    ProbeIndex::Slot& slot = index_.probe(hash, is_key(key));
    if (slot.entry != ProbeIndex::NONE) return {begin() + slot.entry, false};
    // The slot is filed only once the entry is made, so that a failure to
    // make it leaves the map as it was.
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<KeyArg>(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    slot = {static_cast<std::uint32_t>(entries_.size() - 1), hash};
    return {end() - 1, true};
  }
  template <class Q>
  auto is_key(const Q& key) const {
    return [this, &key](std::uint32_t e) { return equal_(entries_[e].first, key); };
  }
  V& value_at(const_iterator it) { return entries_[static_cast<size_type>(it - begin())].second; }

  Hash hash_;
  [[no_unique_address]] Equal equal_;
  ProbeIndex index_;
  std::vector<value_type> entries_;
};

}  // namespace ziz
