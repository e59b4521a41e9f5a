#pragma once
// The statement runner: walks a block's statements under the step budget,
// evaluates compiled token expressions and calls by opcode, and suspends a
// run after a statement that asked to wait.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "ziz/script/vm/context.hpp"

namespace ziz::script {

struct Flow {
  enum Kind : std::uint8_t { Normal, Return, MarkerEnd, Break, Continue, GoTo, Suspended };
  Kind kind = Normal;
  std::uint32_t label = 0;  // GoTo's label that this list does not hold
  friend bool operator==(const Flow&, const Flow&) = default;
};

VmResult<Flow> exec_stmts(VmContext& ctx, std::span<const Stmt> list, bool in_else = false, std::size_t start = 0);
// How a user-defined function's or lambda's body ended. A GoTo to a label
// the body does not hold, a Break or a Continue outside a loop end it as
// Completed.
enum class FunctionBodyEnd : std::uint8_t { Completed = 0, Returned = 1, Suspended = 2 };
VmResult<FunctionBodyEnd> exec_function_body(VmContext& ctx, std::span<const Stmt> list);
// Continues a suspended run along its path, outermost pair first.
VmResult<Flow> resume_stmts(VmContext& ctx, std::span<const Stmt> list, bool in_else,
                            std::span<const std::pair<std::uint32_t, std::uint32_t>> path);

VmResult<Value> eval_tokens(VmContext& ctx, std::span<const Token> tokens);
VmResult<Value> eval_vanilla_call(VmContext& ctx, const Call& call);

// The index of the first stray marker after `index`, or the list's length.
std::size_t next_marker_index(std::span<const Stmt> list, std::size_t index);

}  // namespace ziz::script
