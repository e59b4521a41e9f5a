/*
 * Defines equality for string pieces and tokens. The two operators call each other through the
 * tokens of a `${...}` part, where same_tokens_and_lines adds the line check that comparing two
 * tokens leaves out.
 */
#include "ziz/script/compile/syntax.hpp"

#include <algorithm>

namespace ziz::script {
namespace {

// Tokens of a `${...}` part: equal and on equal lines.
bool same_tokens_and_lines(const std::vector<ExtToken>& a, const std::vector<ExtToken>& b) {
  return std::ranges::equal(a, b, [](const ExtToken& x, const ExtToken& y) { return x == y && x.line == y.line; });
}

}  // namespace

bool operator==(const StrPiece& a, const StrPiece& b) {
  // Must come first: once the indexes match, the std::get calls on `b` cannot throw.
  if (a.v.index() != b.v.index()) return false;
  if (const auto* lit = std::get_if<StrPiece::Lit>(&a.v)) return lit->text == std::get<StrPiece::Lit>(b.v).text;
  return same_tokens_and_lines(std::get<StrPiece::Interp>(a.v).tokens, std::get<StrPiece::Interp>(b.v).tokens);
}

bool operator==(const ExtToken& a, const ExtToken& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ExtTokenKind::Ident:
    case ExtTokenKind::Number:
    case ExtTokenKind::Operator: return a.text == b.text;
    case ExtTokenKind::Quoted: return a.pieces == b.pieces;
    default: return true;
  }
}

}  // namespace ziz::script
