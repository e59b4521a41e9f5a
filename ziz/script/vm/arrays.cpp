/*
 * Orders and looks up array entries by key, and manages the lifetime of arrays through reference
 * counts in an ArrayStore. A new array starts at count 0 and its id goes on `new_ids`; retaining
 * raises the count, releasing lowers it, and a sweep removes listed arrays still at 0. Lookup is a
 * binary search, so it relies on the entries being in `compare_array_keys` order, which sorting or
 * renumbering sets up on insertion. Code that changes entries directly has to keep both that order
 * and the counts of nested arrays right.
 */
#include "ziz/script/vm/arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "ziz/base/unicode.hpp"

namespace ziz::script {

ScriptValue key_to_value(const ArrayKey& key) {
  if (const double* n = key.as_num()) return ScriptValue::num(*n);
  return ScriptValue::str(*key.as_str());
}

std::weak_ordering compare_array_keys(const ArrayKey& a, const ArrayKey& b) {
  const double* na = a.as_num();
  const double* nb = b.as_num();
  if (na && nb) {
    const bool nan_a = std::isnan(*na), nan_b = std::isnan(*nb);
    // Both `<` and `>` answer false for a NaN, so without this branch it would pass as equivalent
    // to every number and break sorting and lookup.
    if (nan_a || nan_b) {
      if (nan_a == nan_b) return std::weak_ordering::equivalent;
      return nan_a ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    if (*na < *nb) return std::weak_ordering::less;
    if (*na > *nb) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  }
  if (na) return std::weak_ordering::less;
  if (nb) return std::weak_ordering::greater;
  const std::string& sa = *a.as_str();
  const std::string& sb = *b.as_str();
  // ASCII letters lower-case to ASCII and nothing else does: while both texts
  // are ASCII the bytes decide without building the lower-case copies.
  const std::size_t common = std::min(sa.size(), sb.size());
  bool ascii = true;
  for (std::size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(sa[i]), y = static_cast<unsigned char>(sb[i]);
    // A difference before the first non-ASCII byte has already returned: "a" against "bé" is
    // settled at the first byte.
    if ((x | y) & 0x80) {
      ascii = false;
      break;
    }
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  // Here the shared length matched, so the shorter text is a prefix of the longer and the unread
  // tail cannot matter: "ab" comes before "abÉ".
  if (ascii) {
    if (sa.size() == sb.size()) return std::weak_ordering::equivalent;
    return sa.size() < sb.size() ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  std::string la = unicode_lowercase(sa);
  std::string lb = unicode_lowercase(sb);
  int c = std::string_view(la).compare(lb);  // bytes, a prefix first
  if (c < 0) return std::weak_ordering::less;
  if (c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

// Numbers, references and nested arrays add nothing: "key" holding "value" counts 3 + 5 = 8, and
// the texts inside a nested array are not followed.
std::size_t element_text_bytes(const ArrayElement& element) {
  std::size_t n = 0;
  if (const std::string* k = element.first.as_str()) n += k->size();
  if (const auto* v = element.second.as_str()) n += v->text.size();
  return n;
}

std::size_t elements_text_bytes(const std::vector<ArrayElement>& elements) {
  std::size_t n = 0;
  for (const ArrayElement& e : elements) n += element_text_bytes(e);
  return n;
}

// Both limits are inclusive: 1000001 elements pass, 1000002 fail. When both are passed, the error
// names the elements.
VmResult<void> check_array_budget(std::size_t elements, std::size_t text_bytes) {
  if (elements > ARRAY_ELEMENT_CAP)
    return vm_fail(VmError::message(
        fmt::format("an array of {} elements is more than the {} an array may hold", elements, ARRAY_ELEMENT_CAP)));
  if (text_bytes > ARRAY_TEXT_BYTES_CAP)
    return vm_fail(VmError::message(fmt::format("an array holding {} bytes of text is more than the {} it may hold",
                                                text_bytes, ARRAY_TEXT_BYTES_CAP)));
  return {};
}

namespace {

// Wraps from the highest id to 1, since 0 is never an array's id.
std::uint32_t advance(std::uint32_t id) { return id == 0xFFFFFFFFu ? 1 : id + 1; }

bool key_less(const ArrayElement& a, const ArrayElement& b) {
  return compare_array_keys(a.first, b.first) < 0;
}

}  // namespace

void sort_unique_keys(std::vector<ArrayElement>& elements) {
  bounded_stable_sort(elements, key_less);
  std::vector<ArrayElement> out;
  out.reserve(elements.size());
  for (auto& e : elements) {
    // Sorting has put equal keys side by side in their given order, so comparing with the last
    // kept one is enough: keys 2:a, 1:b, 2:c become 1:b, 2:a.
    if (!out.empty() && compare_array_keys(out.back().first, e.first) == 0) continue;
    out.push_back(std::move(e));
  }
  elements = std::move(out);
}

std::uint32_t allocate_array_id(ArrayStore& store) {
  std::uint32_t id = advance(store.next);
  // Bounded: at most every id is in use once.
  for (std::size_t tries = 0; store.arrays.contains(id) && tries < store.arrays.size(); ++tries) id = advance(id);
  store.next = id;
  return id;
}

void renumber_list(ArrayEntry& entry) {
  if (entry.kind != ArrayKind::List) return;
  for (std::size_t i = 0; i < entry.entries.size(); ++i) entry.entries[i].first = ArrayKey(static_cast<double>(i));
}

std::uint32_t new_array(ArrayStore& store, ArrayKind kind, std::vector<ArrayElement> elements) {
  std::uint32_t id = allocate_array_id(store);
  ArrayEntry entry;
  entry.kind = kind;
  entry.entries = std::move(elements);
  if (kind == ArrayKind::List) renumber_list(entry);
  else sort_unique_keys(entry.entries);
  // Only what the array keeps holds a reference: a nested array of a
  // dropped duplicate key stays unreferenced and goes at the next sweep.
  for (const auto& e : entry.entries) retain_array(store, e.second);
  store.arrays.insert_or_assign(id, std::move(entry));
  store.new_ids.push_back(id);
  return id;
}

// The pointer leads into a map node: adding or removing other arrays leaves it valid, removing
// this one does not.
ArrayEntry* array_get(ArrayStore& store, std::uint32_t id) {
  auto it = store.arrays.find(id);
  return it == store.arrays.end() ? nullptr : &it->second;
}

const ArrayEntry* array_get(const ArrayStore& store, std::uint32_t id) {
  auto it = store.arrays.find(id);
  return it == store.arrays.end() ? nullptr : &it->second;
}

namespace {

template <class Entry>
auto find_in(Entry& entry, const ArrayKey& key) -> decltype(&entry.entries[0].second) {
  std::size_t n = entry.entries.size();
  if (n == 0) return nullptr;
  std::size_t base = 0, size = n;
  // `base` stays at 0 or at an entry not after the key. For 5 among keys 1, 2, 5 it moves 0, 1, 2
  // while `size` goes 3, 2, 1; the equality test below then tells a hit from a miss.
  while (size > 1) {
    std::size_t half = size / 2, mid = base + half;
    if (!(compare_array_keys(entry.entries[mid].first, key) > 0)) base = mid;
    size -= half;
  }
  if (compare_array_keys(entry.entries[base].first, key) == 0) return &entry.entries[base].second;
  return nullptr;
}

}  // namespace

ScriptValue* find_element(ArrayEntry& entry, const ArrayKey& key) { return find_in(entry, key); }
const ScriptValue* find_element(const ArrayEntry& entry, const ArrayKey& key) { return find_in(entry, key); }

void retain_array(ArrayStore& store, const ScriptValue& value) {
  if (const auto* a = value.as_array()) {
    if (ArrayEntry* e = array_get(store, a->id)) ++e->refs;
  }
}

namespace {

void release_id(ArrayStore& store, std::uint32_t first) {
  // An explicit work list instead of recursion, so a chain of 200,000 nested arrays cannot exhaust
  // the call stack.
  std::vector<std::uint32_t> work{first};
  while (!work.empty()) {
    std::uint32_t id = work.back();
    work.pop_back();
    auto it = store.arrays.find(id);
    if (it == store.arrays.end()) continue;
    std::uint32_t c = it->second.refs;
    it->second.refs = c == 0 ? 0 : c - 1;
    // Counts 0 and 1 both lead to removal, so releasing a new array that nothing retained drops it
    // at once.
    if (c > 1) continue;
    ArrayEntry gone = std::move(it->second);
    // The entry leaves the store before its elements are queued, so a cycle leading back to this
    // id finds nothing and ends.
    store.arrays.erase(it);
    // Pushed in reverse so that the elements release in element order.
    for (auto e = gone.entries.rbegin(); e != gone.entries.rend(); ++e) {
      if (const auto* a = e->second.as_array(); a && a->id != 0) work.push_back(a->id);
    }
  }
}

}  // namespace

void release_value(ArrayStore& store, const ScriptValue& value) {
  const auto* a = value.as_array();
  if (a == nullptr || a->id == 0) return;
  release_id(store, a->id);
}

void sweep_new_arrays(ArrayStore& store, std::size_t from) {
  if (store.new_ids.size() <= from) return;  // after most statements
  std::vector<std::uint32_t> ids;
  if (from == 0) {
    ids = std::move(store.new_ids);
    store.new_ids.clear();
  } else {
    // With `from` 2 and ids 4, 5, 6, 7 listed, 6 and 7 are examined while 4 and 5 stay listed.
    ids.assign(store.new_ids.begin() + static_cast<std::ptrdiff_t>(from), store.new_ids.end());
    store.new_ids.resize(from);
  }
  for (std::uint32_t id : ids) {
    ArrayEntry* e = array_get(store, id);
    // A nested array listed before its unretained holder has count 1 and is passed over here, then
    // goes when the holder is released. Listed after it, it may already be gone.
    if (e == nullptr || e->refs != 0) continue;
    e->refs = 1;
    release_id(store, id);
  }
}

void insert_array_with_id(ArrayStore& store, std::uint32_t id, ArrayEntry entry) {
  if (id == 0) return;
  if (entry.kind == ArrayKind::List) renumber_list(entry);
  else sort_unique_keys(entry.entries);
  // The id is not put on `new_ids`, so no sweep would collect this array at count 0; it starts
  // with one reference instead.
  if (entry.refs == 0) entry.refs = 1;
  // Later allocations go on from the highest id seen: with `next` at 3, restoring id 9 makes the
  // next new array 10.
  store.next = std::max(store.next, id);
  store.arrays.insert_or_assign(id, std::move(entry));
}

std::string_view value_type_name(const ArrayStore* store, const ScriptValue& value) {
  if (value.is_num()) return "Number";
  if (value.is_ref()) return "Form";
  if (value.is_str()) return "String";
  // Whatever is left by now has to be an array, as the result of `as_array` is used unchecked. A
  // null store or an id it lacks gives the bad-array name.
  const ArrayEntry* e = store ? array_get(*store, value.as_array()->id) : nullptr;
  if (e == nullptr) return "<Bad Array>";
  switch (e->kind) {
    case ArrayKind::List: return "Array";
    case ArrayKind::Map: return "Map";
    case ArrayKind::StringMap: return "StringMap";
  }
  // Reached when the stored kind is none of the three enumerators.
  return "<Bad Array>";
}

}  // namespace ziz::script
