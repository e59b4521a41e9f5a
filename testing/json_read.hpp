#pragma once
// A text's JSON value as the owning tree, for the tests and tools that hold
// what a writer wrote to the value it was written from: read by the arena
// reader the programs use, then copied out of its arena.

#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"

namespace ziz::testing {

Result<JsonValue> parse_json(std::string_view text, JsonReadOptions options = {});

}  // namespace ziz::testing
