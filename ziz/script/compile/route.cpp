/*
 * Sends each parsed line to lower_statement, either as it stands or first rewritten into an
 * extended form. route_line settles whether the line is extended, checks its quotes if so, and
 * then turns `if`, `elseif` and `set` into IfEval, ElseIfEval and Let where that is wanted. The
 * two token scans above it give the reasons to rewrite a line that stands in a classic block.
 * parse_whole_expression is the separate entry for a token list that must be one expression and
 * nothing more.
 */
#include "ziz/script/compile/route.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/lookups.hpp"
#include "ziz/script/compile/lower.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace {

template <class... F>
bool holds_any(const LineForm& f) {
  return (std::holds_alternative<F>(f.v) || ...);
}

// An extender command that no classic call reaches (the classic table lacks
// it, or it is withheld from classic calls), named by a word of the line
// (after its last dot).
bool names_extender_only_command(GenContext& c, std::span<const ExprToken> tokens) {
  for (const ExprToken& t : tokens) {
    if (t.kind != ExprTokenKind::Word || is_number(t)) continue;
    // Of `a.b.PrintC` only `PrintC` is looked up. A word that ends in a dot leaves an empty part
    // and is skipped.
    const std::size_t dot = t.text.rfind('.');
    const std::string_view part =
        dot == std::string::npos ? std::string_view(t.text) : std::string_view(t.text).substr(dot + 1);
    if (part.empty() || !extender_command(*c.library, part)) continue;
    if (function_opcode(*c.library, part)) continue;
    // A script variable of the same name wins, so a line that merely uses that variable stays
    // classic.
    if (find_variable(c, part)) continue;
    return true;
  }
  return false;
}

bool has_extended_name_after_operator(GenContext& c, std::span<const ExprToken> tokens) {
  // Starts at 1 because a name is judged by the token before it. In `set x to NoSuch + 1`,
  // `NoSuch` follows `to` and is tested, while `x` follows `set` and is not.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const ExprToken& t = tokens[i];
    if (t.kind != ExprTokenKind::Word || is_number(t)) continue;
    const ExprToken& before = tokens[i - 1];
    const bool after = before.kind == ExprTokenKind::Operator || before.kind == ExprTokenKind::OpenParen ||
                       (before.kind == ExprTokenKind::Word &&
                        (iequals(before.text, "if") || iequals(before.text, "elseif") || iequals(before.text, "to")));
    if (after && is_extended_name(c, t.text)) return true;
  }
  return false;
}

std::vector<ExprToken> tail(std::vector<ExprToken> x, std::size_t from) {
  if (from >= x.size()) return {};
  x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(from));
  return x;
}

}  // namespace

std::string join_rest(std::span<const ExprToken> tokens, std::size_t from) {
  return join_token_texts(tokens, from, tokens.size());
}

std::optional<XExpr> parse_whole_expression(GenContext& c, std::span<const ExprToken> tokens) {
  TokenCursor cur{tokens, 0, true};
  auto e = gen_expr(c, cur, 0);
  if (!e) return std::nullopt;
  // For `1 + 2 3 4` the generator stops after `1 + 2`, and the message names the rest, `3 4`.
  if (!cur.at_end())
    return give_up(c, DiagnosticCode::Syntax, fmt::format("unexpected {}", join_rest(tokens, cur.pos)));
  return e;
}

void route_line(GenContext& c, const ParsedLine& line) {
  bool extended = c.extended_block || holds_any<LineForm::Let, LineForm::IfEval, LineForm::ElseIfEval, LineForm::Eval,
                                                LineForm::While, LineForm::ForEach>(line.form);
  if (const auto* cmd = std::get_if<LineForm::Expr>(&line.form.v); cmd && !extended && (c.lenient || c.uses_extended)) {
    const bool paren =
        std::ranges::any_of(cmd->tokens, [](const LineToken& t) { return t.kind == LineTokenKind::OpenParen; });
    // A call line in a classic block turns extended when it has a parenthesis, has no tokens, or
    // starts with a word that resolves to no function.
    extended = paren || cmd->tokens.empty() || !resolve_function(c, cmd->tokens[0]);
  }
  // An odd count means a string is left open, as in `let x := "a`. The line is reported and
  // dropped before anything is lowered.
  if (extended && std::ranges::count(c.line_text, '"') % 2 != 0) {
    push_diagnostic(c, DiagnosticCode::MismatchedQuotes, true, c.line_text);
    return;
  }

  const bool rewritable = holds_any<LineForm::If, LineForm::ElseIf, LineForm::Set>(line.form);
  if (!c.extended_block) {
    if (!rewritable) {
      lower_statement(c, line);
      return;
    }
    const std::vector<ExprToken> x = lex_expression(line.text);
    const bool wants_extended = names_extender_only_command(c, x) ||
                                (c.lenient && has_extended_name_after_operator(c, x)) || !line.inline_decls.empty();
    if (!wants_extended) {
      lower_statement(c, line);
      return;
    }
  }

  std::vector<ExprToken> x = lex_expression(line.text);
  // Works on the tokens in place: `(int i := 5)` goes on as `(i := 5)`, while the declarations
  // travel in `inline_decls`.
  extract_inline_declarations(x);
  ParsedLine rewritten{line.text, line.line, line.inline_decls, {}};
  if (std::holds_alternative<LineForm::If>(line.form.v)) {
    rewritten.form = LineForm::IfEval{tail(std::move(x), 1)};
  } else if (std::holds_alternative<LineForm::ElseIf>(line.form.v)) {
    rewritten.form = LineForm::ElseIfEval{tail(std::move(x), 1)};
  } else if (std::holds_alternative<LineForm::Set>(line.form.v)) {
    // Finds the `to` that ends the target. In `set x to y + 1` it is token 2, so the new line
    // reads `x := y + 1`.
    std::size_t to = 1;
    while (to < x.size() && !(x[to].kind == ExprTokenKind::Word && iequals(x[to].text, "to"))) ++to;
    // Without a `to` there is nothing to split, so the line is lowered unchanged.
    if (to >= x.size()) {
      lower_statement(c, line);
      return;
    }
    std::vector<ExprToken> let(x.begin() + 1, x.begin() + static_cast<std::ptrdiff_t>(to));
    let.push_back(ExprToken{":=", 0, ExprTokenKind::Operator});
    let.insert(let.end(), x.begin() + static_cast<std::ptrdiff_t>(to) + 1, x.end());
    rewritten.form = LineForm::Let{std::move(let)};
  } else {
    lower_statement(c, line);
    return;
  }
  // Holds for this one call and only for a `set`: it lets `set x to (TakeTwo 1) 2` become
  // `taketwo(1 2)`. It must be cleared afterwards, or it would carry over to later lines.
  c.continue_after_paren = std::holds_alternative<LineForm::Set>(line.form.v);
  lower_statement(c, rewritten);
  c.continue_after_paren = false;
}

}  // namespace ziz::script
