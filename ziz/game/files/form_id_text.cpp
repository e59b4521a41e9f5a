/*
 * Turns loosely typed script and record data into ids, name matches and floats; input that does
 * not read becomes (false, 0), none or 0 rather than an error.
 */
#include "ziz/game/files/form_id_text.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz::game {

FormIdText parse_form_id_text(std::string_view text) {
  while (text.starts_with("0x")) text.remove_prefix(2);
  const std::optional<std::uint32_t> v = parse_hex_u32(text);
  if (!v) return {};
  // "0x0" reads as 0 and so gives the same (false, 0) as text that fails.
  return {*v != 0, *v};
}

std::optional<FormId> form_id_of_text(std::string_view text) {
  const FormIdText read = parse_form_id_text(text);
  if (!read.found) return std::nullopt;
  return read.id;
}

bool anim_entry_name_matches(const std::optional<std::string>& name, std::string_view pattern) {
  if (pattern == "*") return true;
  return name && iequals(*name, pattern);
}

std::vector<float> argument_floats(std::span<const script::ScriptValue> args, std::size_t start, std::size_t end) {
  std::vector<float> out;
  if (end <= start) return out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    // Positions past the last argument give 0, so the result holds `end - start` numbers whatever
    // the call passed.
    const auto* n = i < args.size() ? args[i].as_num() : nullptr;
    out.push_back(n != nullptr && std::isfinite(n->value) ? static_cast<float>(n->value) : 0.0f);
  }
  return out;
}

}  // namespace ziz::game
