/*
 * Decides which statement form one lexed source line holds and returns it with the variables
 * declared inside it. parse_line tries the extender's forms first and the classic keyword forms
 * second, so `if eval` is claimed before plain `if`. Extended forms and declarations lex the raw
 * text again into expression tokens, while the other classic forms keep line tokens. Once the form
 * is settled, a last pass collects inline declarations. Errors arise only from malformed `set` and
 * `begin` lines.
 */
#include "ziz/script/compile/parse_line.hpp"

#include <array>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace {

// `^=` is not among these, so `x ^= 1` is no assignment here and ends up as a plain Expr line.
constexpr std::array<std::string_view, 9> ASSIGNMENT_OPERATORS{"=", ":=", "+=", "-=", "*=", "/=", "%=", "|=", "&="};

ExprTokens tail(const ExprTokens& x, std::size_t from) {
  if (from >= x.size()) return {};
  return ExprTokens(x.begin() + static_cast<std::ptrdiff_t>(from), x.end());
}

// `label 3`, `goto 3`: digits only, within 32 bits; anything else is 0.
std::int32_t label_number(const LineTokens& tokens) {
  if (tokens.size() < 2) return 0;
  const std::string& t = tokens[1].text;
  if (t.starts_with('+') || t.starts_with('-')) return 0;
  // `abc`, `1.5` and 2147483648, one past the 32-bit maximum, all end as 0, the same result as a
  // missing number or a written 0.
  return parse_signed<std::int32_t>(t).value_or(0);
}

// A word, then only `[...]` groups, then an assignment operator at depth 0.
bool is_extended_assignment(const ExprTokens& x) {
  if (x.size() < 3 || x[0].kind != ExprTokenKind::Word) return false;
  int depth = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    const ExprToken& t = x[i];
    // Nothing inside brackets can decide the answer. For `m[k[1]] |= 2` the depth runs 1, 2, 1, 0
    // and only then is `|=` looked at.
    if (depth > 0) {
      if (t.kind == ExprTokenKind::OpenBracket) ++depth;
      if (t.kind == ExprTokenKind::CloseBracket) --depth;
      continue;
    }
    if (t.kind == ExprTokenKind::OpenBracket) {
      ++depth;
      continue;
    }
    return is_assignment_operator(t);
  }
  return false;
}

