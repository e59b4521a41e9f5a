#pragma once
// The argument conventions of the built-in functions by name, shared by
// their families: lazy evaluation in the order a function needs them,
// numbers, texts, flags, forms and sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// A count or position: its sign, then the number truncated and saturated.
struct SizeArg {
  bool negative = false;
  bool nan = false;
  std::uint64_t value = 0;
};

struct BuiltinCall {
  VmContext& ctx;
  std::string_view name;  // lower case
  const XCall& call;

  bool has(std::size_t i) const { return i < call.args.size(); }
  // Argument i (from 0); a missing one fails with "<name> without argument <i + 1>".
  VmResult<ScriptValue> value(std::size_t i) const;
  VmResult<std::optional<ScriptValue>> optional_value(std::size_t i) const;
  VmResult<double> number(std::size_t i) const;
  VmResult<std::optional<double>> optional_number(std::size_t i) const;
  // A text, or the empty text for any other value.
  VmResult<std::string> text(std::size_t i) const;
  // False when not written.
  VmResult<bool> flag(std::size_t i) const;
  VmResult<std::optional<SizeArg>> optional_size(std::size_t i) const;
};

SizeArg size_of(double x);
// A reference's id; a whole number 1..4294967295 as an id, any other number 0;
// a text fails.
VmResult<FormId> form_of(const ScriptValue& v);

// The families of the table; each answers only names of its own.
Answer math_builtin(const BuiltinCall& b);
Answer string_builtin(const BuiltinCall& b);
Answer output_builtin(const BuiltinCall& b);
Answer query_builtin(const BuiltinCall& b);

}  // namespace ziz::script
