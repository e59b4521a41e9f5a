#pragma once
// The script extender's own co-save chunks: the mod list (SDOM) by which the
// co-save numbers its form ids, and the script arrays (RVRA, one per array).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/save/nvse/cosave.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace ziz::save {

enum class CosaveArrayKind : std::uint8_t {
  Array = 0,      // packed; keys are the positions 0, 1, 2 ...
  Map = 1,        // number keys
  StringMap = 2,  // text keys
};

// The element value types of an RVRA chunk. Not the plugins' value tags:
// text is 3 here, and 4 is an array id.
enum class ArrayValueType : std::uint8_t {
  number = 1,
  form = 2,
  string = 3,
  array = 4,
};

using CosaveArrayKey = std::variant<double, std::string>;

struct CosaveArrayElement {
  CosaveArrayKey key;
  CosaveValue value;
  friend bool operator==(const CosaveArrayElement&, const CosaveArrayElement&) = default;
};

struct CosaveArray {
  std::uint8_t head_byte = 0;
  std::uint32_t id = 0;
  CosaveArrayKind kind = CosaveArrayKind::Array;
  std::vector<std::uint8_t> byte_list;
  std::vector<CosaveArrayElement> elements;
  friend bool operator==(const CosaveArray&, const CosaveArray&) = default;
};

// The first SDOM chunk's plugin names; nothing when the co-save has none.
NvseResult<std::optional<std::vector<std::string>>> read_cosave_mod_list(const NvseCosave& cosave);

// One result per RVRA chunk in file order; a bad chunk gives its error in
// its place and the others still read.
std::vector<NvseResult<CosaveArray>> read_cosave_arrays(const NvseCosave& cosave);

// One RVRA chunk body.
NvseResult<CosaveArray> read_cosave_array(const CosaveChunk& chunk);

}  // namespace ziz::save
