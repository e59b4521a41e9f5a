#pragma once
// Operands of the extender's expressions: numbers, texts, names, command
// calls, parenthesised expressions, and arrow and block lambdas.

#include <optional>
#include <string_view>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {

// Deepest nesting of block lambdas inside one another's bodies.
inline constexpr std::uint32_t LAMBDA_DEPTH_LIMIT = 16;
// Block lambdas one compile lowers, at least; more when it has more sources.
inline constexpr std::size_t LAMBDA_EXPANSION_FLOOR = 256;

std::optional<XExpr> gen_operand(GenContext& context, TokenCursor& cursor);

// A call of a function the library does not know, on the reference written
// before the word's last dot; the word has been taken already.
std::optional<XExpr> gen_unknown_ref_call(GenContext& context, TokenCursor& cursor, std::string_view word);

// More arguments for a call closed by ")"; false when an error was recorded.
bool continue_call_args(GenContext& context, TokenCursor& cursor, XCall& call);

// The reading expression of a classic operand.
XExpr classic_operand_xexpr(const ClassicOperand& operand);

}  // namespace ziz::script