// `let x : = 5`: the lexer saw ":" and "=" apart.
void glue_colon_equals(ExprTokens& x) {
  // Only the first adjacent pair is joined. In `a : b : = c` the first colon is followed by `b`
  // and stays; the second becomes `:=`.
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    if (x[i].kind == ExprTokenKind::Operator && x[i].text == ":" && x[i + 1].kind == ExprTokenKind::Operator &&
        x[i + 1].text == "=") {
      x[i].text = ":=";
      x.erase(x.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
}

LineForm::VarDecl var_decl(std::uint8_t code, ExprTokens x) {
  LineForm::VarDecl d{code, {}, std::nullopt};
  if (x.size() >= 3 && x[1].kind == ExprTokenKind::Word && is_assignment_operator(x[2])) {
    d.names.push_back(x[1].text);
    // The initializer keeps the name: `int x = 5` gives the name `x` and the tokens `x = 5`, and
    // add_inline_declarations relies on that layout.
    d.initializer = tail(x, 1);
    return d;
  }
  if (x.size() < 2 || x[1].kind != ExprTokenKind::Word) return d;
  d.names.push_back(x[1].text);
  // Reads comma and word pairs and stops at the first break in the pattern, without an error.
  // `long a, b c, d` gives `a` and `b`, since `c` stands where a comma must.
  for (std::size_t k = 2; k + 1 < x.size(); k += 2) {
    if (x[k].kind != ExprTokenKind::Comma || x[k + 1].kind != ExprTokenKind::Word) break;
    d.names.push_back(x[k + 1].text);
  }
  return d;
}

std::optional<LineForm> extended_form(const SourceLine& line, std::string_view first,
                                      const std::optional<std::string>& second) {
  // `loop`, `break` and `continue` count only as the sole token, and `eval` only with something
  // after it; `break now` falls through and becomes an Expr line.
  const bool alone = line.tokens.size() == 1;
  if ((first == "if" || first == "elseif") && second == "eval") {
    ExprTokens x = tail(lex_expression(line.text), 2);
    if (first == "if") return LineForm::IfEval{std::move(x)};
    return LineForm::ElseIfEval{std::move(x)};
  }
  if (first == "let") {
    ExprTokens x = tail(lex_expression(line.text), 1);
    glue_colon_equals(x);
    return LineForm::Let{std::move(x)};
  }
  if (first == "eval" && !alone) return LineForm::Eval{tail(lex_expression(line.text), 1)};
  if (first == "while") return LineForm::While{tail(lex_expression(line.text), 1)};
  if (first == "foreach") return LineForm::ForEach{tail(lex_expression(line.text), 1)};
  if (alone && first == "loop") return LineForm::Loop{};
  if (alone && first == "break") return LineForm::Break{};
  if (alone && first == "continue") return LineForm::Continue{};
  if (first == "label") return LineForm::Label{label_number(line.tokens)};
  if (first == "goto") return LineForm::Goto{label_number(line.tokens)};
  // No keyword matched, but the line may still be a bare assignment such as `arr[i] := 5`, which
  // is stored as a Let.
  ExprTokens x = lex_expression(line.text);
  if (is_extended_assignment(x)) return LineForm::Let{std::move(x)};
  return std::nullopt;
}

// Needs at least one token, which parse_line checks beforehand; `rest` would otherwise start past
// the end.
[[nodiscard]] std::expected<LineForm, ParseError> classic_form(const SourceLine& line, std::string first) {
  const LineTokens& tokens = line.tokens;
  const LineTokens rest(tokens.begin() + 1, tokens.end());
  std::optional<std::string> ref_prefix;
  // `MyRef.set x to 1`
  if (first.size() > 4 && first.ends_with(".set")) {
    // Cut from the token and not from `first`, so the reference keeps its letter case. For
    // `MyRef.set` the length 9 less 4 leaves `MyRef`.
    const std::string_view prefix = std::string_view(tokens[0].text).substr(0, first.size() - 4);
    if (prefix.find('.') == std::string_view::npos) {
      ref_prefix = std::string(prefix);
      first = "set";
    }
  }
  auto fail = [&](const char* message) { return std::unexpected(ParseError{message, line.line}); };

  if (first == "if") return LineForm::If{rest};
  if (first == "elseif") return LineForm::ElseIf{rest};
  if (first == "else") return LineForm::Else{};
  if (first == "endif") return LineForm::EndIf{};
  if (first == "return") return LineForm::Return{};
  if (first == "end") return LineForm::End{};
  if (first == "scn" || first == "scriptname") {
    if (rest.empty()) return LineForm::ScriptName{};
    return LineForm::ScriptName{rest.front()};
  }
  if (first == "begin") {
    // A number is no block name, though the line lexer makes it a word.
    if (rest.empty() || rest[0].kind != LineTokenKind::Word || reads_as_number(rest[0].text))
      return fail("Begin without a block name");
    return LineForm::Begin{rest[0], LineTokens(rest.begin() + 1, rest.end())};
  }
  if (first == "set") {
    // The first unquoted `to` splits the line: `set a b to c to d` has the target `a b` and the
    // value `c to d`. An empty value passes, an empty target does not.
    std::size_t to = 0;
    while (to < rest.size() && !(rest[to].kind == LineTokenKind::Word && iequals(rest[to].text, "to"))) ++to;
    if (to == rest.size()) return fail("Set without To");
    if (to == 0) return fail("Set without a variable");
    return LineForm::Set{LineTokens(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(to)),
                         LineTokens(rest.begin() + static_cast<std::ptrdiff_t>(to) + 1, rest.end()), ref_prefix};
  }
  if (const std::uint8_t code = classic_type_code(first); code != NO_TYPE)
    return var_decl(code, lex_expression(line.text));
  return LineForm::Expr{tokens};
}

// Must run after the form is set, since it reads and edits `out.form`. Forms with expression
// tokens lose their type words in place; forms with line tokens stay as written and only report
// the declarations, found in a throwaway lex of the text.
void add_inline_declarations(ParsedLine& out, const SourceLine& line) {
  auto from_fresh_lex = [&] {
    ExprTokens x = lex_expression(line.text);
    out.inline_decls = extract_inline_declarations(x);
  };
  std::visit(
      [&](auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, LineForm::Let> || std::is_same_v<F, LineForm::IfEval> ||
                      std::is_same_v<F, LineForm::ElseIfEval> || std::is_same_v<F, LineForm::Eval> ||
                      std::is_same_v<F, LineForm::While> || std::is_same_v<F, LineForm::ForEach>) {
          out.inline_decls = extract_inline_declarations(f.tokens);
        } else if constexpr (std::is_same_v<F, LineForm::If> || std::is_same_v<F, LineForm::ElseIf> ||
                             std::is_same_v<F, LineForm::Set>) {
          from_fresh_lex();
        } else if constexpr (std::is_same_v<F, LineForm::Expr>) {
          for (const LineToken& t : f.tokens) {
            if (t.kind == LineTokenKind::OpenParen) {
              from_fresh_lex();
              break;
            }
          }
        } else if constexpr (std::is_same_v<F, LineForm::VarDecl>) {
          if (f.initializer && f.initializer->size() > 2) {
            ExprTokens& init = *f.initializer;
            // The name and operator are set aside and the value alone is scanned, then joined
            // back. `array_var a := f(int i = 1)` ends with `a := f(i = 1)` and the declaration of
            // `i`.
            ExprTokens value = tail(init, 2);
            out.inline_decls = extract_inline_declarations(value);
            init.resize(2);
            init.insert(init.end(), value.begin(), value.end());
          }
        }
      },
      out.form.v);
}

}  // namespace

