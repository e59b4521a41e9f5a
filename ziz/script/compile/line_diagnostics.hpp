#pragma once
// The front end's findings as diagnostics: over-long source lines and lines
// the line parser refused.

#include <cstdint>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/parse_line.hpp"

namespace ziz::script {


// One "line_too_long" warning, "over 512 characters", per listed line.
void report_long_lines(GenContext& context, const std::vector<std::uint64_t>& long_lines);

// A "syntax" error with the parser's message on the parser's line.
void report_parse_error(GenContext& context, const ParseError& error);

}  // namespace ziz::script
