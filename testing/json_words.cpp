/*
 * Parses the text and walks the tree depth first, adding words in the order they are met. Repeated
 * words are kept, and numbers, booleans and nulls add nothing.
 */
#include "testing/json_words.hpp"

#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"

namespace ziz::testing {
namespace {

void collect(const JsonValue& v, std::vector<std::string>& out) {
  if (const auto* s = v.get_if<JsonString>()) {
    // The limit applies to the string before quoting and escaping; keys have no limit.
    if (s->size() <= 24) {
      std::string quoted;
      json_append_string(quoted, *s);
      out.push_back(std::move(quoted));
    }
  } else if (const auto* a = v.get_if<JsonArray>()) {
    for (const auto& e : *a) collect(e, out);
  } else if (const auto* o = v.get_if<JsonObject>()) {
    for (const auto& m : *o) {
      std::string quoted;
      json_append_string(quoted, m.key);
      out.push_back(std::move(quoted));
      collect(m.value, out);
    }
  }
}

}  // namespace

std::vector<std::string> json_words(std::string_view text) {
  std::vector<std::string> out;
  if (auto tree = ziz::testing::parse_json(text)) collect(*tree, out);
  return out;
}

}  // namespace ziz::testing
