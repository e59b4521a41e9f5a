#pragma once
// JSON laid out for people, as the mod files write their documents.

#include <string>

#include "ziz/base/json.hpp"

namespace ziz {

// Each entry on its own line, indented by two spaces a level, ": " after a
// key; empty containers as "[]" and "{}"; numbers and strings as the compact
// writer puts them. Refuses a tree nested deeper than `max_depth`.
Result<void> write_json_pretty(const JsonValue& value, std::string& out, int max_depth = JSON_MAX_DEPTH);

}  // namespace ziz
