#pragma once
// Calls from expressions: built-in functions by opcode, and calls by name,
// which the interpreter's own families answer before the game does.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

VmResult<ScriptValue> call_by_opcode(VmContext& ctx, const XCall& call);

// The calling reference of a call, as the host receives it; None without one.
VmResult<CallReceiver> eval_receiver(VmContext& ctx, const XCall& call);
// A receiver that names no reference: the null reference, or a number that is
// not a whole 1..4294967295. None is usable.
bool receiver_is_null(const CallReceiver& receiver);

// The argument positions whose variables receive a command's results after
// the first; none for a name that is not such a command.
std::optional<std::span<const std::size_t>> out_arg_positions(std::string_view lower_name);

// A command whose results after the first come back through the variables
// at the given argument positions (from 0); output i (from 1) takes key i.
VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, const XCall& call,
                                                std::span<const std::size_t> outputs);
// The same, naming the command as the script wrote it when no one has it.
VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, std::string_view written,
                                                const XCall& call, std::span<const std::size_t> outputs);

// A command with a format string at argument `k`: the arguments before it,
// the expanded text, then the arguments after the format's values. No answer
// when the host knows no such command; 0 when the format names more values
// than follow it.
Answer call_command_formatted(VmContext& ctx, std::string_view name, const XCall& call, std::size_t k);

// The command of the game or of the extender by name, with the call's
// receiver and arguments; no answer when the host knows no such command.
Answer call_by_name_on(VmContext& ctx, std::string_view lower_name, const XCall& call);

// A call by name, answered by the first that knows the name: the built-in
// functions, the interpreter's command families, then the game.
VmResult<ScriptValue> eval_call(VmContext& ctx, std::string_view name, const XCall& call);

}  // namespace ziz::script
