#pragma once
// Copies of arrays and structural equality of values that may hold arrays,
// nested and cyclic.

#include <cstdint>

#include "ziz/script/vm/arrays.hpp"

namespace ziz::script {

// The id of the copy, or 0 when the source names no array. A shallow copy
// shares the nested arrays; a deep one copies them, cycles included.
std::uint32_t copy_array(ArrayStore& store, std::uint32_t source, bool deep);
// Fails with a script error when a deep copy of `source` would make more
// elements, or more bytes of text, than one array may hold: a list naming
// one large array many times copies it each time. Answers the elements the
// copy makes.
VmResult<std::size_t> check_deep_copy_budget(const ArrayStore& store, std::uint32_t source);

// Arrays by content (keys by the key order, texts case-sensitive); 0 equals
// an id that names no array. Near-linear in the arrays reached from both;
// `visits` grows by the array pairs and elements looked at, the work the
// step budget is charged for.
bool deep_equal(const ArrayStore& store, const ScriptValue& a, const ScriptValue& b, std::uint64_t& visits);
inline bool deep_equal(const ArrayStore& store, const ScriptValue& a, const ScriptValue& b) {
  std::uint64_t visits = 0;
  return deep_equal(store, a, b, visits);
}

}  // namespace ziz::script
