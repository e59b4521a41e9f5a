/*
 * Extracts the limit from an "(up to N)" note and converts resolved operands into expression
 * nodes. The two functions are independent and keep no state.
 */
#include "ziz/script/decode/utilities.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"

namespace ziz::script {

std::optional<std::uint64_t> up_to_count(std::string_view text) {
  std::string s = ascii_lowercase(text);
  static constexpr std::string_view DASHED = "up-to-";
  static constexpr std::string_view SPACED = "up to ";
  // Both spellings are six characters long, so replacing in place shifts nothing and the search
  // can resume right after the match.
  for (std::size_t at = s.find(DASHED); at != std::string::npos; at = s.find(DASHED, at + SPACED.size())) {
    s.replace(at, DASHED.size(), SPACED);
  }
  static constexpr std::string_view NOTE = "(up to ";
  const std::size_t at = s.find(NOTE);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t inner = at + NOTE.size();
  // The text must end with ")", and the number runs from the first note to that last character. "a
  // (up to 2) b (up to 3)" therefore yields "2) b (up to 3", which does not parse.
  if (inner >= s.size() || s.back() != ')') return std::nullopt;
  return parse_unsigned<std::uint64_t>(trim_white_space(std::string_view(s).substr(inner, s.size() - 1 - inner)));
}

XExpr operand_to_xexpr(ResolvedOperand operand) {
  struct Visit {
    // Takes a mutable reference so the text can be moved out of the by-value operand. Unreadable
    // text such as "abc" becomes 0.0 but keeps its spelling.
    XExpr operator()(ResolvedOperand::NumberText& n) const {
      // A literal past the largest double does not read: no number of the
      // IR's JSON form holds it.
      const double value = parse_finite_decimal<double>(n.text).value_or(0.0);
      return XExpr::Num{value, std::move(n.text)};
    }
    XExpr operator()(const ResolvedOperand::LocalVar& l) const {
      return XExpr::Var{VarRef{std::nullopt, VarSlot::Local{l.index, l.letter}}, false};
    }
    XExpr operator()(const ResolvedOperand::GlobalVar& g) const {
      return XExpr::Var{VarRef{std::nullopt, VarSlot::Global{g.number}}, false};
    }
    XExpr operator()(const ResolvedOperand::RemoteVar& r) const {
      return XExpr::Var{VarRef{r.ref, VarSlot::Local{r.index, r.letter}}, false};
    }
    XExpr operator()(const ResolvedOperand::FormRef& f) const { return XExpr::Ref{f.number}; }
  };
  return std::visit(Visit{}, operand.v);
}

}  // namespace ziz::script
