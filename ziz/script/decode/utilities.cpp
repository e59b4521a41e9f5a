#include "ziz/script/decode/utilities.hpp"

#include <charconv>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"

namespace ziz::script {

namespace {

// A Rust-style float text: an optional sign, digits with an optional point
// and exponent, or inf/infinity/nan.
std::optional<double> parse_float(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large rounds to infinity, too small to zero.
    bool neg = s.front() == '-';
    bool tiny = false;
    auto e = s.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') tiny = true;
    if (tiny) return neg ? -0.0 : 0.0;
    constexpr double INF = std::numeric_limits<double>::infinity();
    return neg ? -INF : INF;
  }
  if (ec != std::errc{}) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::uint64_t> up_to_count(std::string_view text) {
  std::string s = ascii_lowercase(text);
  static constexpr std::string_view DASHED = "up-to-";
  static constexpr std::string_view SPACED = "up to ";
  for (std::size_t at = s.find(DASHED); at != std::string::npos; at = s.find(DASHED, at + SPACED.size())) {
    s.replace(at, DASHED.size(), SPACED);
  }
  static constexpr std::string_view NOTE = "(up to ";
  const std::size_t at = s.find(NOTE);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t inner = at + NOTE.size();
  if (inner >= s.size() || s.back() != ')') return std::nullopt;
  std::string_view number = trim_white_space(std::string_view(s).substr(inner, s.size() - 1 - inner));
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return value;
}

XExpr operand_to_xexpr(ResolvedOperand operand) {
  struct Visit {
    XExpr operator()(ResolvedOperand::NumberText& n) const {
      const double value = parse_float(n.text).value_or(0.0);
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
