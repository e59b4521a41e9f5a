#pragma once
// Decoded subrecords travel in the snapshot as JSON text: one document per
// value, objects keeping their members in document order.

#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/esm/decode.hpp"

namespace ziz::snap {

// Arrays and objects take one each from this budget while open; the one that
// would use it up fails, so 127 levels are the most a document may nest.
inline constexpr int JSON_NESTING_BUDGET = 128;

// One document with nothing but space, tab, line feed and carriage return
// after it. A fault is "{description} at line {} column {}", the position of
// the character at fault (1-based; the end of the text when it ran out).
// A key given twice keeps its first place and its last value.
Result<esm::Value> parse_json_text(std::string_view text);

}  // namespace ziz::snap
