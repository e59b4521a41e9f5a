#pragma once
// Reads and writes of script variables by their declared kind: ordinary,
// string variable (an id into the store's texts) or array variable (an
// array id whose reference the variable owns).

#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::script {

// A stored value as a 32-bit id: a reference's form id, a number truncated
// and clamped to 0..4294967295 (NaN 0).
std::uint32_t stored_id(const Value& v);

VmResult<ScriptValue> read_var(ScriptHost& host, const VarRef& var);
VmResult<void> assign_var(ScriptHost& host, const VarRef& var, ScriptValue value);
// The same, in the host's block of the run's own variables where it has one.
VmResult<ScriptValue> read_var(VmContext& ctx, const VarRef& var);
VmResult<void> assign_var(VmContext& ctx, const VarRef& var, ScriptValue value);

// A variable's stored value as it stands (a string variable's id, say), in
// the host's block where it has one; the host's failure text is the error.
VmResult<Value> read_stored_var(VmContext& ctx, const VarRef& var);
VmResult<void> write_stored_var(VmContext& ctx, const VarRef& var, Value value);

}  // namespace ziz::script
