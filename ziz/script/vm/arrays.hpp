#pragma once
// The extender's array store of one game: lists, maps and string maps under
// 32-bit ids (never 0), reference-counted, beside the texts of string
// variables and the JIP data that travels with them.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::script {

enum class ArrayKind : std::uint8_t { List = 0, Map = 1, StringMap = 2 };

// A number key or a text key; scripts see them as number and text values.
struct ArrayKey {
  std::variant<double, std::string> v;

  ArrayKey() : v(0.0) {}
  ArrayKey(double x) : v(x) {}                 // NOLINT
  ArrayKey(std::string s) : v(std::move(s)) {}  // NOLINT
  ArrayKey(const char* s) : v(std::string(s)) {}  // NOLINT

  const double* as_num() const { return std::get_if<double>(&v); }
  const std::string* as_str() const { return std::get_if<std::string>(&v); }
  friend bool operator==(const ArrayKey&, const ArrayKey&) = default;
};

// A number key as a number, a text key as a text.
ScriptValue key_to_value(const ArrayKey& key);

using ArrayElement = std::pair<ArrayKey, ScriptValue>;

struct ArrayEntry {
  std::vector<ArrayElement> entries;
  std::uint32_t refs = 0;  // 0: new, not yet referenced
  ArrayKind kind = ArrayKind::List;
  friend bool operator==(const ArrayEntry&, const ArrayEntry&) = default;
};

// The entries of one named map of the JIP and ShowOff stores in ascending
// key order, each key once. The setters, getters and erase find a key in log
// time whatever order a script inserts in; `at` reads by position (the
// GetFirst/GetNext cursor counts positions) from the place it last read,
// which inserts and erases keep right, so a walk costs one step per entry.
// That place is no part of the value: copies start without it and equality
// ignores it.
template <class K, class V>
class PlacedMap {
 public:
  using Map = std::map<K, V>;
  using key_type = K;
  using mapped_type = V;
  using key_compare = typename Map::key_compare;
  using value_type = typename Map::value_type;
  using const_iterator = typename Map::const_iterator;

  PlacedMap() = default;
  PlacedMap(std::initializer_list<std::pair<K, V>> entries) {
    for (const auto& [key, value] : entries) set(key, value);
  }
  PlacedMap(const PlacedMap& o) : entries_(o.entries_) {}
  PlacedMap(PlacedMap&& o) noexcept : entries_(std::move(o.entries_)) { o.forget(); }
  PlacedMap& operator=(const PlacedMap& o) {
    if (this != &o) {
      entries_ = o.entries_;
      forget();
    }
    return *this;
  }
  PlacedMap& operator=(PlacedMap&& o) noexcept {
    if (this != &o) {
      entries_ = std::move(o.entries_);
      forget();
      o.forget();
    }
    return *this;
  }
  ~PlacedMap() = default;

