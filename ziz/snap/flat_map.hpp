#pragma once
// A table of "game.snap" kept as one vector of entries sorted by key. The
// cook tool writes such tables in key order, so reading one appends, and a
// lookup is a binary search over contiguous entries instead of a walk of map
// nodes (600,000 placed references are one allocation, not 600,000).
//
// The interface is the part of `std::map` the world's users need; entries
// are `std::pair<K, V>`. Unlike a map, inserting a key below the last one
// moves the entries after it and invalidates references to them: the tables
// are built once, by the reader or a test, and only read afterwards.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/base/os_memory.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

template <class K, class V>
class FlatMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using container_type = std::vector<value_type>;
  using iterator = typename container_type::iterator;
  using const_iterator = typename container_type::const_iterator;
  using size_type = std::size_t;

  FlatMap() = default;
  FlatMap(std::initializer_list<value_type> entries) {
    items_.reserve(entries.size());
    for (const value_type& e : entries) insert_or_assign(e.first, e.second);
  }

  // Entries in the order a file gave them: sorted by key, and of equal keys
  // the later one kept, as if each had been inserted over the one before.
  // Entries already in strict key order (what the cook tool writes) are
  // taken as they stand; a reader that saw the keys go by says so with
  // `in_key_order`, sparing a second walk of a table larger than the cache.
  static FlatMap from_entries(container_type items, bool in_key_order = false) {
    const auto out_of_order = [](const value_type& a, const value_type& b) { return !(a.first < b.first); };
    if (!in_key_order && std::adjacent_find(items.begin(), items.end(), out_of_order) != items.end()) {
      std::stable_sort(items.begin(), items.end(),
                       [](const value_type& a, const value_type& b) { return a.first < b.first; });
      auto kept = items.begin();
      for (auto it = items.begin(); it != items.end();) {
        auto next = std::next(it);
        while (next != items.end() && !(it->first < next->first)) it = next++;
        if (kept != it) *kept = std::move(*it);
        ++kept;
        it = next;
      }
      items.erase(kept, items.end());
    }
    FlatMap m;
    m.items_ = std::move(items);
    return m;
  }

  iterator begin() noexcept { return items_.begin(); }
  iterator end() noexcept { return items_.end(); }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }
  const_iterator cbegin() const noexcept { return items_.begin(); }
  const_iterator cend() const noexcept { return items_.end(); }
  auto rbegin() noexcept { return items_.rbegin(); }
  auto rend() noexcept { return items_.rend(); }
  auto rbegin() const noexcept { return items_.rbegin(); }
  auto rend() const noexcept { return items_.rend(); }

  size_type size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  void reserve(size_type n) { items_.reserve(n); }
  void clear() noexcept { items_.clear(); }

  iterator lower_bound(const K& k) { return std::partition_point(begin(), end(), below(k)); }
  const_iterator lower_bound(const K& k) const { return std::partition_point(begin(), end(), below(k)); }
  iterator upper_bound(const K& k) { return std::partition_point(begin(), end(), not_above(k)); }
  const_iterator upper_bound(const K& k) const { return std::partition_point(begin(), end(), not_above(k)); }

  iterator find(const K& k) {
    auto it = lower_bound(k);
    return it != end() && !(k < it->first) ? it : end();
  }
  const_iterator find(const K& k) const {
    auto it = lower_bound(k);
    return it != end() && !(k < it->first) ? it : end();
  }
  bool contains(const K& k) const { return find(k) != end(); }
  size_type count(const K& k) const { return contains(k) ? 1 : 0; }

  V& at(const K& k) {
    auto it = find(k);
    if (it == end()) throw std::out_of_range("FlatMap::at: no such key");
    return it->second;
  }
  const V& at(const K& k) const {
    auto it = find(k);
    if (it == end()) throw std::out_of_range("FlatMap::at: no such key");
    return it->second;
  }
  V& operator[](const K& k) { return try_emplace(k).first->second; }

  template <class... A>
  std::pair<iterator, bool> try_emplace(const K& k, A&&... args) {
    auto at = end();
    if (!items_.empty() && !(items_.back().first < k)) {  // not an append
      at = lower_bound(k);
      if (!(k < at->first)) return {at, false};
    }
    at = items_.emplace(at, std::piecewise_construct, std::forward_as_tuple(k),
                        std::forward_as_tuple(std::forward<A>(args)...));
    return {at, true};
  }
  template <class... A>
  std::pair<iterator, bool> emplace(const K& k, A&&... args) {
    return try_emplace(k, std::forward<A>(args)...);
  }
  std::pair<iterator, bool> emplace(value_type e) { return try_emplace(e.first, std::move(e.second)); }
  std::pair<iterator, bool> insert(value_type e) { return try_emplace(e.first, std::move(e.second)); }
  template <class... A>
  iterator emplace_hint(const_iterator, const K& k, A&&... args) {
    return try_emplace(k, std::forward<A>(args)...).first;
  }
  template <class M>
  std::pair<iterator, bool> insert_or_assign(const K& k, M&& v) {
    auto [it, inserted] = try_emplace(k, std::forward<M>(v));
    if (!inserted) it->second = std::forward<M>(v);
    return {it, inserted};
  }

  iterator erase(const_iterator pos) { return items_.erase(pos); }
  iterator erase(const_iterator first, const_iterator last) { return items_.erase(first, last); }
  size_type erase(const K& k) {
    auto it = find(k);
    if (it == end()) return 0;
    items_.erase(it);
    return 1;
  }

  friend bool operator==(const FlatMap&, const FlatMap&) = default;

 private:
  static auto below(const K& k) {
    return [&k](const value_type& e) { return e.first < k; };
  }
  static auto not_above(const K& k) {
    return [&k](const value_type& e) { return !(k < e.first); };
  }

  container_type items_;
};

