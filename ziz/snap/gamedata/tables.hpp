#pragma once
// The shared shapes of the game-data part: tables keyed by a form id, a text
// or an optional form id; the plain id, text and wide lists; and the short
// fixed arrays and pairs that records embed without a count.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

using FormId = std::uint32_t;

// A game-data table: no order; a later entry with an equal key replaces the
// earlier one.
template <class V>
using FormTable = HashMap<FormId, V>;
template <class V>
using TextTable = HashMap<std::string, V>;
// The absent key is a key of its own (the top level of a tree, for instance).
template <class V>
using OptFormTable = HashMap<std::optional<FormId>, V>;

// Count, then that many key-value entries.
template <class Map, class FK, class FV>
Result<Map> read_table(SnapReader& r, FK&& read_key, FV&& read_value) {
  return read_hash_map<Map>(r, read_key, read_value);
}

template <class FV>
auto read_form_table(SnapReader& r, FV&& read_value)
    -> Result<FormTable<typename std::invoke_result_t<FV, SnapReader&>::value_type>> {
  using V = typename std::invoke_result_t<FV, SnapReader&>::value_type;
  return read_table<FormTable<V>>(r, read_u32, read_value);
}

template <class FV>
auto read_text_table(SnapReader& r, FV&& read_value)
    -> Result<TextTable<typename std::invoke_result_t<FV, SnapReader&>::value_type>> {
  using V = typename std::invoke_result_t<FV, SnapReader&>::value_type;
  return read_table<TextTable<V>>(r, read_string, read_value);
}

template <class FV>
auto read_opt_form_table(SnapReader& r, FV&& read_value)
    -> Result<OptFormTable<typename std::invoke_result_t<FV, SnapReader&>::value_type>> {
  using V = typename std::invoke_result_t<FV, SnapReader&>::value_type;
  return read_table<OptFormTable<V>>(r, read_opt_u32, read_value);
}

Result<std::vector<std::string>> read_string_vec(SnapReader& r);
Result<std::vector<std::uint64_t>> read_u64_list(SnapReader& r);

// Fixed runs, no count before them.
Result<std::array<float, 2>> read_f32_array2(SnapReader& r);
Result<std::array<float, 5>> read_f32_array5(SnapReader& r);
Result<std::array<std::uint16_t, 2>> read_u16_array2(SnapReader& r);

struct FloatPair {
  float first = 0;
  float second = 0;
  friend bool operator==(const FloatPair&, const FloatPair&) = default;
};
Result<FloatPair> read_float_pair(SnapReader& r);

struct U64Pair {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  friend bool operator==(const U64Pair&, const U64Pair&) = default;
};
Result<U64Pair> read_u64_pair(SnapReader& r);

// An item id and a signed count, as recipes list their items.
struct U32I32Pair {
  std::uint32_t id = 0;
  std::int32_t count = 0;
  friend bool operator==(const U32I32Pair&, const U32I32Pair&) = default;
};
Result<std::vector<U32I32Pair>> read_u32_i32_pair_list(SnapReader& r);

}  // namespace ziz::snap