// The declaration keywords are the generator's one table; a line's type
// code is the kind's number.
static_assert(static_cast<std::uint8_t>(VarKind::Int) == TYPE_INT &&
              static_cast<std::uint8_t>(VarKind::Float) == TYPE_FLOAT &&
              static_cast<std::uint8_t>(VarKind::Ref) == TYPE_REF &&
              static_cast<std::uint8_t>(VarKind::String) == TYPE_STRING &&
              static_cast<std::uint8_t>(VarKind::Array) == TYPE_ARRAY);
std::uint8_t classic_type_code(std::string_view word) {
  const std::optional<VarKind> kind = parse_variable_kind(word);
  return kind ? static_cast<std::uint8_t>(*kind) : NO_TYPE;
}

bool is_assignment_operator(const ExprToken& t) {
  if (t.kind != ExprTokenKind::Operator) return false;
  for (std::string_view op : ASSIGNMENT_OPERATORS)
    if (t.text == op) return true;
  return false;
}

[[nodiscard]] std::expected<ParsedLine, ParseError> parse_line(const SourceLine& line) {
  ParsedLine out{line.text, line.line, {}, {}};
  if (line.tokens.empty() || line.tokens[0].kind != LineTokenKind::Word) {
    out.form = LineForm::Expr{line.tokens};
    return out;
  }
  const std::string first = ascii_lowercase(line.tokens[0].text);
  std::optional<std::string> second;
  if (line.tokens.size() > 1) second = ascii_lowercase(line.tokens[1].text);

  if (auto f = extended_form(line, first, second)) {
    out.form = std::move(*f);
  } else {
    auto classic = classic_form(line, first);
    if (!classic) return std::unexpected(std::move(classic.error()));
    out.form = std::move(*classic);
  }
  add_inline_declarations(out, line);
  return out;
}

std::vector<InlineDecl> extract_inline_declarations(ExprTokens& tokens) {
  // One pass that keeps what is not removed: the token before a type word is
  // the last one kept, and a declared name is not looked at as a type word.
  std::vector<InlineDecl> out;
  ExprTokens kept;
  kept.reserve(tokens.size());
  const std::size_t n = tokens.size();
  for (std::size_t r = 0; r < n;) {
    bool declares = false;
    std::uint8_t code = NO_TYPE;
    if (r + 2 < n && tokens[r].kind == ExprTokenKind::Word) code = classic_type_code(tokens[r].text);
    if (code != NO_TYPE && tokens[r + 1].kind == ExprTokenKind::Word) {
      const ExprToken& after = tokens[r + 2];
      // `<-` counts here for `foreach`, but compound operators do not: `int a += 1` keeps its type
      // word.
      const bool assigned = after.kind == ExprTokenKind::Operator &&
                            (after.text == "=" || after.text == ":=" || after.text == "<-");
      // The parenthesis must be the last token kept. In `(int float x)` the token kept before
      // `float` is `int`, so nothing is declared.
      const bool parenthesized = !kept.empty() && kept.back().kind == ExprTokenKind::OpenParen &&
                                 after.kind == ExprTokenKind::CloseParen;
      declares = assigned || parenthesized;
    }
    if (declares) {
      out.push_back(InlineDecl{code, tokens[r + 1].text});
      // Moving out of `tokens` works because `r` only grows and no earlier entry is read again;
      // the look back goes to `kept` instead.
      kept.push_back(std::move(tokens[r + 1]));
      r += 2;
    } else {
      kept.push_back(std::move(tokens[r]));
      ++r;
    }
  }
  tokens = std::move(kept);
  return out;
}

}  // namespace ziz::script
