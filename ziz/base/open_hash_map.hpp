#pragma once
// Open-addressed tables under the keyed hash, for tables filled once from a
// file with a count known in advance.
//
// `ProbeIndex` finds the entries of a table kept elsewhere (an array of
// records, a pool) by their key's hash: a power of two of 4-byte slots, at
// most half full, probed in a straight run from the slot the hash names.
// Each slot keeps its entry's place in the table in its low bits (as many as
// the slot count's) and the hash's bits above those, which the slot's place
// stands for, so that most probes that meet another key tell it apart
// without reading the table. Growing the index files every entry again under
// its key's hash, asked of the table.
//
// `OpenHashMap<K, V>` is a map on one: its entries lie together in one array
// in the order they were first put (the order does not change from run to
// run, but no output may rest on it either), and the index costs 8 to 16
// bytes an entry, against the 40 of a `HashMap` entry's node and bucket.
// Entries are read through the iterators; values change through
// `operator[]`, `try_emplace` and `insert_or_assign`. There is no erase.
//
// `OpenTextMap<V>` is one keyed by text, its keys' texts kept together in
// blocks it owns rather than in a string an entry.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz {

class ProbeIndex {
 public:
  static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

  // Where a probe ended: the slot of the entry it looked for, or the free
  // slot that ends its run (`entry` NONE), into which a new entry is filed.
  struct Place {
    std::uint32_t* slot;
    std::uint32_t entry;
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
    const std::uint32_t mask = this->mask();
    for (std::uint32_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t s = slots_[i];
      if (s == NONE) return NONE;
      if (((s ^ hash) & ~mask) == 0 && is_key(s & mask)) return s & mask;
    }
  }

  // The place of the entry filed under `hash` for which `is_key(entry)`
  // holds, or else of the free slot where its probe run ends, for `file`.
  // Call `make_room` first.
  template <class IsKey>
  Place probe(std::uint32_t hash, IsKey&& is_key) {
    const std::uint32_t mask = this->mask();
    for (std::uint32_t i = hash & mask;; i = (i + 1) & mask) {
      std::uint32_t& s = slots_[i];
      if (s == NONE) return {&s, NONE};
      if (((s ^ hash) & ~mask) == 0 && is_key(s & mask)) return {&s, s & mask};
    }
  }
  // Files `entry` under `hash` in the free slot a probe found.
  void file(Place p, std::uint32_t entry, std::uint32_t hash) noexcept { *p.slot = (hash & ~mask()) | entry; }

  // Asks for the slot a probe under `hash` starts at ahead of the probe,
  // for a reader that files many keys in a row into an index larger than
  // the nearest cache: each key's slot is met in no order.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask()], 1);
  }

  // Room for `entries` entries with the index at most half full, the
  // `held` entries there are (numbered from 0) filed again under
  // `hash_of(entry)` if it grows; a growth moves every slot, so it comes
  // before a probe, never between a probe and the filing of its slot.
  template <class HashOf>
  void make_room(std::size_t entries, std::size_t held, HashOf&& hash_of) {
    if (entries > slots_.size() / 2) refile(slot_count(entries), held, hash_of);
  }
  // Gives back the slots that `entries` entries, all there are, do not need,
  // as when a file's count claimed more entries than its keys made.
  template <class HashOf>
  void shrink_to(std::size_t entries, HashOf&& hash_of) {
    if (slots_.size() > MIN_SLOTS && entries <= slots_.size() / 4) refile(slot_count(entries), entries, hash_of);
  }

  // A reservation of n entries takes fewer slots than this many an entry
  // (or the least index's 16).
  static constexpr std::size_t MAX_SLOTS_AN_ENTRY = 4;
  static constexpr std::size_t SLOT_BYTES = sizeof(std::uint32_t);

 private:
  static constexpr std::size_t MIN_SLOTS = 16;
  // At least twice `entries` slots, a power of two.
  static std::size_t slot_count(std::size_t entries);
  std::uint32_t mask() const noexcept { return static_cast<std::uint32_t>(slots_.size() - 1); }

  template <class HashOf>
  void refile(std::size_t count, std::size_t held, HashOf& hash_of) {
    std::vector<std::uint32_t> slots(count, NONE);
    const auto mask = static_cast<std::uint32_t>(count - 1);
    for (std::size_t e = 0; e < held; ++e) {
      const std::uint32_t hash = hash_of(static_cast<std::uint32_t>(e));
      std::uint32_t i = hash & mask;
      while (slots[i] != NONE) i = (i + 1) & mask;
      slots[i] = (hash & ~mask) | static_cast<std::uint32_t>(e);
    }
    slots_ = std::move(slots);
  }

  // Empty, or a power of two of slots: NONE for a free one. An entry's
  // place is below half the slot count, so the top bit of its part of a
  // slot is clear and no filed slot reads as NONE.
  std::vector<std::uint32_t> slots_;
};

