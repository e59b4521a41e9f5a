/*
 * Recursive descent parser that turns a token stream into statement and expression trees, with
 * binding powers for the infix operators. Control goes from parse_stmt to the statement kinds and
 * their bodies, and on to parse_expr, parse_operand and parse_primary, which come back to
 * parse_expr for nested parts and to parse_block for lambda bodies. These functions share an
 * NsTokenStream and move its `pos` forward; `depth` and `in_match_pattern` are put back after use.
 * The first error ends the parse and travels up as an unexpected Diagnostic through NS_TRY and
 * NS_CHECK.
 */
#include "ziz/script/compile/parser.hpp"

#include <array>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"

namespace ziz::script {
namespace {

// An infix operator continues an expression only if its `left` is at least the caller's minimum;
// `right` is the minimum for its right side. The pair 19, 20 therefore groups `a - b - c` as `(a -
// b) - c`, and 1, 1 groups `a = b = c` as `a = (b = c)`.
struct Power {
  std::string_view op;
  std::uint8_t left;
  std::uint8_t right;
};

// Left and right binding powers; an equal pair is right-associative. The
// compound assignments bind like "&&", not like ":=".
constexpr std::array<Power, 34> BINDING_POWERS{{
    {":=", 1, 1},  {"=", 1, 1},   {"||", 3, 4},  {"+=", 5, 5},  {"-=", 5, 5},  {"*=", 5, 5},  {"/=", 5, 5},
    {"%=", 5, 5},  {"^=", 5, 5},  {"|=", 5, 5},  {"&=", 5, 5},  {"&&", 5, 6},  {":", 7, 8},   {"::", 7, 8},
    {"==", 9, 10}, {"!=", 9, 10}, {"<", 11, 12}, {">", 11, 12}, {"<=", 11, 12}, {">=", 11, 12}, {"|", 13, 14},
    {"&", 15, 16}, {"<<", 17, 18}, {">>", 17, 18}, {"+", 19, 20}, {"-", 19, 20}, {"*", 21, 22}, {"/", 21, 22},
    {"%", 21, 22}, {"^", 23, 24},
}};

// Every two-character operator ending in `=` is an assignment except the four comparisons, so `^=`
// counts here.
constexpr bool is_assignment(std::string_view op) {
  return op == ":=" || op == "=" || (op.size() == 2 && op[1] == '=' && op != "==" && op != "!=" && op != "<=" &&
                                     op != ">=");
}

const Power* binding_power(std::string_view op) {
  for (const Power& p : BINDING_POWERS)
    if (p.op == op) return &p;
  return nullptr;
}

const ExtToken* current(const NsTokenStream& s) { return s.pos < s.tokens.size() ? &s.tokens[s.pos] : nullptr; }
const ExtToken* peek(const NsTokenStream& s, std::size_t ahead) {
  return s.pos + ahead < s.tokens.size() ? &s.tokens[s.pos + ahead] : nullptr;
}

bool at_kind(const NsTokenStream& s, ExtTokenKind kind) {
  const ExtToken* t = current(s);
  return t && t->kind == kind;
}
bool is_symbol(const ExtToken* t, std::string_view text) {
  return t && t->kind == ExtTokenKind::Operator && t->text == text;
}
bool is_word(const ExtToken* t, std::string_view keyword) {
  return t && t->kind == ExtTokenKind::Ident && iequals(t->text, keyword);
}
bool at_symbol(const NsTokenStream& s, std::string_view text) { return is_symbol(current(s), text); }
bool at_word(const NsTokenStream& s, std::string_view keyword) { return is_word(current(s), keyword); }

// At the end of the stream the last token's line is the nearest place to report, and an empty
// stream has only 1 to offer; parse_string corrects that case.
std::uint64_t line_of(const NsTokenStream& s) {
  if (const ExtToken* t = current(s)) return t->line;
  return s.tokens.empty() ? 1 : s.tokens.back().line;
}

// Counts one level of nesting for as long as it lives; refuses the unit past
// the limit.
class Nesting {
 public:
  // The depth found on entry is restored on every way out, so levels added by deeper() in a chain
  // vanish together, including after an error return.
  explicit Nesting(NsTokenStream& s) : s_(s), entry_(s.depth) {}
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  ~Nesting() { s_.depth = entry_; }
  // One level deeper (a call, or one more link of an operator chain).
  NsResult<void> deeper() {
    // Depth NS_NESTING_LIMIT itself still passes; the next level fails. Each recursive cycle of
    // the parser goes through parse_expr or parse_stmt, which both call this, so deep input ends
    // in a syntax error and not in unbounded recursion.
    if (++s_.depth > NS_NESTING_LIMIT)
      return std::unexpected(ns_syntax_error(s_, fmt::format("nested deeper than {} levels", NS_NESTING_LIMIT)));
    return {};
  }

