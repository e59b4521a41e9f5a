#pragma once
// Lexers of script source: the classic line tokens (one statement a line,
// `;` comments, `/* */` block comments) and the extender's expression tokens
// (`:=`, `<-`, brackets, braces). Every input lexes; what cannot be classified
// is a one-character `OtherChar` token.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ziz::script {

enum class LineTokenKind : std::uint8_t {
  Word,        // letters, digits, '_' and '.'; also `"Text".Name`, quotes kept
  Quoted,      // string literal, content without the quotes
  Operator,    // == != <= >= && || % * + - / < >
  OpenParen,
  CloseParen,
  OtherChar,   // any other single character ('=', ':', '[', ...)
};

struct LineToken {
  std::string text;
  LineTokenKind kind = LineTokenKind::Word;
  friend bool operator==(const LineToken&, const LineToken&) = default;
};

// One kept line of a source text.
struct SourceLine {
  std::vector<LineToken> tokens;  // never empty
  std::string text;               // comments removed, trimmed
  std::uint64_t line = 0;         // 1-based physical line
  friend bool operator==(const SourceLine&, const SourceLine&) = default;
};

// (start, end) in characters of the line's text, end exclusive.
using TokenSpan = std::pair<std::size_t, std::size_t>;

// Value 1 is never produced: a number is a `Word` with the number flag, see
// `is_number`.
enum class ExprTokenKind : std::uint8_t {
  Word = 0,
  Quoted = 2,
  Operator = 3,
  OpenParen = 4,
  CloseParen = 5,
  OpenBracket = 6,
  CloseBracket = 7,
  OpenBrace = 8,
  CloseBrace = 9,
  Comma = 10,
  OtherChar = 11,
};

struct ExprToken {
  std::string text;
  // Word: the text reads as a number. Operator: a "-", "*" or "&" glued to
  // what follows it after white space (`a -1`, `f *ptr`).
  std::uint8_t flag = 0;
  ExprTokenKind kind = ExprTokenKind::Word;
  friend bool operator==(const ExprToken&, const ExprToken&) = default;
};

// The one place that says what the generators call a number token: the
// lexer marks numbers as flagged words.
constexpr bool is_number(const ExprToken& t) { return t.kind == ExprTokenKind::Word && t.flag == 1; }

// Characters a source line may hold before it is reported as too long.
inline constexpr std::size_t LINE_LENGTH_LIMIT = 512;

// ASCII digits and '.', at most one '.', at least one digit: "12", "1.5",
// "3.", ".5".
bool reads_as_number(std::string_view text);

// The whole source into its code-carrying lines. The numbers of lines longer
// than 512 characters (block comments left out) are appended to `long_lines`.
std::vector<SourceLine> split_source_lines(std::string_view text, std::vector<std::uint64_t>& long_lines);

// Joins the lines of an `if`/`elseif` condition that goes on over several
// physical lines (`|| b)` on the next line).
std::vector<SourceLine> join_continued_conditions(std::vector<SourceLine> lines);

// One classic line; `spans`, when given, gets one pair per token.
std::vector<LineToken> lex_line(std::string_view text, std::vector<TokenSpan>* spans = nullptr);

// Precedence of a classic binary operator; 0 for no operator. Higher binds
// tighter ("||" binds tighter than "&&").
std::uint8_t binary_precedence(std::string_view op);

std::vector<ExprToken> lex_expression(std::string_view text);
// The same over characters; `starts`, when given, gets the character at which
// each token begins.
std::vector<ExprToken> lex_expression_chars(std::u32string_view chars, std::vector<std::size_t>* starts = nullptr);

// Characters (Unicode scalar values) of UTF-8 text; bytes that are no valid
// UTF-8 count one each.
std::u32string to_chars(std::string_view utf8);
std::string to_utf8(std::u32string_view chars);

}  // namespace ziz::script
