#pragma once
// Recursive descent over the brace syntax's tokens: statements by their first
// word, expressions by precedence climbing. The first error ends the parse
// and comes back as one "syntax" diagnostic; nothing is recovered.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/syntax.hpp"

namespace ziz::script {

template <class T>
using NsResult = Expected<T, Diagnostic>;

// How deep parentheses, blocks, operator chains and `${...}` parts may nest
// before the unit is refused; keeps the parse, the rewrite and the tree's
// destruction within the stack.
inline constexpr std::uint32_t NS_NESTING_LIMIT = 256;

struct NsTokenStream {
  std::vector<ExtToken> tokens;
  std::size_t pos = 0;  // may pass the end: `next_token` always advances
  // While a `match` arm's pattern is read, "->" ends the pattern.
  bool in_match_pattern = false;
  std::uint32_t depth = 0;  // nesting reached by the parse so far

  explicit NsTokenStream(std::vector<ExtToken> t = {}) : tokens(std::move(t)) {}
};

// A "syntax" error on the line of the current token, of the last token past
// the end, or line 1 for no tokens.
Diagnostic ns_syntax_error(const NsTokenStream& s, std::string message);

// "int", "ref", "long", "float", "short", "array", "double", "string", in
// any ASCII case.
bool is_extender_type_name(std::string_view word);

// The current token (a copy), or none past the end; advances in both cases.
std::optional<ExtToken> next_token(NsTokenStream& s);
// The text of a word token, consumed; "expected a name" otherwise.
NsResult<std::string> expect_name(NsTokenStream& s);
// Consumes `token` (compared as tokens compare) or fails "expected {what}".
NsResult<void> expect_token(NsTokenStream& s, ExtTokenKind token, std::string_view what);
bool at_arrow(const NsTokenStream& s);
bool at_in(const NsTokenStream& s);

NsResult<NsExpr> parse_paren_expr(NsTokenStream& s);
NsResult<NsExpr> parse_expr(NsTokenStream& s, std::uint8_t min_power);
NsResult<NsExpr> parse_operand(NsTokenStream& s);
// Items up to and including `closer`; a trailing comma is allowed.
NsResult<std::vector<NsExpr>> parse_list(NsTokenStream& s, ExtTokenKind closer);
NsResult<std::vector<NsParam>> parse_params(NsTokenStream& s);
// The terminating ";" is the caller's.
NsResult<NsVarDecl> parse_var_decl(NsTokenStream& s);
NsResult<std::vector<NsStmt>> parse_block(NsTokenStream& s);
// A braced block, or one statement.
NsResult<std::vector<NsStmt>> parse_body(NsTokenStream& s);
NsResult<NsStmt> parse_stmt(NsTokenStream& s);

}  // namespace ziz::script
