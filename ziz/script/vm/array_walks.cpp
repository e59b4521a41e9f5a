#include "ziz/script/vm/array_walks.hpp"

#include "ziz/script/vm/operators.hpp"

namespace ziz::script {

namespace {

bool in_range(const std::optional<KeyRange>& range, const ArrayKey& key) {
  if (!range) return true;
  return compare_array_keys(key, range->lo) >= 0 && compare_array_keys(key, range->hi) <= 0;
}

}  // namespace

const ArrayElement* next_matching_entry(EntryCursor& cursor, const std::optional<KeyRange>& range,
                                        const ScriptValue& sought) {
  while (cursor.pos < cursor.entries.size()) {
    const ArrayElement& e = cursor.entries[cursor.pos++];
    if (in_range(range, e.first) && values_equal_loose(e.second, sought)) return &e;
  }
  return nullptr;
}

bool erase_keep_test(const std::optional<KeyRange>& range, std::vector<ScriptValue>& removed,
                     const ArrayElement& entry) {
  if (!in_range(range, entry.first)) return true;
  removed.push_back(entry.second);
  return false;
}

bool entries_differ_shallow(PairCursor& c) {
  while (c.pos < c.n) {
    const ArrayElement& x = c.a[c.pos];
    const ArrayElement& y = c.b[c.pos];
    ++c.pos;
    if (compare_array_keys(x.first, y.first) != 0) return true;
    if (x.second.v.index() != y.second.v.index()) return true;
    if (const auto* n = x.second.as_num()) {
      if (!(n->value == y.second.as_num()->value)) return true;
    } else if (!(x.second == y.second)) {
      return true;
    }
  }
  return false;
}

}  // namespace ziz::script
