#pragma once
// The argument readers that every JIP LN function shares: an argument is
// evaluated only when the function reads it, in the order it reads it, and
// an evaluation error ends the function.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/helpers.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::game::jip {

using script::FormId;
using script::ScriptValue;
using script::VmContext;
using script::VmResult;
using script::XCall;

// The interpreter's own readers, under the names the JIP LN functions use.
// Argument `pos` (from 0); a missing one fails "<name> without argument <pos + 1>".
inline constexpr auto& call_arg = script::required_arg_numbered;
// Argument `pos`, or nothing when the call has none there.
inline constexpr auto& optional_call_arg = script::arg_value;
inline constexpr auto& eval_optional_arg = script::arg_value;
// A number as is; a reference or array id as its id; a text fails with
// "a string where a number is expected (use #)".
inline constexpr auto& expect_number = script::value_to_number;
// Not 0 (NaN is true), not the empty text, not the id 0.
inline constexpr auto& value_is_true = script::value_truth;
// The host's extender values, or "the extender's values in this host".
inline VmResult<script::ArrayStore*> store_of(VmContext& ctx) { return script::wrap_array_store(ctx.host); }
// "<name> without argument <pos + 1>", also for the functions that check
// before they read.
using script::missing_arg;

struct FormOrNumber {
  bool form = false;  // a reference
  FormId id = 0;      // the reference's id
  double number = 0;  // the number, or the array id
  // The form the value names: the reference, or a whole number 1..2^32-1.
  FormId form_id() const;
};
VmResult<FormOrNumber> expect_form_or_number(const ScriptValue& v);

// An expression, or argument `pos`, evaluated and read by the rules above.
VmResult<double> eval_number(VmContext& ctx, const script::XExpr& e);
VmResult<FormOrNumber> eval_form_or_number(VmContext& ctx, const script::XExpr& e);
VmResult<double> number_call_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos);
VmResult<FormOrNumber> form_call_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos);

// A reference's id (0 for the null one), a whole number 1..2^32-1 as an id,
// 0 for any other number; a text fails.
VmResult<FormId> form_id_of_value(const ScriptValue& v);
// The same, then the host's base form of it when it gives one.
VmResult<FormId> base_form_of_value(VmContext& ctx, const ScriptValue& v);

// A string's text; any other value gives the empty text.
std::string text_of(const ScriptValue& v);

// Whole numbers: truncated toward zero and saturated; NaN gives 0.
std::int64_t whole_i64(double x);
std::int32_t whole_i32(double x);
std::uint32_t whole_u32(double x);

// A new list of the values, keys 0, 1, 2 ...; fails without extender values.
VmResult<ScriptValue> array_from_values(VmContext& ctx, std::vector<ScriptValue> values);

// ---- the auxiliary-variable family's readers ----

// The argument as a whole number; `fallback` when absent. A text fails.
VmResult<std::int64_t> eval_index_arg(VmContext& ctx, const XCall& call, std::size_t pos, std::int64_t fallback);
// The owner: the argument at `pos` when it names a form, else the calling
// reference, else the run's own reference; else a message error
// "<name> without a reference or a form".
VmResult<FormId> resolve_owner_arg(VmContext& ctx, const XCall& call, std::string_view name, std::size_t pos);
// The same, with no owner instead of the message error.
VmResult<std::optional<FormId>> optional_owner_arg(VmContext& ctx, const XCall& call, std::size_t pos);
// Argument 1 as the setter's letter wants it: "f" a number, "r" a
// reference, "s" a text. Missing: "<name> without a value".
VmResult<ScriptValue> eval_aux_value_arg(VmContext& ctx, const XCall& call, std::string_view name, char letter);
// A value converted by letter for the same setters (the string maps' too).
VmResult<ScriptValue> convert_by_letter(VmContext& ctx, ScriptValue v, char letter);
// A stored value as a getter of that letter gives it.
ScriptValue coerce_script_value(const std::optional<ScriptValue>& stored, char letter);
// 1 number, 2 reference, 4 text, 0 array id or nothing.
double value_kind_code(const std::optional<ScriptValue>& v);

// Argument 0 as a text, else "<name> without a name".
VmResult<std::string> name_arg(VmContext& ctx, const XCall& call, std::string_view name);
// A name as stored: lower case, at most 79 characters, with the running
// unit's mod key after a character 1 unless public or keyless.
std::string qualified_name(VmContext& ctx, std::string_view name);
// The same for a caller whose mod key is known already.
std::string qualified_name(std::string_view name, const std::optional<std::string>& mod_key);
// Whether a stored key is listed for the caller's mod key: keyless callers
// see keys without a key part; public names, or private names of the key.
bool selected(std::string_view key, const std::optional<std::string>& mod_key, bool public_names);
// The part of a stored key before its character 1.
std::string_view display_name(std::string_view key);

}  // namespace ziz::game::jip