// Form ids and other 32-bit keys hash by tabulation, the rest by SipHash.
template <class K>
using OpenHash = std::conditional_t<std::is_same_v<K, std::uint32_t>, IdHash, KeyedHash<K>>;

template <class K, class V, class Hash = OpenHash<K>, class Equal = KeyedEqual<K>>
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
      sizeof(value_type) + ProbeIndex::MAX_SLOTS_AN_ENTRY * ProbeIndex::SLOT_BYTES;
  void reserve(size_type n) {
    index_.make_room(n, entries_.size(), entry_hash());
    entries_.reserve(n);
  }
  // Gives back the room reserved beyond the entries there are.
  void shrink_to_fit() {
    entries_.shrink_to_fit();
    index_.shrink_to(entries_.size(), entry_hash());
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
    index_.make_room(entries_.size() + 1, entries_.size(), entry_hash());
    const ProbeIndex::Place place = index_.probe(hash, is_key(key));
    if (place.entry != ProbeIndex::NONE) return {begin() + place.entry, false};
    // The slot is filed only once the entry is made, so that a failure to
    // make it leaves the map as it was.
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<KeyArg>(key)),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    index_.file(place, static_cast<std::uint32_t>(entries_.size() - 1), hash);
    return {end() - 1, true};
  }
  template <class Q>
  auto is_key(const Q& key) const {
    return [this, &key](std::uint32_t e) { return equal_(entries_[e].first, key); };
  }
  auto entry_hash() const {
    return [this](std::uint32_t e) { return hash_of(entries_[e].first); };
  }
  V& value_at(const_iterator it) { return entries_[static_cast<size_type>(it - begin())].second; }

  Hash hash_;
  [[no_unique_address]] Equal equal_;
  ProbeIndex index_;
  std::vector<value_type> entries_;
};

// Texts copied into blocks that never move, each text named by a 32-bit
// place: its block's number and where in the block it starts. An entry that
// holds a place and a length takes 8 bytes for its key's text, wherever the
// owner of the blocks is moved.
class TextBlocks {
 public:
  TextBlocks() noexcept = default;
  TextBlocks(const TextBlocks& o);
  TextBlocks& operator=(const TextBlocks& o) {
    TextBlocks copy(o);
    swap(copy);
    return *this;
  }
  TextBlocks(TextBlocks&& o) noexcept : blocks_(std::exchange(o.blocks_, {})), used_(std::exchange(o.used_, 0)) {}
  TextBlocks& operator=(TextBlocks&& o) noexcept {
    TextBlocks moved(std::move(o));
    swap(moved);
    return *this;
  }
  ~TextBlocks() = default;

  // Keeps a copy of `text`; its place, for `at` with its length (any place
  // for an empty text).
  std::uint32_t keep(std::string_view text);
  std::string_view at(std::uint32_t place, std::uint32_t size) const noexcept {
    if (size == 0) return {};
    return {blocks_[place >> OFFSET_BITS].data.get() + (place & OFFSET_MASK), size};
  }
  // Takes back the room of the text kept last, when what was to hold it
  // failed to be made.
  void give_back(std::uint32_t place, std::uint32_t size) noexcept {
    if (size != 0 && place >> OFFSET_BITS == blocks_.size() - 1 && (place & OFFSET_MASK) + size == used_) used_ -= size;
  }
  void swap(TextBlocks& o) noexcept {
    std::swap(blocks_, o.blocks_);
    std::swap(used_, o.used_);
  }

