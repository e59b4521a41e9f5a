/*
 * Turns brace-style script text into classic script lines in three passes: text to tokens, tokens
 * to top-level items, items to classic text with a line map. The tokenizer runs itself again on
 * the `${...}` parts of a string, so a quoted token can carry token lists of its own. The first
 * two passes stop at their first error; the rewrite cannot fail and reports through warnings.
 * Source line numbers pass from token to item to emitted line, and the map is built from them.
 */
#include "ziz/script/compile/extender_syntax.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/nvse_syntax.hpp"

namespace ziz::script {
namespace {

// Two-character operators first: the first match wins.
constexpr std::array<std::string_view, 39> EXT_OPERATORS{
    "::", "->", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=", "-=", "*=", "/=", "%=", "^=", "|=", "&=", "++", "--",
    ":=", "+",  "-",  "*",  "/",  "%",  "^",  "<",  ">",  "=",  "!",  "$",  "#",  "&",  "|",  ":",  "?",  "~",  ".",
};

// ASCII alone, so a character that passes fits in one byte and the cast in run() loses nothing. A
// letter such as é matches no operator either and ends in the "unexpected" error.
constexpr bool is_word_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits and dots in any arrangement count, so `1.2.3` is a number. The hex form needs a digit
// after its prefix: `0x`, `0xZZ` and `12ab` stay identifiers.
bool is_number_word(std::string_view w) {
  if (w.find_first_not_of("0123456789.") == std::string_view::npos) return true;
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
    return std::ranges::all_of(w.substr(2), is_hex_digit);
  return false;
}

Diagnostic syntax_at(std::uint64_t line, std::string message) {
  return Diagnostic{std::move(message), code_text(DiagnosticCode::Syntax), line, true};
}

struct Tokenizer {
  // The characters belong to the caller and must outlive the tokenizer; an inner tokenizer views a
  // slice of them.
  std::u32string_view chars;
  std::size_t i = 0;
  std::uint64_t line = 1;
  std::uint32_t depth = 0;  // `${...}` parts around this text