 private:
  NsTokenStream& s_;
  std::uint32_t entry_;
};

// Declares `var` in the enclosing scope and may return from the function, so it expands to several
// statements and cannot be the unbraced body of an `if`. The name must be unique in its scope, as
// `var_result` is declared as well.
#define NS_TRY(var, expr)              \
  auto var##_result = (expr);          \
  if (!var##_result) return std::unexpected(std::move(var##_result.error())); \
  auto var = std::move(*var##_result)
#define NS_CHECK(expr)                                         \
  do {                                                         \
    auto check_result_ = (expr);                               \
    if (!check_result_) return std::unexpected(std::move(check_result_.error())); \
  } while (false)

// Literal pieces become text parts, and each interpolation is parsed as a full expression in a
// stream of its own. It starts at the outer depth, so strings nested in `${}` cannot reset the
// nesting count.
NsResult<NsExpr> parse_string(NsTokenStream& s, const ExtToken& token) {
  NsExpr::Str str;
  for (const StrPiece& piece : token.pieces) {
    if (const auto* lit = std::get_if<StrPiece::Lit>(&piece.v)) {
      str.parts.emplace_back(NsStrPart::Text{lit->text});
      continue;
    }
    NsTokenStream inner(std::get<StrPiece::Interp>(piece.v).tokens);
    inner.depth = s.depth;
    auto parsed = parse_expr(inner, 0);
    if (!parsed) {
      // An empty `${}` has no token of its own to stand on: it is on its string's line.
      if (inner.tokens.empty()) parsed.error().line = token.line;
      return std::unexpected(std::move(parsed.error()));
    }
    NsExpr e = std::move(*parsed);
    // One expression must use up the whole interpolation: `${a b}` parses `a` and is refused for
    // `b`.
    if (inner.pos < inner.tokens.size()) {
      Diagnostic d = ns_syntax_error(inner, "unexpected text in ${\u2026}");
      d.line = token.line;
      return std::unexpected(std::move(d));
    }
    str.parts.emplace_back(NsStrPart::Expr{std::move(e)});
  }
  return NsExpr{std::move(str)};
}

NsResult<NsExpr> parse_primary(NsTokenStream& s) {
  const std::optional<ExtToken> token = next_token(s);
  if (token) {
    switch (token->kind) {
      case ExtTokenKind::Ident:
        // `fn` is a keyword only in front of `(`; elsewhere it is an ordinary name. After the
        // parameters, `->` starts a single expression as the body and anything else must be a
        // block.
        if (iequals(token->text, "fn") && at_kind(s, ExtTokenKind::OpenParen)) {
          NS_TRY(params, parse_params(s));
          if (at_arrow(s)) {
            ++s.pos;
            NS_TRY(body, parse_expr(s, 0));
            return NsExpr{NsExpr::Lambda{std::move(params), NsLambdaBody::Expr{std::move(body)}}};
          }
          NS_TRY(block, parse_block(s));
          return NsExpr{NsExpr::Lambda{std::move(params), NsLambdaBody::Block{std::move(block)}}};
        }
        return NsExpr{NsExpr::Name{token->text}};
      case ExtTokenKind::Number: return NsExpr{NsExpr::Number{token->text}};
      case ExtTokenKind::Quoted: return parse_string(s, *token);
      case ExtTokenKind::OpenParen: {
        NS_TRY(inner, parse_expr(s, 0));
        NS_CHECK(expect_token(s, ExtTokenKind::CloseParen, ")"));
        return inner;
      }
      case ExtTokenKind::OpenBracket: {
        NS_TRY(items, parse_list(s, ExtTokenKind::CloseBracket));
        return NsExpr{NsExpr::ArrayLit{std::move(items)}};
      }
      case ExtTokenKind::OpenBrace: {
        NS_TRY(items, parse_list(s, ExtTokenKind::CloseBrace));
        return NsExpr{NsExpr::MapLit{std::move(items)}};
      }
      default: break;
    }
    // next_token has already moved on, so the error would name the following token's line; the
    // line of the offending token is put back.
    Diagnostic d = ns_syntax_error(s, "expected an expression");
    d.line = token->line;
    return std::unexpected(std::move(d));
  }
  return std::unexpected(ns_syntax_error(s, "expected an expression"));
}

NsResult<NsExpr> parse_call(NsTokenStream& s, NsExpr callee) {
  ++s.pos;  // "("
  NsExpr::Call call;
  // A comma may come before the closing parenthesis: after `f(a,` the loop test sees `)` and ends.
  while (!at_kind(s, ExtTokenKind::CloseParen)) {
    NS_TRY(arg, parse_expr(s, 0));
    call.args.push_back(std::move(arg));
    if (at_kind(s, ExtTokenKind::Comma)) {
      ++s.pos;
      continue;
    }
    if (!at_kind(s, ExtTokenKind::CloseParen))
      return std::unexpected(ns_syntax_error(s, "expected , or ) after an argument"));
  }
  ++s.pos;  // ")"
  // The callee's shape decides the call's fields: `f(x)` gives the name `f`, `a.b(x)` the name `b`
  // with the receiver `a`, and `a[0](x)` has the whole callee as receiver and no name set.
  if (auto* name = std::get_if<NsExpr::Name>(&callee.v)) {
    call.name = std::move(name->text);
  } else if (auto* member = std::get_if<NsExpr::Member>(&callee.v)) {
    call.name = std::move(member->name);
    call.receiver = std::move(member->object);
  } else {
    call.receiver = Box<NsExpr>(std::move(callee));
  }
  return NsExpr{std::move(call)};
}

NsResult<NsExpr> parse_arrow_key(NsTokenStream& s, NsExpr object) {
  ++s.pos;  // "->"
  const std::optional<ExtToken> key = next_token(s);
  std::string text;
  if (key && key->kind == ExtTokenKind::Ident) {
    text = key->text;
  } else if (key && key->kind == ExtTokenKind::Quoted) {
    const auto* lit = key->pieces.size() == 1 ? std::get_if<StrPiece::Lit>(&key->pieces[0].v) : nullptr;
    if (!lit) {
      Diagnostic d = ns_syntax_error(s, "-> with an interpolated key");
      d.line = key->line;
      return std::unexpected(std::move(d));
    }
    text = lit->text;
  } else {
    Diagnostic d = ns_syntax_error(s, "-> without a key");
    if (key) d.line = key->line;
    return std::unexpected(std::move(d));
  }
  // The arrow stays in the name, which is how `a->b` with the name `->b` can be told from `a.b`
  // with the name `b`.
  return NsExpr{NsExpr::Member{fmt::format("->{}", text), std::move(object)}};
}

// The tail of a `for (`: `[...] in x)`, `int v in x)` or `init; cond; step)`.
NsResult<NsStmt::V> parse_for_head(NsTokenStream& s) {
  if (at_kind(s, ExtTokenKind::OpenBracket)) {
    ++s.pos;
    NsForBinding::List list;
    while (!at_kind(s, ExtTokenKind::CloseBracket)) {
      // `_` leaves an empty slot, so the positions of the other bindings are kept: `[_, ref v]`
      // has two entries.
      if (at_word(s, "_")) {
        ++s.pos;
        list.params.emplace_back(std::nullopt);
      } else {
        NS_TRY(type, expect_name(s));
        NS_TRY(name, expect_name(s));
        list.params.emplace_back(NsParam{std::move(type), std::move(name)});
      }
      if (at_kind(s, ExtTokenKind::Comma)) ++s.pos;
    }
    ++s.pos;  // "]"
    if (!at_in(s)) return std::unexpected(ns_syntax_error(s, "expected in"));
    ++s.pos;
    NS_TRY(iterable, parse_expr(s, 0));
    NS_CHECK(expect_token(s, ExtTokenKind::CloseParen, ")"));
    NS_TRY(body, parse_body(s));
    return NsStmt::V{NsStmt::ForIn{std::move(list), std::move(iterable), std::move(body)}};
  }
  const ExtToken* first = current(s);
  // Looking two tokens ahead tells `int v in x` from `int v = 0; ...`, as both start with a type
  // and a name. Nothing has been consumed yet, so the second kind can still be read below.
  if (first && first->kind == ExtTokenKind::Ident && is_extender_type_name(first->text) && is_word(peek(s, 2), "in")) {
    NS_TRY(type, expect_name(s));
    NS_TRY(name, expect_name(s));
    ++s.pos;  // "in"
    NS_TRY(iterable, parse_expr(s, 0));
    NS_CHECK(expect_token(s, ExtTokenKind::CloseParen, ")"));
    NS_TRY(body, parse_body(s));
    return NsStmt::V{NsStmt::ForIn{NsForBinding::Single{NsParam{std::move(type), std::move(name)}},
                                   std::move(iterable), std::move(body)}};
  }

  NsStmt::For loop;
  if (!at_kind(s, ExtTokenKind::Semicolon)) {
    const std::uint64_t init_line = line_of(s);
    if (first && first->kind == ExtTokenKind::Ident && is_extender_type_name(first->text)) {
      NS_TRY(decl, parse_var_decl(s));
      loop.init = Box<NsStmt>(NsStmt{NsStmt::Decl{std::move(decl)}, init_line});
    } else {
      NS_TRY(e, parse_expr(s, 0));
      loop.init = Box<NsStmt>(NsStmt{NsStmt::Expr{std::move(e)}, init_line});
    }
  }
  NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
  // Each of the three parts may be left out: `for (;;)` leaves `init`, `cond` and `step` unset,
  // but the two semicolons are not optional.
  if (!at_kind(s, ExtTokenKind::Semicolon)) {
    NS_TRY(cond, parse_expr(s, 0));
    loop.cond = std::move(cond);
  }
  NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
  if (!at_kind(s, ExtTokenKind::CloseParen)) {
    NS_TRY(step, parse_expr(s, 0));
    loop.step = std::move(step);
  }
  NS_CHECK(expect_token(s, ExtTokenKind::CloseParen, ")"));
  NS_TRY(body, parse_body(s));
  loop.body = std::move(body);
  return NsStmt::V{std::move(loop)};
}

NsResult<NsStmt::V> parse_match(NsTokenStream& s) {
  NS_TRY(scrutinee, parse_paren_expr(s));
  NS_CHECK(expect_token(s, ExtTokenKind::OpenBrace, "{"));
  NsStmt::Match match{std::move(scrutinee), {}};
  while (!at_kind(s, ExtTokenKind::CloseBrace)) {
    NsMatchArm arm;
    // `_` leaves `pattern` unset; it is tested before the expression parse, which would read it as
    // a name.
    if (at_word(s, "_")) {
      ++s.pos;
    } else {
      const bool outer = s.in_match_pattern;
      // In a pattern `->` ends the expression instead of reading a key, so `a -> b;` is an arm
      // with the pattern `a`. The former value is restored before the error check and not simply
      // set to false, as a match can nest in a pattern through a lambda.
      s.in_match_pattern = true;
      auto pattern = parse_expr(s, 0);
      s.in_match_pattern = outer;
      if (!pattern) return std::unexpected(std::move(pattern.error()));
      arm.pattern = std::move(*pattern);
    }
    if (!at_arrow(s)) return std::unexpected(ns_syntax_error(s, "expected -> in a match arm"));
    ++s.pos;
    NS_TRY(body, parse_body(s));
    arm.body = std::move(body);
    match.arms.push_back(std::move(arm));
    if (at_kind(s, ExtTokenKind::Comma)) ++s.pos;
  }
  ++s.pos;  // "}"
  return NsStmt::V{std::move(match)};
}

NsResult<NsStmt::V> parse_if(NsTokenStream& s) {
  NsStmt::If stmt;
  // Loops through `else if` rather than recursing, so a long chain adds arms but no nesting depth.
  // `if (a) x; else if (b) y; else z;` gives two arms and `z` as `otherwise`.
  while (true) {
    NS_TRY(cond, parse_paren_expr(s));
    NS_TRY(body, parse_body(s));
    stmt.arms.push_back(NsIfArm{std::move(cond), std::move(body)});
    if (!at_word(s, "else")) break;
    ++s.pos;
    if (at_word(s, "if")) {
      ++s.pos;
      continue;
    }
    NS_TRY(otherwise, parse_body(s));
    stmt.otherwise = std::move(otherwise);
    break;
  }
  return NsStmt::V{std::move(stmt)};
}

NsResult<NsStmt::V> parse_stmt_kind(NsTokenStream& s) {
  const ExtToken* t = current(s);
  // Tested before expressions, so a statement that starts with `{` is a block and never a map
  // literal.
  if (at_kind(s, ExtTokenKind::OpenBrace)) {
    NS_TRY(stmts, parse_block(s));
    return NsStmt::V{NsStmt::Block{std::move(stmts)}};
  }
  if (at_kind(s, ExtTokenKind::Semicolon)) {
    ++s.pos;
    return NsStmt::V{NsStmt::Block{}};
  }
  if (t && t->kind == ExtTokenKind::Ident) {
    const ExtToken* after = peek(s, 1);
    if (is_extender_type_name(t->text) && after && after->kind == ExtTokenKind::Ident) {
      NS_TRY(decl, parse_var_decl(s));
      NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
      return NsStmt::V{NsStmt::Decl{std::move(decl)}};
    }
    if (iequals(t->text, "if")) {
      ++s.pos;
      return parse_if(s);
    }
    if (iequals(t->text, "while")) {
      ++s.pos;
      NS_TRY(cond, parse_paren_expr(s));
      NS_TRY(body, parse_body(s));
      return NsStmt::V{NsStmt::While{std::move(cond), std::move(body)}};
    }
    if (iequals(t->text, "for")) {
      ++s.pos;
      NS_CHECK(expect_token(s, ExtTokenKind::OpenParen, "("));
      return parse_for_head(s);
    }
    if (iequals(t->text, "match")) {
      ++s.pos;
      return parse_match(s);
    }
    if (iequals(t->text, "return")) {
      ++s.pos;
      NsStmt::Return ret;
      if (!at_kind(s, ExtTokenKind::Semicolon)) {
        NS_TRY(value, parse_expr(s, 0));
        ret.value = std::move(value);
      }
      NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
      return NsStmt::V{std::move(ret)};
    }
    if (iequals(t->text, "break") || iequals(t->text, "continue")) {
      const bool is_break = iequals(t->text, "break");
      ++s.pos;
      NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
      return is_break ? NsStmt::V{NsStmt::Break{}} : NsStmt::V{NsStmt::Continue{}};
    }
  }
  NS_TRY(e, parse_expr(s, 0));
  NS_CHECK(expect_token(s, ExtTokenKind::Semicolon, ";"));
  return NsStmt::V{NsStmt::Expr{std::move(e)}};
}

}  // namespace

Diagnostic ns_syntax_error(const NsTokenStream& s, std::string message) {
  return Diagnostic{std::move(message), code_text(DiagnosticCode::Syntax), line_of(s), true};
}

bool is_extender_type_name(std::string_view word) {
  for (std::string_view type : {"int", "ref", "long", "float", "short", "array", "double", "string"})
    if (iequals(word, type)) return true;
  return false;
}

std::optional<ExtToken> next_token(NsTokenStream& s) {
  std::optional<ExtToken> t;
  if (const ExtToken* c = current(s)) t = *c;
  // Advances even at the end, so `pos` can pass the size; current and peek compare against the
  // size and keep returning null.
  ++s.pos;
  return t;
}

NsResult<std::string> expect_name(NsTokenStream& s) {
  if (!at_kind(s, ExtTokenKind::Ident)) return std::unexpected(ns_syntax_error(s, "expected a name"));
  return s.tokens[s.pos++].text;
}

NsResult<void> expect_token(NsTokenStream& s, ExtTokenKind token, std::string_view what) {
  if (!at_kind(s, token)) return std::unexpected(ns_syntax_error(s, fmt::format("expected {}", what)));
  ++s.pos;
  return {};
}

bool at_arrow(const NsTokenStream& s) { return at_symbol(s, "->"); }
bool at_in(const NsTokenStream& s) { return at_word(s, "in"); }

NsResult<NsExpr> parse_paren_expr(NsTokenStream& s) {
  NS_CHECK(expect_token(s, ExtTokenKind::OpenParen, "("));
  NS_TRY(e, parse_expr(s, 0));
  NS_CHECK(expect_token(s, ExtTokenKind::CloseParen, ")"));
  return e;
}

// Reads one operand, then takes in infix operators as long as they bind at least as tightly as
// `min_power`. In `a + b * c` the right side of `+` is parsed with 20, and `*` with 21 goes into
// it; in `a * b + c` the right side wants 22, so `+` is left for the outer loop.
NsResult<NsExpr> parse_expr(NsTokenStream& s, std::uint8_t min_power) {
  Nesting nesting(s);
  NS_CHECK(nesting.deeper());
  NS_TRY(lhs, parse_operand(s));
  while (true) {
    const ExtToken* t = current(s);
    if (!t || t->kind != ExtTokenKind::Operator) break;
    const Power* p = binding_power(t->text);
    if (!p || p->left < min_power) break;
    const std::string op = t->text;
    ++s.pos;
    NS_CHECK(nesting.deeper());  // the tree grows one level per link
    NS_TRY(rhs, parse_expr(s, p->right));
    if (is_assignment(op))
      lhs = NsExpr{NsExpr::Assign{op == "=" ? ":=" : op, std::move(lhs), std::move(rhs)}};
    else
      lhs = NsExpr{NsExpr::Infix{op, std::move(lhs), std::move(rhs)}};
  }
  return lhs;
}

NsResult<NsExpr> parse_operand(NsTokenStream& s) {
  Nesting nesting(s);  // counts the postfix chain; the operand's own level is its caller's
  const ExtToken* t = current(s);
  if (is_symbol(t, "++") || is_symbol(t, "--")) {
    const std::string op = t->text[0] == '+' ? "+=" : "-=";
    ++s.pos;
    NS_TRY(operand, parse_expr(s, 25));
    return NsExpr{NsExpr::Assign{op, std::move(operand), NsExpr{NsExpr::Number{"1"}}}};
  }
  for (std::string_view prefix : {"!", "-", "$", "#", "&", "*"}) {
    if (!is_symbol(t, prefix)) continue;
    ++s.pos;
    // 25 and 27 both exceed the highest left power, 23, so no infix operator joins the operand:
    // `-a * b` is `(-a) * b`. Postfix links are read inside the operand, which makes `-a.b` mean
    // `-(a.b)`.
    NS_TRY(operand, parse_expr(s, prefix == "!" ? 27 : 25));
    return NsExpr{NsExpr::Prefix{std::string(prefix), std::move(operand)}};
  }

  NS_TRY(e, parse_primary(s));
  while (const ExtToken* post = current(s)) {
    if (is_symbol(post, ".")) {
      ++s.pos;
      NS_TRY(name, expect_name(s));
      e = NsExpr{NsExpr::Member{std::move(name), std::move(e)}};
    } else if (is_symbol(post, "->") && !s.in_match_pattern) {
      NS_TRY(member, parse_arrow_key(s, std::move(e)));
      e = std::move(member);
    } else if (is_symbol(post, "++") || is_symbol(post, "--")) {
      std::string op = post->text;
      ++s.pos;
      e = NsExpr{NsExpr::Postfix{std::move(op), std::move(e)}};
    } else if (post->kind == ExtTokenKind::OpenParen) {
      NS_TRY(call, parse_call(s, std::move(e)));
      e = std::move(call);
    } else if (post->kind == ExtTokenKind::OpenBracket) {
      ++s.pos;
      NS_TRY(index, parse_expr(s, 0));
      NS_CHECK(expect_token(s, ExtTokenKind::CloseBracket, "]"));
      e = NsExpr{NsExpr::Index{std::move(e), std::move(index)}};
    } else {
      break;
    }
    NS_CHECK(nesting.deeper());  // the tree grows one level per link
  }
  return e;
}

// The opener is already consumed and the closer is consumed here. A trailing comma is accepted.
// Map entries need no special case, because `:` is an infix operator and `k: 1` parses as one
// expression.
NsResult<std::vector<NsExpr>> parse_list(NsTokenStream& s, ExtTokenKind closer) {
  std::vector<NsExpr> items;
  while (!at_kind(s, closer)) {
    NS_TRY(item, parse_expr(s, 0));
    items.push_back(std::move(item));
    if (at_kind(s, ExtTokenKind::Comma))
      ++s.pos;
    else if (!at_kind(s, closer))
      return std::unexpected(ns_syntax_error(s, "expected , in a literal"));
  }
  ++s.pos;
  return items;
}

NsResult<std::vector<NsParam>> parse_params(NsTokenStream& s) {
  NS_CHECK(expect_token(s, ExtTokenKind::OpenParen, "("));
  std::vector<NsParam> params;
  while (!at_kind(s, ExtTokenKind::CloseParen)) {
    // Saved first, because expect_name moves past the type and the error should point at it.
    const std::uint64_t type_line = line_of(s);
    NS_TRY(type, expect_name(s));
    if (!is_extender_type_name(type)) {
      Diagnostic d = ns_syntax_error(s, fmt::format("{} is not a variable type", type));
      d.line = type_line;
      return std::unexpected(std::move(d));
    }
    NS_TRY(name, expect_name(s));
    params.push_back(NsParam{std::move(type), std::move(name)});
    if (at_kind(s, ExtTokenKind::Comma)) ++s.pos;
  }
  ++s.pos;
  return params;
}

// Leaves the token after the last variable to the caller, since a statement and a `for` head each
// check their own semicolon. An initializer ends at a comma, which is no Operator token, so `int a
// = 1, b` declares two variables.
NsResult<NsVarDecl> parse_var_decl(NsTokenStream& s) {
  NS_TRY(type, expect_name(s));
  NsVarDecl decl{std::move(type), {}};
  while (true) {
    NS_TRY(name, expect_name(s));
    NsVarInit var{std::move(name), std::nullopt};
    if (at_symbol(s, "=")) {
      ++s.pos;
      NS_TRY(init, parse_expr(s, 0));
      var.init = std::move(init);
    }
    decl.vars.push_back(std::move(var));
    if (!at_kind(s, ExtTokenKind::Comma)) break;
    ++s.pos;
  }
  return decl;
}

NsResult<std::vector<NsStmt>> parse_block(NsTokenStream& s) {
  NS_CHECK(expect_token(s, ExtTokenKind::OpenBrace, "{"));
  std::vector<NsStmt> stmts;
  while (true) {
    // The end of the stream is checked by itself to report the open block and not a missing
    // expression.
    if (!current(s)) return std::unexpected(ns_syntax_error(s, "block without its }"));
    if (at_kind(s, ExtTokenKind::CloseBrace)) break;
    NS_TRY(stmt, parse_stmt(s));
    stmts.push_back(std::move(stmt));
  }
  ++s.pos;
  return stmts;
}

NsResult<std::vector<NsStmt>> parse_body(NsTokenStream& s) {
  // A single statement is wrapped in a one-element list, so callers get the same type with and
  // without braces.
  if (at_kind(s, ExtTokenKind::OpenBrace)) return parse_block(s);
  NS_TRY(stmt, parse_stmt(s));
  std::vector<NsStmt> one;
  one.push_back(std::move(stmt));
  return one;
}

NsResult<NsStmt> parse_stmt(NsTokenStream& s) {
  Nesting nesting(s);
  NS_CHECK(nesting.deeper());
  // Read before parsing so that a statement over several lines carries the line it starts on.
  const std::uint64_t line = line_of(s);
  NS_TRY(kind, parse_stmt_kind(s));
  NsStmt stmt;
  stmt.v = std::move(kind);
  stmt.line = line;
  return stmt;
}

}  // namespace ziz::script
