#pragma once
// Calls from expressions: built-in functions by opcode, and extender
// commands by name, among them those that answer through output variables.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/vm/context.hpp"

namespace ziz::script {

VmResult<ScriptValue> call_by_opcode(VmContext& ctx, const XCall& call);

// The calling reference of a call, as the host receives it.
VmResult<CallReceiver> eval_receiver(VmContext& ctx, const XCall& call);

// A command whose results after the first come back through the variables
// at the given argument positions (from 0); output i (from 1) takes key i.
VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, const XCall& call,
                                                std::span<const std::size_t> outputs);

// The argument at `pos` (from 0), evaluated; a call without it fails with
// "<name> without argument <pos + 1>", the name lower-cased.
VmResult<ScriptValue> call_arg(VmContext& ctx, const XCall& call, std::size_t pos);
// Nothing when the call has no argument there.
VmResult<std::optional<ScriptValue>> optional_call_arg(VmContext& ctx, const XCall& call, std::size_t pos);

// A call by name: offered to the host's commands; a name nothing answers fails.
VmResult<ScriptValue> eval_call(VmContext& ctx, std::string_view name, const XCall& call);

}  // namespace ziz::script
