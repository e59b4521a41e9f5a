#pragma once
// JSON read with each key of an object kept once, as most readers of mods'
// files take it: a repeated key holds its last value, at the place where the
// key first stands; the members after it keep their order. Otherwise as
// `parse_json_tree`, with the same refusals; the first builds the owning
// tree. Its strings and lists share large blocks that go only when their
// last part does: copy, rather than move, a small part kept long after the
// rest of the tree is gone.

#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/result.hpp"

namespace ziz {

Result<JsonValue> parse_json_unique_keys(std::string_view text, JsonReadOptions options = {});
Result<JsonTree> parse_json_tree_unique_keys(std::string_view text, JsonReadOptions options = {});

}  // namespace ziz