 private:
  static constexpr unsigned OFFSET_BITS = 16;
  static constexpr std::uint32_t OFFSET_MASK = (std::uint32_t{1} << OFFSET_BITS) - 1;
  // Blocks double from the least to the largest, so that a table of a few
  // keys takes little more than its texts, and one of tens of thousands a
  // few dozen blocks. A text longer than a quarter of the largest takes a
  // block of its own.
  static constexpr std::uint32_t MIN_BLOCK_BYTES = 256;
  static constexpr std::uint32_t MAX_BLOCK_BYTES = std::uint32_t{1} << OFFSET_BITS;

  struct Block {
    std::unique_ptr<char[]> data;
    std::uint32_t size = 0;
  };
  std::vector<Block> blocks_;
  std::uint32_t used_ = 0;  // bytes of the last block taken
};

// `OpenHashMap<std::string, V>`'s behaviour, each entry its key's place and
// length in the map's `TextBlocks` beside its value. Entries read as
// `std::pair<std::string_view, const V&>`, made as they are read.
template <class V, class Hash = KeyedHash<std::string_view>>
class OpenTextMap {
  struct Entry {
    std::uint32_t place = 0;
    std::uint32_t size = 0;
    V value{};
  };

 public:
  using key_type = std::string_view;
  using mapped_type = V;
  using value_type = std::pair<std::string_view, V>;
  using reference = std::pair<std::string_view, const V&>;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = OpenTextMap::value_type;
    using reference = OpenTextMap::reference;
    using difference_type = std::ptrdiff_t;
    struct pointer {
      reference entry;
      const reference* operator->() const noexcept { return &entry; }
    };

    const_iterator() = default;
    reference operator*() const noexcept { return {texts_->at(e_->place, e_->size), e_->value}; }
    pointer operator->() const noexcept { return {**this}; }
    const_iterator& operator++() noexcept {
      ++e_;
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator was = *this;
      ++e_;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.e_ == b.e_; }

