#pragma once
// Lenient compiles end a call's parameters before the line's first ":" and
// drop the rest with a warning.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/lex.hpp"

namespace ziz::script {

// Index of the first ":" token after token 0 (a ":" inside a string literal
// belongs to its `Quoted` token).
std::optional<std::size_t> find_colon_token(std::span<const LineToken> tokens);

// The parameter tokens of a call line (token 0 names the function). In a
// lenient compile they stop before the first ":" and the cut is reported as
// "rest_of_line_dropped" with the line's text.
std::span<const LineToken> call_parameter_tokens(GenContext& context, std::string_view line_text,
                                                 std::span<const LineToken> tokens);

}  // namespace ziz::script
