/*
 * Turns script values into array keys and uses them to read, slice or store elements in the host's
 * array store. What a key means depends on the kind of the array, so an operation first converts
 * the key, which also checks that the store and the array exist, and then looks the array up again
 * to work on it. Only storing changes an existing array: it keeps lists numbered from 0 and the
 * other kinds sorted by key.
 */
#include "ziz/script/vm/elements.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/quat.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

namespace {

constexpr const char* NOT_AN_ARRAY = "[] of something that is not an array";
constexpr const char* NO_SUCH_ARRAY = "[] of an empty array variable";

}  // namespace

VmResult<ArrayStore*> wrap_array_store(ScriptHost& host) {
  ArrayStore* store = host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  return store;
}

VmResult<ArrayKey> to_array_key(ScriptHost& host, std::uint32_t id, const ScriptValue& key) {
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  const ArrayEntry* entry = array_get(*store, id);
  if (entry == nullptr) return vm_fail(VmError::message(NO_SUCH_ARRAY));
  if (entry->kind == ArrayKind::StringMap) {
    if (const auto* s = key.as_str()) return ArrayKey(s->text);
    return vm_fail(VmError::message("a string map takes string keys"));
  }
  // Lists and maps both take numbers, but a list drops the fraction towards zero: 1.7 is index 1
  // and -0.5 is index 0. A form or an array used as a key stands for its id.
  if (key.is_str()) return vm_fail(VmError::message("a list or a map takes number keys"));
  // A NaN is a key that orders after every number: a look-up finds no
  // element there, and only a store refuses it.
  if (const auto* n = key.as_num()) return ArrayKey(entry->kind == ArrayKind::List ? std::trunc(n->value) : n->value);
  if (const auto* r = key.as_ref()) return ArrayKey(static_cast<double>(r->id));
  return ArrayKey(static_cast<double>(key.as_array()->id));
}

VmResult<ScriptValue> get_array_element(ScriptHost& host, const ScriptValue& container, const ScriptValue& key) {
  const auto* a = container.as_array();
  if (a == nullptr) return vm_fail(VmError::message(NOT_AN_ARRAY));
  ArrayKey k = ZIZ_TRY(to_array_key(host, a->id, key));
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  const ArrayEntry* entry = array_get(*store, a->id);
  if (entry == nullptr) return vm_fail(VmError::message(NO_SUCH_ARRAY));
  if (const ScriptValue* v = find_element(*entry, k)) return *v;
  return vm_fail(VmError::no_element(key_text(k)));
}

VmResult<std::uint32_t> array_slice(ScriptHost& host, std::uint32_t id, const ScriptValue& low,
                                    const ScriptValue& high) {
  // Both keys are converted before anything is created, so a wrong key leaves the store as it was.
  ArrayKey lo = ZIZ_TRY(to_array_key(host, id, low));
  ArrayKey hi = ZIZ_TRY(to_array_key(host, id, high));
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  const ArrayEntry* entry = array_get(*store, id);
  if (entry == nullptr) return vm_fail(VmError::message(NO_SUCH_ARRAY));
  return new_array(*store, entry->kind, elements_in_key_range(entry->entries, lo, hi));
}

VmResult<void> set_array_element(ScriptHost& host, const ScriptValue& container, const ScriptValue& key,
                                 ScriptValue value) {
  const auto* a = container.as_array();
  if (a == nullptr) return vm_fail(VmError::message(NOT_AN_ARRAY));
  ArrayKey k = ZIZ_TRY(to_array_key(host, a->id, key));
  ArrayStore* store = ZIZ_TRY(wrap_array_store(host));
  ArrayEntry* entry = array_get(*store, a->id);
  if (entry == nullptr) return vm_fail(VmError::message(NO_SUCH_ARRAY));
  // A map keeps no NaN key (a list refuses it as a negative index below).
  if (entry->kind == ArrayKind::Map && k.as_num() && std::isnan(*k.as_num()))
    return vm_fail(VmError::message("a map takes no NaN key"));
  // Taken before the old value is released: an array stored over itself with one reference goes 1,
  // 2, 1 and does not reach 0. Each failure below has to give it back.
  retain_array(*store, value);  // the stored value holds a reference
  auto& entries = entry->entries;
  if (entry->kind == ArrayKind::List && k.as_num()) {
    double n = *k.as_num();
    // A negated test, so that NaN is refused too; -0 passes as index 0.
    if (!(n >= 0)) {
      release_value(*store, value);
      return vm_fail(VmError::message(fmt::format("list key {} is negative", shortest_text(n))));
    }
    // A huge key such as 1e30 saturates and then counts as past the end.
    auto index = saturate_cast<std::uint64_t>(n);
    if (index < entries.size()) {
      ScriptValue old = std::exchange(entries[static_cast<std::size_t>(index)].second, std::move(value));
      release_value(*store, old);
    } else {
      // An index past the end appends under the next free one: key 100 in a list of 3 becomes
      // index 3.
      if (auto room = check_array_budget(entries.size() + 1, 0); !room) {
        release_value(*store, value);
        return room;
      }
      entries.emplace_back(ArrayKey(static_cast<double>(entries.size())), std::move(value));
    }
    return {};
  }
  // The first entry whose key does not order before the new one.
  std::size_t lo = 0, hi = entries.size();
  // With keys 1 and 5 and a new key 3, mid 1 lowers hi to 1, mid 0 raises lo to 1, and 3 goes
  // between them.
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (compare_array_keys(entries[mid].first, k) < 0) lo = mid + 1;
    else hi = mid;
  }
  auto pos = entries.begin() + static_cast<std::ptrdiff_t>(lo);
  if (pos != entries.end() && compare_array_keys(pos->first, k) == 0) {
    // Only the value is exchanged; the key keeps its first spelling, so "NAME" writes to "Name"
    // without renaming it.
    ScriptValue old = std::exchange(pos->second, std::move(value));
    release_value(*store, old);
    return {};
  }
  if (auto room = check_array_budget(entries.size() + 1, 0); !room) {
    release_value(*store, value);
    return room;
  }
  entries.insert(pos, ArrayElement{std::move(k), std::move(value)});
  return {};
}

}  // namespace ziz::script
