/*
 * Cuts a call line's parameters out of its tokens as a view into the caller's storage, without
 * copying.
 */
#include "ziz/script/compile/rest_of_line.hpp"

namespace ziz::script {

std::optional<std::size_t> find_colon_token(std::span<const LineToken> tokens) {
  for (std::size_t k = 1; k < tokens.size(); ++k)
    if (tokens[k].kind == LineTokenKind::OtherChar && tokens[k].text == ":") return k;
  return std::nullopt;
}

std::span<const LineToken> call_parameter_tokens(GenContext& context, std::string_view line_text,
                                                 std::span<const LineToken> tokens) {
  if (tokens.empty()) return {};
  if (context.lenient) {
    if (const auto k = find_colon_token(tokens)) {
      push_diagnostic(context, DiagnosticCode::RestOfLineDropped, false, std::string(line_text));
      // For `Func Msg1 : leftover 5`, `k` is 2 and one token, `Msg1`, remains; `k` is at least 1,
      // so the count cannot wrap.
      return tokens.subspan(1, *k - 1);
    }
  }
  return tokens.subspan(1);
}

}  // namespace ziz::script
