#pragma once
// Which lines take the extended-syntax generator, and the rewrites of `if`,
// `elseif` and `set` lines into `if eval`, `elseif eval` and `let`.

#include <optional>
#include <span>
#include <string>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/parse_line.hpp"

namespace ziz::script {

void route_line(GenContext& context, const ParsedLine& line);

// The whole token list as one extended expression; tokens left over are a
// "syntax" error and give none.
std::optional<XExpr> parse_whole_expression(GenContext& context, std::span<const ExprToken> tokens);

// Texts of the tokens from `from` to the end, joined by single spaces.
std::string join_rest(std::span<const ExprToken> tokens, std::size_t from);

}  // namespace ziz::script
