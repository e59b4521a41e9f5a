/*
 * Turns front-end findings into entries appended to the context's diagnostics; the last field is
 * false for a long-line warning and true for a syntax error.
 */
#include "ziz/script/compile/line_diagnostics.hpp"

#include <fmt/format.h>

namespace ziz::script {

void report_long_lines(GenContext& context, const std::vector<std::uint64_t>& long_lines) {
  // Keeps the list's order; an empty list adds nothing.
  for (std::uint64_t line : long_lines)
    context.diagnostics.push_back(Diagnostic{fmt::format("over {} characters", LINE_LENGTH_LIMIT),
                                             code_text(DiagnosticCode::LineTooLong), line, false});
}

void report_parse_error(GenContext& context, const ParseError& error) {
  context.diagnostics.push_back(Diagnostic{error.message, code_text(DiagnosticCode::Syntax), error.line, true});
}

}  // namespace ziz::script