   private:
    friend class OpenTextMap;
    const_iterator(const TextBlocks* texts, const Entry* e) noexcept : texts_(texts), e_(e) {}
    const TextBlocks* texts_ = nullptr;
    const Entry* e_ = nullptr;
  };
  using iterator = const_iterator;

  OpenTextMap() = default;
  // As a map's list of entries: of two equal keys the first is kept.
  OpenTextMap(std::initializer_list<value_type> entries) {
    reserve(entries.size());
    for (const value_type& e : entries) try_emplace(e.first, e.second);
  }
  OpenTextMap(const OpenTextMap&) = default;
  OpenTextMap(OpenTextMap&& o) noexcept
      : hash_(o.hash_),
        index_(std::move(o.index_)),
        entries_(std::exchange(o.entries_, {})),
        texts_(std::move(o.texts_)) {}
  OpenTextMap& operator=(const OpenTextMap&) = default;
  OpenTextMap& operator=(OpenTextMap&& o) noexcept {
    hash_ = o.hash_;
    index_ = std::move(o.index_);
    entries_ = std::exchange(o.entries_, {});
    texts_ = std::move(o.texts_);
    return *this;
  }
  ~OpenTextMap() = default;

  size_type size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return {&texts_, entries_.data()}; }
  const_iterator end() const noexcept { return {&texts_, entries_.data() + entries_.size()}; }

  // What `reserve` takes for each entry, besides the texts.
  static constexpr std::size_t RESERVED_BYTES_AN_ENTRY =
      sizeof(Entry) + ProbeIndex::MAX_SLOTS_AN_ENTRY * ProbeIndex::SLOT_BYTES;
  void reserve(size_type n) {
    index_.make_room(n, entries_.size(), entry_hash());
    entries_.reserve(n);
  }
  // Gives back the room reserved beyond the entries there are.
  void shrink_to_fit() {
    entries_.shrink_to_fit();
    index_.shrink_to(entries_.size(), entry_hash());
  }

  const_iterator find(std::string_view key) const {
    const std::uint32_t e = index_.find(hash_of(key), is_key(key));
    return e == ProbeIndex::NONE ? end() : at(e);
  }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Puts `key` with the value made from `args` unless it is there already;
  // only a new key's text is kept.
  template <class... Args>
  std::pair<const_iterator, bool> try_emplace(std::string_view key, Args&&... args) {
    return try_emplace_hashed(hash_of(key), key, std::forward<Args>(args)...);
  }
  template <class ValueArg>
  std::pair<const_iterator, bool> emplace(std::string_view key, ValueArg&& value) {
    return try_emplace(key, std::forward<ValueArg>(value));
  }
  template <class ValueArg>
  std::pair<const_iterator, bool> insert_or_assign(std::string_view key, ValueArg&& value) {
    return insert_or_assign_hashed(hash_of(key), key, std::forward<ValueArg>(value));
  }
  V& operator[](std::string_view key) { return value_at(try_emplace(key).first); }

  // For a reader that files many keys in a row, as `OpenHashMap`'s.
  std::uint32_t hash_of(std::string_view key) const { return static_cast<std::uint32_t>(hash_(key)); }
  void prefetch(std::uint32_t hash) const { index_.prefetch(hash); }
  template <class ValueArg>
  std::pair<const_iterator, bool> insert_or_assign_hashed(std::uint32_t hash, std::string_view key, ValueArg&& value) {
    auto put = try_emplace_hashed(hash, key, std::forward<ValueArg>(value));
    if (!put.second) value_at(put.first) = std::forward<ValueArg>(value);
    return put;
  }

  // Equal when they hold the same entries, whatever order they were put in.
  friend bool operator==(const OpenTextMap& a, const OpenTextMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
      const auto it = b.find(key);
      if (it == b.end() || !((*it).second == value)) return false;
    }
    return true;
  }

 private:
  template <class... Args>
  std::pair<const_iterator, bool> try_emplace_hashed(std::uint32_t hash, std::string_view key, Args&&... args) {
    index_.make_room(entries_.size() + 1, entries_.size(), entry_hash());
    const ProbeIndex::Place place = index_.probe(hash, is_key(key));
    if (place.entry != ProbeIndex::NONE) return {at(place.entry), false};
    if (key.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("OpenTextMap: key too long");
    const auto size = static_cast<std::uint32_t>(key.size());
    const std::uint32_t kept = texts_.keep(key);
    // The slot is filed only once the entry is made, so that a failure to
    // make it leaves the map as it was.
    try {
      entries_.push_back(Entry{kept, size, V(std::forward<Args>(args)...)});
    } catch (...) {
      texts_.give_back(kept, size);
      throw;
    }
    index_.file(place, static_cast<std::uint32_t>(entries_.size() - 1), hash);
    return {at(static_cast<std::uint32_t>(entries_.size() - 1)), true};
  }
  const_iterator at(std::uint32_t e) const noexcept { return {&texts_, entries_.data() + e}; }
  std::string_view key_at(std::uint32_t e) const noexcept { return texts_.at(entries_[e].place, entries_[e].size); }
  auto is_key(std::string_view key) const {
    return [this, key](std::uint32_t e) { return key_at(e) == key; };
  }
  auto entry_hash() const {
    return [this](std::uint32_t e) { return hash_of(key_at(e)); };
  }
  V& value_at(const_iterator it) { return entries_[static_cast<size_type>(it.e_ - entries_.data())].value; }

  Hash hash_;
  ProbeIndex index_;
  std::vector<Entry> entries_;
  TextBlocks texts_;
};

}  // namespace ziz
