#pragma once
// The small argument readers the command modules share. Each reads one
// argument by its index from 0 and never fails: an argument that is
// missing or of another kind gives its "none". Modules take them with a
// using-declaration, so a module that reads by its own rule under the same
// name keeps it.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game::readers {

using script::ScriptValue;

// A number argument; a reference, an array or a text is none.
inline std::optional<double> number_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  if (n == nullptr) return std::nullopt;
  return n->value;
}

// A finite number argument; an infinity or NaN is none.
inline std::optional<double> finite_arg(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = number_arg(args, i);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// A number argument truncated toward zero, clamped to 64 bits, NaN as 0.
inline std::optional<std::int64_t> integer_arg(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = number_arg(args, i);
  if (!n) return std::nullopt;
  return saturate_cast<std::int64_t>(std::trunc(*n));
}

// A number argument other than 0 (NaN counts as set); anything else is off.
inline bool nonzero(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = number_arg(args, i);
  return n && *n != 0;
}

// A reference argument other than the null reference; a number is none.
inline std::optional<std::uint32_t> ref_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Ref* r = i < args.size() ? args[i].as_ref() : nullptr;
  if (r == nullptr || r->id == 0) return std::nullopt;
  return r->id;
}

// A finite number argument other than 0; NaN and infinities are off.
inline bool finite_nonzero(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = finite_arg(args, i);
  return n && *n != 0;
}

// A text argument, or the empty text for anything else.
inline std::string text_or_empty_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? s->text : std::string();
}

// A text argument, or none for anything else (an empty text is a text).
inline std::optional<std::string> text_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  if (s == nullptr) return std::nullopt;
  return s->text;
}

}  // namespace ziz::game::readers