// A map ordered by key read into one sorted vector; a repeated key keeps the
// later value, as with `read_ordered_map`.
template <class K, class V, class FK, class FV>
Result<FlatMap<K, V>> read_flat_map(SnapReader& r, FK&& read_key, FV&& read_value) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  typename FlatMap<K, V>::container_type items;
  reserve_capped(items, r, count);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto k = ZIZ_TRY(read_key(r));
    auto v = ZIZ_TRY(read_value(r));
    items.emplace_back(std::move(k), std::move(v));
  }
  return FlatMap<K, V>::from_entries(std::move(items));
}

// As `read_flat_map`, for large records read straight into their entry by
// `read_into(r, V&)`. No entry takes fewer than `min_entry_bytes` bytes of
// the stream, which bounds the reservation a false count can cause.
template <class K, class V, class FK, class FV>
Result<FlatMap<K, V>> read_flat_map_in_place(SnapReader& r, std::uint64_t min_entry_bytes, FK&& read_key,
                                             FV&& read_into) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  typename FlatMap<K, V>::container_type items;
  // A source that knows its size bounds the entries by its bytes: the whole
  // table is reserved at once, never regrown (a regrowth holds the old and
  // the new vector together).
  if (const std::uint64_t rest = r.max_remaining(); rest != UINT64_MAX)
    items.reserve(static_cast<std::size_t>(std::min(count, rest / std::max<std::uint64_t>(min_entry_bytes, 1))));
  else
    reserve_capped(items, capped(r, count));
  // The world's references fill a hundred megabytes or more in one go.
  back_with_huge_pages(items.data(), items.capacity() * sizeof(typename FlatMap<K, V>::value_type));
  bool in_key_order = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto k = ZIZ_TRY(read_key(r));
    if (!items.empty() && !(items.back().first < k)) in_key_order = false;
    ZIZ_TRY(read_into(r, items.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(k)),
                                            std::forward_as_tuple())
                             .second));
  }
  return FlatMap<K, V>::from_entries(std::move(items), in_key_order);
}

}  // namespace ziz::snap