  NsResult<std::vector<ExtToken>> run();
  NsResult<ExtToken> string();
};

// Entered with i on the opening quote and left with i just past the closing one. Literal text
// gathers in lit until a `${...}` part or the end of the string moves it into the pieces.
NsResult<ExtToken> Tokenizer::string() {
  const std::uint64_t start_line = line;
  ExtToken token{ExtTokenKind::Quoted, {}, {}, start_line};
  std::u32string lit;
  ++i;  // the opening quote
  while (true) {
    // A bare line feed is an error, though one may stand after a backslash or within a `${...}`
    // part.
    if (i >= chars.size() || chars[i] == U'\n') return std::unexpected(syntax_at(start_line, "string without its closing quote"));
    const char32_t c = chars[i];
    if (c == U'"') {
      ++i;
      break;
    }
    if (c == U'\\') {
      if (i + 1 >= chars.size()) return std::unexpected(syntax_at(start_line, "string without its closing quote"));
      const char32_t e = chars[i + 1];
      // An unknown escape yields the escaped character, so `\q` gives q, and the quote and the
      // backslash need no case of their own.
      lit += e == U'n' ? U'\n' : e == U'r' ? U'\r' : e == U't' ? U'\t' : e;
      if (e == U'\n') ++line;  // an escaped line feed still ends a physical line
      i += 2;
      continue;
    }
    if (c == U'$' && i + 1 < chars.size() && chars[i + 1] == U'{') {
      // The part ends at the brace that closes its "{"; quotes inside are
      // not looked at.
      std::size_t end = i + 1;
      // The scan starts on the `{` itself, so open is 1 before a `}` can lower it and cannot wrap
      // below zero. For `${ {a} }` it runs 1, 2, 1, 0 and stops at the last brace.
      std::size_t open = 0;
      for (; end < chars.size(); ++end) {
        if (chars[end] == U'{') ++open;
        if (chars[end] == U'}' && --open == 0) break;
      }
      if (end >= chars.size()) return std::unexpected(syntax_at(start_line, "`${` without its `}`"));
      // Each part recurses through run() and string(), so the limit bounds the stack. Depth is 0
      // outside strings, so exactly NS_NESTING_LIMIT levels are accepted.
      if (depth + 1 > NS_NESTING_LIMIT)
        return std::unexpected(syntax_at(line, fmt::format("nested deeper than {} levels", NS_NESTING_LIMIT)));
      Tokenizer inner{chars.substr(i + 2, end - (i + 2)), 0, line, depth + 1};
      auto tokens = inner.run();
      if (!tokens) return std::unexpected(std::move(tokens.error()));
      // The pending literal goes in first to keep the pieces in source order. An empty one is left
      // out, so a string that is just `${x}` has one piece.
      if (!lit.empty()) token.pieces.emplace_back(StrPiece::Lit{to_utf8(lit)});
      lit.clear();
      token.pieces.emplace_back(StrPiece::Interp{std::move(*tokens)});
      line = inner.line;  // a part may run over line feeds
      i = end + 1;
      continue;
    }
    lit += c;
    ++i;
  }
  // An empty string still gets one empty literal, so a quoted token has at least one piece.
  if (!lit.empty() || token.pieces.empty()) token.pieces.emplace_back(StrPiece::Lit{to_utf8(lit)});
  return token;
}

NsResult<std::vector<ExtToken>> Tokenizer::run() {
  std::vector<ExtToken> out;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (c == U'\n') {
      ++line;
      ++i;
      continue;
    }
    if (is_white_space(c)) {
      ++i;
      continue;
    }
    // Tested before the operators, or `//` would read as two divisions. The line feed is left for
    // the branch above to count.
    if (c == U'/' && i + 1 < chars.size() && chars[i + 1] == U'/') {
      while (i < chars.size() && chars[i] != U'\n') ++i;
      continue;
    }
    const auto punct = [&](ExtTokenKind kind) {
      out.push_back(ExtToken{kind, {}, {}, line});
      ++i;
    };
    switch (c) {
      case U'(': punct(ExtTokenKind::OpenParen); continue;
      case U')': punct(ExtTokenKind::CloseParen); continue;
      case U'{': punct(ExtTokenKind::OpenBrace); continue;
      case U'}': punct(ExtTokenKind::CloseBrace); continue;
      case U'[': punct(ExtTokenKind::OpenBracket); continue;
      case U']': punct(ExtTokenKind::CloseBracket); continue;
      case U';': punct(ExtTokenKind::Semicolon); continue;
      case U',': punct(ExtTokenKind::Comma); continue;
      default: break;
    }
    if (c == U'"') {
      auto s = string();
      if (!s) return std::unexpected(std::move(s.error()));
      out.push_back(std::move(*s));
      continue;
    }
    if (is_word_char(c)) {
      std::string word;
      // A dot joins the word when a word character follows it: `a.b` is one token, `a. b` is
      // three, and `1.` gives the number 1 and the operator `.`.
      while (i < chars.size() &&
             (is_word_char(chars[i]) || (chars[i] == U'.' && i + 1 < chars.size() && is_word_char(chars[i + 1]))))
        word += static_cast<char>(chars[i++]);
      const ExtTokenKind kind = is_number_word(word) ? ExtTokenKind::Number : ExtTokenKind::Ident;
      out.push_back(ExtToken{kind, std::move(word), {}, line});
      continue;
    }
    bool matched = false;
    // `<<=` has no entry, so it splits into `<<` and `=`.
    for (std::string_view op : EXT_OPERATORS) {
      if (i + op.size() > chars.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < op.size(); ++k) same = same && chars[i + k] == static_cast<char32_t>(op[k]);
      if (!same) continue;
      out.push_back(ExtToken{ExtTokenKind::Operator, std::string(op), {}, line});
      i += op.size();
      matched = true;
      break;
    }
    if (!matched) return std::unexpected(syntax_at(line, fmt::format("unexpected {}", to_utf8(std::u32string(1, c)))));
  }
  return out;
}

NsResult<void> expect_semicolon(NsTokenStream& s) { return expect_token(s, ExtTokenKind::Semicolon, ";"); }

}  // namespace

NsResult<std::vector<ExtToken>> tokenize_extender_script(std::string_view text, std::uint64_t first_line) {
  // Must stay alive while t views it; the tokens hold copies of their text.
  const std::u32string chars = to_chars(text);
  Tokenizer t{chars, 0, first_line, 0};
  return t.run();
}

