/*
 * A failed parse hands its error on unchanged; otherwise the copied root outlives the local tree.
 */
#include "testing/json_read.hpp"

#include "ziz/base/json_tree.hpp"

namespace ziz::testing {

Result<JsonValue> parse_json(std::string_view text, JsonReadOptions options) {
  Result<JsonTree> tree = parse_json_tree(text, options);
  if (!tree) return std::unexpected(tree.error());
  return tree->root().to_value();
}

}  // namespace ziz::testing