  const V* find(const K& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // Replaces the value of a key it holds, else inserts the entry.
  void set(const K& key, V value) {
    const bool inserted = entries_.insert_or_assign(key, std::move(value)).second;
    // An entry before the place moves it one position on.
    if (inserted && placed_ && (place_ == entries_.end() || entries_.key_comp()(key, place_->first))) ++place_position_;
  }
  // Whether the key was there.
  bool erase(const K& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    if (placed_) {
      if (it == place_) place_ = std::next(place_);  // its position now holds the next entry
      else if (place_ == entries_.end() || entries_.key_comp()(key, place_->first)) --place_position_;
    }
    entries_.erase(it);
    return true;
  }
  // Drops every entry whose key `gone` (ascending) holds.
  void erase_all(const std::vector<K>& gone) {
    if (gone.empty()) return;
    std::erase_if(entries_, [&](const value_type& e) { return std::ranges::binary_search(gone, e.first); });
    forget();
  }
  void clear() {
    entries_.clear();
    forget();
  }
  // The entry at a position in key order; null at or past the end.
  const value_type* at(std::uint64_t position) const {
    const std::uint64_t n = entries_.size();
    if (position >= n) return nullptr;
    // From the nearest of the front, the back and the last place read.
    const_iterator it = entries_.begin();
    std::uint64_t at = 0;
    const std::uint64_t from_place =
        placed_ ? (position > place_position_ ? position - place_position_ : place_position_ - position) : n;
    if (from_place <= std::min(position, n - position)) {
      it = place_;
      at = place_position_;
    } else if (n - position < position) {
      it = entries_.end();
      at = n;
    }
    for (; at < position; ++at) ++it;
    for (; at > position; --at) --it;
    place_ = it;
    place_position_ = at;
    placed_ = true;
    return &*it;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  friend bool operator==(const PlacedMap& a, const PlacedMap& b) { return a.entries_ == b.entries_; }

 private:
  void forget() const { placed_ = false; }

  Map entries_;
  // The last place read: an entry (or the end) and its position.
  mutable bool placed_ = false;
  mutable const_iterator place_;
  mutable std::uint64_t place_position_ = 0;
};

// A reference map: reference id -> value.
using RefMapEntries = PlacedMap<std::uint32_t, ScriptValue>;
// A string map: lookup key (lower case) -> the key as given and its value.
using StringMapEntries = PlacedMap<std::string, std::pair<std::string, ScriptValue>>;

// The JIP LN and ShowOff data kept beside the arrays. Keys are the qualified
// names the JIP functions build; the cursors are never saved.
struct JipStore {
  // Owner id -> variable name -> its values (never an empty list).
  std::map<std::uint32_t, std::map<std::string, std::vector<ScriptValue>>> aux;
  // Map name -> its entries.
  std::map<std::string, RefMapEntries> refmaps;
  std::map<std::string, std::uint64_t> refmap_cursors;
  // Map name -> its entries.
  std::map<std::string, StringMapEntries> strmaps;
  std::map<std::string, std::uint64_t> strmap_cursors;
  friend bool operator==(const JipStore&, const JipStore&) = default;
};

struct ArrayStore {
  std::map<std::uint32_t, std::string> strings;  // string variables' texts by id
  std::map<std::uint32_t, ArrayEntry> arrays;
  std::uint32_t next = 0;  // the id most recently handed out (arrays and strings alike)
  JipStore jip;            // persistent, saved
  JipStore jip_temp;       // names beginning with '*'; never saved
  std::vector<std::uint32_t> new_ids;  // created since the last sweep
  // Statement lists under way. Never saved: a list nested in a statement
  // sweeps only what its own statements made, never what the statements
  // around it still hold (see `sweep_new_arrays`).
  std::uint32_t open_lists = 0;

  friend bool operator==(const ArrayStore&, const ArrayStore&) = default;
};

// Numbers before texts; numbers by value (-0 is 0), a NaN after every other
// number and equal only to a NaN, so that an order stays an order whatever a
// saved array holds (scripts cannot make a NaN key); texts by their full
// Unicode lower case, byte by byte, a prefix first.
std::weak_ordering compare_array_keys(const ArrayKey& a, const ArrayKey& b);

// What one array may hold once a function has built or grown it: at most
// the elements of the longest list the array functions make, and at most
// so many bytes of text in its keys and values.
inline constexpr std::size_t ARRAY_ELEMENT_CAP = 1000001;
inline constexpr std::size_t ARRAY_TEXT_BYTES_CAP = std::size_t{64} << 20;

// The bytes of the texts of one element: a text key and a text value.
std::size_t element_text_bytes(const ArrayElement& element);
std::size_t elements_text_bytes(const std::vector<ArrayElement>& elements);
// Fails with a script error when an array of `elements` elements holding
// `text_bytes` bytes of text would pass the budget; callers check before
// they allocate.
VmResult<void> check_array_budget(std::size_t elements, std::size_t text_bytes);

// A fresh id: `next` advanced past 0 and past ids in use.
std::uint32_t allocate_array_id(ArrayStore& store);

// Retains the arrays the values name, shapes the elements by kind and
// inserts the array unreferenced; it lives until the next sweep unless
// something retains it.
std::uint32_t new_array(ArrayStore& store, ArrayKind kind, std::vector<ArrayElement> elements);

ArrayEntry* array_get(ArrayStore& store, std::uint32_t id);
const ArrayEntry* array_get(const ArrayStore& store, std::uint32_t id);

ScriptValue* find_element(ArrayEntry& entry, const ArrayKey& key);
const ScriptValue* find_element(const ArrayEntry& entry, const ArrayKey& key);

// Keys 0, 1, 2 ... in element order; lists only.
void renumber_list(ArrayEntry& entry);

// A stable sort that stays in bounds whatever the comparison answers (NaN
// keys and values make the orders inconsistent, which the standard sorts do
// not allow): an insertion sort up to 20 elements, a merge sort above.
template <class T, class Less>
void bounded_stable_sort(std::vector<T>& v, Less less) {
  const std::size_t n = v.size();
  if (n <= 20) {
    for (std::size_t i = 1; i < n; ++i) {
      std::size_t j = i;
      while (j > 0 && less(v[i], v[j - 1])) --j;
      if (j != i)
        std::rotate(v.begin() + static_cast<std::ptrdiff_t>(j), v.begin() + static_cast<std::ptrdiff_t>(i),
                    v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    return;
  }
  std::vector<T> buf(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(v[j], v[i]) ? std::move(v[j++]) : std::move(v[i++]);
      while (i < mid) buf[k++] = std::move(v[i++]);
      while (j < hi) buf[k++] = std::move(v[j++]);
    }
    v.swap(buf);
  }
}

// Sorts by key (stable) and keeps the first of equal keys.
void sort_unique_keys(std::vector<ArrayElement>& elements);

void retain_array(ArrayStore& store, const ScriptValue& value);
// Drops one reference; an array left without any goes, releasing what it holds.
void release_value(ArrayStore& store, const ScriptValue& value);
// Removes the arrays created since the last sweep that nothing retained;
// with `from`, only those listed in `new_ids` from that position on, the
// earlier ones being held by statements still under way.
void sweep_new_arrays(ArrayStore& store, std::size_t from = 0);
// Restores a saved array under its own id; its counts already hold its elements.
void insert_array_with_id(ArrayStore& store, std::uint32_t id, ArrayEntry entry);

// The type name of a value as the extender's TypeOf gives it.
std::string_view value_type_name(const ArrayStore* store, const ScriptValue& value);

}  // namespace ziz::script