// The first word picks the item: `fn`, `name` or a type name, and any other word opens an event
// block.
NsResult<std::vector<ExtItem>> parse_ext_items(std::vector<ExtToken> tokens) {
  NsTokenStream s(std::move(tokens));
  std::vector<ExtItem> items;
  while (s.pos < s.tokens.size()) {
    const ExtToken& t = s.tokens[s.pos];
    if (t.kind != ExtTokenKind::Ident)
      return std::unexpected(ns_syntax_error(s, "expected a declaration, a function or an event block"));
    const std::uint64_t line = t.line;
    if (iequals(t.text, "fn")) {
      ++s.pos;
      auto params = parse_params(s);
      if (!params) return std::unexpected(std::move(params.error()));
      auto body = parse_block(s);
      if (!body) return std::unexpected(std::move(body.error()));
      items.emplace_back(ExtItem::Function{std::move(*params), std::move(*body), line});
      continue;
    }
    // Looks ahead for the `;`, so `name X x;` is not taken here; it falls through to the event
    // block and fails at the missing `{`.
    if (iequals(t.text, "name") && s.pos + 2 < s.tokens.size() &&
        s.tokens[s.pos + 2].kind == ExtTokenKind::Semicolon) {
      ++s.pos;
      auto name = expect_name(s);
      if (!name) return std::unexpected(std::move(name.error()));
      if (auto semi = expect_semicolon(s); !semi) return std::unexpected(std::move(semi.error()));
      items.emplace_back(ExtItem::NameDecl{std::move(*name)});
      continue;
    }
    if (is_extender_type_name(t.text)) {
      auto decl = parse_var_decl(s);
      if (!decl) return std::unexpected(std::move(decl.error()));
      if (auto semi = expect_semicolon(s); !semi) return std::unexpected(std::move(semi.error()));
      items.emplace_back(ExtItem::VarDecls{std::move(*decl), line});
      continue;
    }
    ExtItem::EventBlock block{t.text, std::nullopt, {}, line};
    ++s.pos;
    if (s.pos < s.tokens.size() && s.tokens[s.pos].kind == ExtTokenKind::Operator && s.tokens[s.pos].text == "::") {
      ++s.pos;
      const std::optional<ExtToken> arg = next_token(s);
      if (!arg || (arg->kind != ExtTokenKind::Ident && arg->kind != ExtTokenKind::Number))
        return std::unexpected(syntax_at(line, "expected an event block's argument"));
      block.arg = arg->text;
    }
    auto body = parse_block(s);
    if (!body) return std::unexpected(std::move(body.error()));
    block.body = std::move(*body);
    items.emplace_back(std::move(block));
  }
  return items;
}

// Top-level variables are declared in a pass of their own, so they precede the parameters in the
// head wherever they stand in the source.
ClassicRewrite rewrite_ext_items(const std::vector<ExtItem>& items) {
  NsEmitter e;
  for (const ExtItem& item : items) {
    const auto* decls = std::get_if<ExtItem::VarDecls>(&item.v);
    if (!decls) continue;
    for (const NsVarInit& var : decls->decl.vars) {
      declare_classic_variable(e, decls->decl.type_name, var.name);
      // The value produces no code: `int a = 5, b;` declares both variables and warns about a.
      if (var.init)
        e.diagnostics.push_back(Diagnostic{var.name, code_text(DiagnosticCode::NvsescriptInitializerDropped),
                                           decls->line, false});
    }
  }
  for (const ExtItem& item : items) {
    if (const auto* name = std::get_if<ExtItem::NameDecl>(&item.v)) {
      // A later `name` replaces an earlier one.
      e.script_name = name->name;
    } else if (const auto* fn = std::get_if<ExtItem::Function>(&item.v)) {
      std::string names;
      for (const NsParam& p : fn->params) {
        // The generated `begin function` line lists bare names, so the parameter types go into
        // declarations in the head.
        declare_classic_variable(e, p.type_name, p.name);
        names += names.empty() ? p.name : ", " + p.name;
      }
      append_text(e, fmt::format("begin function {{{}}}", names), fn->line);
      for (const NsStmt& stmt : fn->body) emit_stmt(e, stmt);
      append_text(e, "end", fn->line);
    } else if (const auto* block = std::get_if<ExtItem::EventBlock>(&item.v)) {
      append_text(e, fmt::format("begin {}{}", block->name, block->arg ? " " + *block->arg : std::string()),
                  block->line);
      for (const NsStmt& stmt : block->body) emit_stmt(e, stmt);
      append_text(e, "end", block->line);
    }
  }

  ClassicRewrite out;
  // The head borrows the line of the first generated line, or 1 when nothing was emitted.
  // Declarations map there too, not to where they were written.
  const std::uint64_t head_line = e.lines.empty() ? 1 : e.lines.front().source_line;
  out.text = fmt::format("scn {}\n", e.script_name);
  out.line_map.push_back(head_line);
  for (const ClassicDeclaration& d : e.declarations) {
    out.text += fmt::format("{} {}\n", d.type, d.name);
    out.line_map.push_back(head_line);
  }
  // Text and map grow in step, one entry for each line feed, so an emitted line must not contain a
  // line feed itself.
  for (const EmittedLine& l : e.lines) {
    out.text += l.text;
    out.text += '\n';
    out.line_map.push_back(l.source_line);
  }
  out.warnings = std::move(e.diagnostics);
  return out;
}

NsResult<ClassicRewrite> rewrite_extender_script(std::string_view text) {
  auto tokens = tokenize_extender_script(text, 1);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  auto items = parse_ext_items(std::move(*tokens));
  if (!items) return std::unexpected(std::move(items.error()));
  return rewrite_ext_items(*items);
}

}  // namespace ziz::script
