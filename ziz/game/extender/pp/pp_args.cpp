/*
 * Reads one script argument at a time by position; a missing argument or one of the wrong kind
 * gives an empty result or a default, so callers need no length check.
 */
#include "ziz/game/extender/pp/pp_args.hpp"

#include <cmath>

#include "ziz/base/numeric.hpp"

namespace ziz::game {

using script::ScriptValue;

std::optional<FormId> pp_ref_arg(std::span<const ScriptValue> args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const ScriptValue::Ref* r = args[i].as_ref();
  return r != nullptr && r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
}

std::optional<double> pp_num_arg(std::span<const ScriptValue> args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const ScriptValue::Num* n = args[i].as_num();
  return n != nullptr ? std::optional<double>(n->value) : std::nullopt;
}

std::string number_arg_text(double x) {
  // Whole numbers lose the decimal point, so 12.0 becomes "12" and matches the string "12" as a
  // name. Values beyond 64 bits are clamped; fractions, NaN and infinities take the other path.
  if (std::isfinite(x) && x == std::trunc(x)) return std::to_string(saturate_cast<std::int64_t>(x));
  return shortest_text(x);
}

std::string arg_text_or_empty(std::span<const ScriptValue> args, std::size_t i) {
  if (i >= args.size()) return {};
  if (const ScriptValue::Str* s = args[i].as_str()) return s->text;
  if (const ScriptValue::Num* n = args[i].as_num()) return number_arg_text(n->value);
  // References and arrays have no text here.
  return {};
}

std::int32_t priority_arg(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = pp_num_arg(args, i);
  // A fraction is cut off and a value out of range is clamped.
  return n ? saturate_cast<std::int32_t>(*n) : 0;
}

}  // namespace ziz::game
