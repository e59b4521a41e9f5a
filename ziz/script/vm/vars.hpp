#pragma once
// Reads and writes of script variables by their declared kind: ordinary,
// string variable (an id into the store's texts) or array variable (an
// array id whose reference the variable owns).

#include <cstdint>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::script {

// A stored value as a 32-bit id: a reference's form id, a number truncated
// and clamped to 0..4294967295 (NaN 0). Inline: every read and write of a
// string or array variable takes one.
inline std::uint32_t stored_id(const Value& v) {
  if (v.is_ref()) return v.form_id;
  return saturate_cast<std::uint32_t>(v.number);
}

// Keeps a new text of a string variable under a fresh id, which it gives:
// the store's counter advanced past 0 (no string) and past the ids of the
// texts the table still holds, so that a counter that wrapped round never
// hands a variable the text of another.
std::uint32_t add_string(ArrayStore& store, std::string text);

VmResult<ScriptValue> read_var(ScriptHost& host, const VarRef& var);
VmResult<void> assign_var(ScriptHost& host, const VarRef& var, ScriptValue value);
// Writes through the host to a variable whose kind is known already: a
// string variable's text (capped), an ordinary variable's value. The text
// is taken from where it is, not copied into a parameter of its own.
VmResult<void> assign_string_var(ScriptHost& host, const VarRef& var, std::string&& text);
// Where the new text of a string variable the host keeps goes, asked of the
// host as an assignment asks (its id, then the store): `held`, the text its
// id names, to be written over in place and cut at the cap; null when it
// names none, the new text then going to keep_string_var_text.
struct StringVarText {
  ArrayStore* store = nullptr;
  std::string* held = nullptr;
};
VmResult<StringVarText> string_var_text(ScriptHost& host, const VarRef& var);
// A new text, cut at the cap, kept under a fresh id that the variable takes.
VmResult<void> keep_string_var_text(ScriptHost& host, const VarRef& var, ArrayStore& store, std::string&& text);
// Inline: a write the host stored costs its call alone.
inline VmResult<void> write_ordinary_var(ScriptHost& host, const VarRef& var, Value value) {
  if (!host.set_var(var, value)) [[unlikely]] return vm_fail(VmError::host(host.take_var_failure()));
  return {};
}
// The same, in the host's block of the run's own variables where it has one.
VmResult<ScriptValue> read_var(VmContext& ctx, const VarRef& var);
VmResult<void> assign_var(VmContext& ctx, const VarRef& var, ScriptValue value);

// A variable's stored value as it stands (a string variable's id, say), in
// the host's block where it has one; the host's failure text is the error.
VmResult<Value> read_stored_var(VmContext& ctx, const VarRef& var);
VmResult<void> write_stored_var(VmContext& ctx, const VarRef& var, Value value);

}  // namespace ziz::script
