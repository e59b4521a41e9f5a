#pragma once
// The walks over an array's entries behind Ar_Find, Ar_Erase and the == and
// != operators on two arrays: each goes through the entries in key order.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ziz/script/vm/arrays.hpp"

namespace ziz::script {

// Both bounds included; a low bound after the high one holds no key.
struct KeyRange {
  ArrayKey lo, hi;
};

struct EntryCursor {
  std::span<const ArrayElement> entries;
  std::size_t pos = 0;
};

// The next entry within the range whose value equals the sought one (texts
// without case, NaN matching nothing); the cursor stays just after it.
const ArrayElement* next_matching_entry(EntryCursor& cursor, const std::optional<KeyRange>& range,
                                        const ScriptValue& sought);

// True keeps the entry; a removed entry's value is added to `removed`.
bool erase_keep_test(const std::optional<KeyRange>& range, std::vector<ScriptValue>& removed,
                     const ArrayElement& entry);

// Two entry lists of `n` entries each, walked side by side.
struct PairCursor {
  std::span<const ArrayElement> a, b;
  std::size_t pos = 0;
  std::size_t n = 0;
};

// Whether a pair differs: keys by the key order, values of one kind, texts
// byte for byte, nested arrays by id.
bool entries_differ_shallow(PairCursor& cursor);

}  // namespace ziz::script
