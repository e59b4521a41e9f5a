/*
 * Turns a script value into tagged text for the log, trying number, reference and array in turn;
 * whatever is left is read as text.
 */
#include "ziz/game/runs/extender_values.hpp"

#include <string_view>

#include <fmt/format.h>

#include "ziz/base/json.hpp"

namespace ziz::game {

std::string format_extender_value(const script::ScriptValue& value) {
  if (const auto* n = value.as_num()) return fmt::format("number:{}", n->value);
  if (const auto* r = value.as_ref()) return fmt::format("ref:0x{:08X}", r->id);
  if (const auto* a = value.as_array()) return fmt::format("array:{}", a->id);
  constexpr std::size_t SHOWN = 32;
  const std::string_view text = value.as_str()->text;
  std::string out = "string:";
  json_append_string(out, text.substr(0, SHOWN));
  // The last byte is the closing quote, so the marker lands inside the quotes.
  if (text.size() > SHOWN) out.insert(out.size() - 1, "<truncated>");
  return out;
}

}  // namespace ziz::game
