#pragma once
// JSON laid out for people, as the mod files write their documents.

#include <cstddef>
#include <string>

#include "ziz/base/json.hpp"

namespace ziz {

// Each entry on its own line, indented by `indent` spaces a level (two
// unless asked), ": " after a key; empty containers as "[]" and "{}";
// numbers and strings as the compact writer puts them. Refuses a tree nested
// deeper than `max_depth`.
Result<void> write_json_pretty(const JsonValue& value, std::string& out, int max_depth = JSON_MAX_DEPTH,
                               std::size_t indent = 2);

}  // namespace ziz
