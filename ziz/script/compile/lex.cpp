/*
 * Turns script text into tokens, with one lexer for script lines and another for extended
 * expressions. Source text is split into lines, stripped of comments and lexed, and conditions
 * that run over several lines are then joined into one. Both lexers work on decoded characters and
 * give token texts back as UTF-8, so token positions count characters, not bytes. They share the
 * rule for what a word is but differ on commas, quotes and operators, so their tokens are not
 * interchangeable.
 */
#include "ziz/script/compile/lex.hpp"

#include <array>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/decode/expression.hpp"

namespace ziz::script {
namespace {


constexpr bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Digits and dots belong to words, so `1.5` and `Ref.Var` each come out as one word token. Other
// scripts' letters do not.
constexpr bool is_word_char(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == U'_' || c == U'.'; }
constexpr bool starts_member(char32_t c) { return is_ascii_letter(c) || c == U'_'; }

bool is_alphanumeric(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || is_alphabetic(c) || is_numeric(c);
}

std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && is_white_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t word_end(std::u32string_view s, std::size_t i) {
  while (i < s.size() && is_word_char(s[i])) ++i;
  return i;
}

// `Ref. Var` and `Ref.Var` are one word; `1. x` stays two.
bool merges_into(const std::string& previous, bool previous_is_word, char32_t next_first) {
  // The dot must end the earlier word: `Ref .Var` stays two words.
  return previous_is_word && !previous.empty() && previous.back() == '.' && !reads_as_number(previous) &&
         starts_member(next_first);
}

// Byte offset of character `index` of UTF-8 text, counted as `to_chars` counts.
std::size_t byte_offset(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) (void)next_utf8(text, pos);
  return pos;
}

// Above zero while parentheses are still open: `if (a == 1` gives 1. A line that closes more than
// it opens gives a negative count.
std::int64_t paren_balance(std::string_view text) {
  std::int64_t balance = 0;
  for (char c : text) {
    if (c == '(') ++balance;
    if (c == ')') --balance;
  }
  return balance;
}

// Code text of one physical line: block comments dropped, everything from a
// ';' on kept for the length measure.
std::u32string strip_block_comments(std::u32string_view raw, bool& in_block) {
  // in_block belongs to the caller and carries an open comment over to the next line, while
  // in_string starts afresh on each line.
  std::u32string code;
  bool in_string = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char32_t c = raw[i];
    const bool next_is = i + 1 < raw.size();
    if (in_block) {
      if (c == U'*' && next_is && raw[i + 1] == U'/') {
        in_block = false;
        ++i;
      }
      continue;
    }
    if (c == U';') {
      code.append(raw.substr(i));
      break;
    }
    if (in_string) {
      if (c == U'"') in_string = false;
      code.push_back(c);
      continue;
    }
    if (c == U'/' && next_is && raw[i + 1] == U'*') {
      in_block = true;
      ++i;
      continue;
    }
    if (c == U'"') in_string = true;
    code.push_back(c);
  }
  return code;
}

struct TwoCharOp {
  char32_t a;
  char32_t b;
};

// Tried before the single characters, or `<=` would split in two. A lone `=`, `!`, `&` or `|` is
// in neither list and becomes OtherChar.
constexpr std::array<TwoCharOp, 6> LINE_TWO_CHAR_OPERATORS{{
    {U'=', U'='}, {U'!', U'='}, {U'<', U'='}, {U'>', U'='}, {U'&', U'&'}, {U'|', U'|'},
}};

// A minus is always a token of its own here: `-5` gives `-` and `5`.
constexpr std::u32string_view LINE_ONE_CHAR_OPERATORS = U"%*+-/<>";

// Tried in this order; the first match wins.
constexpr std::array<std::u32string_view, 33> EXPRESSION_OPERATORS{{
    U"<-", U"=>", U":=", U"+=", U"-=", U"*=", U"/=", U"^=", U"|=", U"&=", U"%=",
    U"::", U"->", U"<<", U">>", U"==", U"!=", U"<=", U">=", U"&&", U"||",
    U":",  U"|",  U"&",  U"+",  U"-",  U"*",  U"/",  U"%",  U"^",  U"<",  U">",  U"=",
}};

}  // namespace

// The shape of a number word in compiled bytecode, which the decoder reads
// back.
bool reads_as_number(std::string_view text) { return is_number_text(text); }

// Bytes that do not decode become U+FFFD, one for each step of next_utf8. byte_offset steps the
// same way, which keeps its counts in agreement.
std::u32string to_chars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) out.push_back(next_utf8(utf8, pos).value_or(U'\uFFFD'));
  return out;
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

// Line numbers count physical lines from 1, including those that are dropped, so diagnostics match
// the source text.
std::vector<SourceLine> split_source_lines(std::string_view text, std::vector<std::uint64_t>& long_lines) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  const std::u32string all = to_chars(text);
  const std::u32string_view chars = all;

  std::vector<SourceLine> out;
  bool in_block = false;
  std::uint64_t number = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = chars.find(U'\n', start);
    std::u32string_view raw = chars.substr(start, nl == std::u32string_view::npos ? chars.npos : nl - start);
    ++number;
    // Taken off before measuring, so a CRLF line end does not count towards the length.
    if (!raw.empty() && raw.back() == U'\r') raw.remove_suffix(1);

    const std::u32string code = strip_block_comments(raw, in_block);
    // Measured in characters, with the `;` comment but without block comments. A line of exactly
    // the limit passes, and one that is too long is still lexed and compiled.
    if (code.size() > LINE_LENGTH_LIMIT) long_lines.push_back(number);

    std::u32string_view kept = code;
    kept = trim(kept.substr(0, kept.find(U';')));
    bool alnum = false;
    for (char32_t c : kept) alnum = alnum || is_alphanumeric(c);
    // A line with no letter or digit is no statement and goes no further, so a `)` alone on its
    // line neither continues a condition nor closes a lambda.
    if (alnum) {
      std::string line_text = to_utf8(kept);
      std::vector<LineToken> tokens = lex_line(line_text);
      // join_continued_conditions reads the first token of a line unasked, so no line may be
      // stored without one.
      if (!tokens.empty()) out.push_back(SourceLine{std::move(tokens), std::move(line_text), number});
    }

    if (nl == std::u32string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// `if (a == 1` leaves a balance of 1, so a following `|| b == 2)` is joined to it and brings the
// balance to 0; another `||` line after that would stand alone. The joined line keeps the number
// of its first line.
std::vector<SourceLine> join_continued_conditions(std::vector<SourceLine> lines) {
  std::vector<SourceLine> out;
  std::int64_t balance = 0;
  // Byte offset of the last token of out.back() once known. The lexer keeps
  // no state across a token boundary, so a joined line re-lexes only from its
  // last token on: a condition over many lines stays linear.
  std::optional<std::size_t> last_token_at;
  for (SourceLine& line : lines) {
    const std::string_view t = line.text;
    const bool continues = t.starts_with("||") || t.starts_with("&&") || t.starts_with(")");
    if (balance >= 1 && !out.empty() && continues) {
      SourceLine& last = out.back();
      if (!last_token_at) {
        std::vector<TokenSpan> spans;
        lex_line(last.text, &spans);
        // Spans count characters but the text is cut by bytes, hence the conversion.
        last_token_at = byte_offset(last.text, spans.back().first);
      }
      std::string tail = last.text.substr(*last_token_at);
      // The same single blank goes into last.text further down; offsets found in tail hold for
      // last.text only while the two agree.
      tail += ' ';
      tail += line.text;
      std::vector<TokenSpan> spans;
      std::vector<LineToken> tail_tokens = lex_line(tail, &spans);
      // The old last token is lexed again as the first part of tail, so it must go or it would
      // appear twice. It can also change: an unclosed quote now runs on into the joined text.
      last.tokens.pop_back();
      last.tokens.insert(last.tokens.end(), std::make_move_iterator(tail_tokens.begin()),
                         std::make_move_iterator(tail_tokens.end()));
      *last_token_at += byte_offset(tail, spans.back().first);
      last.text += ' ';
      last.text += line.text;
      balance += paren_balance(line.text);
      continue;
    }
    const std::string first = ascii_lowercase(line.tokens.front().text);
    // Any line that does not continue a condition starts the count anew, and only `if` and
    // `elseif` can leave it open.
    balance = (first == "if" || first == "elseif") ? paren_balance(line.text) : 0;
    out.push_back(std::move(line));
    last_token_at.reset();
  }
  return out;
}

// Spans, when asked for, match the tokens one to one, each from its first character to just past
// its last.
std::vector<LineToken> lex_line(std::string_view text, std::vector<TokenSpan>* spans) {
  const std::u32string chars = to_chars(text);
  const std::size_t n = chars.size();
  std::vector<LineToken> out;
  auto push = [&](std::u32string_view s, LineTokenKind kind, std::size_t from, std::size_t to) {
    out.push_back(LineToken{to_utf8(s), kind});
    if (spans) spans->emplace_back(from, to);
  };

  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    // Commas separate like white space and leave no token: `f 1, 2` gives `f`, `1`, `2`.
    if (is_white_space(c) || c == U',') {
      ++i;
      continue;
    }
    if (c == U'"') {
      const std::size_t close = chars.find(U'"', i + 1);
      if (close == std::u32string::npos) {
        // An unclosed quote takes the rest of the line. The token text leaves out the quotes, but
        // its span includes them.
        push(std::u32string_view(chars).substr(i + 1), LineTokenKind::Quoted, i, n);
        i = n;
        continue;
      }
      const std::u32string_view content = std::u32string_view(chars).substr(i + 1, close - i - 1);
      // A quoted name followed by a member is one word that keeps its quotes: `"My Ref".Var` stays
      // whole, while `"abc" .x` gives a text and a word.
      if (close + 2 < n && chars[close + 1] == U'.' && starts_member(chars[close + 2])) {
        const std::size_t end = word_end(chars, close + 1);
        push(std::u32string_view(chars).substr(i, end - i), LineTokenKind::Word, i, end);
        i = end;
      } else {
        push(content, LineTokenKind::Quoted, i, close + 1);
        i = close + 1;
      }
      continue;
    }
    if (i + 1 < n) {
      bool matched = false;
      for (const TwoCharOp& op : LINE_TWO_CHAR_OPERATORS) {
        if (c == op.a && chars[i + 1] == op.b) {
          push(std::u32string_view(chars).substr(i, 2), LineTokenKind::Operator, i, i + 2);
          i += 2;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    if (LINE_ONE_CHAR_OPERATORS.find(c) != std::u32string_view::npos || c == U'(' || c == U')') {
      const LineTokenKind kind = c == U'(' ? LineTokenKind::OpenParen
                                 : c == U')' ? LineTokenKind::CloseParen
                                             : LineTokenKind::Operator;
      push(std::u32string_view(chars).substr(i, 1), kind, i, i + 1);
      ++i;
      continue;
    }
    if (is_word_char(c)) {
      const std::size_t end = word_end(chars, i);
      const std::u32string_view word = std::u32string_view(chars).substr(i, end - i);
      if (!out.empty() && merges_into(out.back().text, out.back().kind == LineTokenKind::Word, c)) {
        out.back().text += to_utf8(word);
        // The merged word's span also covers the white space between its parts, which its text
        // leaves out.
        if (spans) spans->back().second = end;
      } else {
        push(word, LineTokenKind::Word, i, end);
      }
      i = end;
      continue;
    }
    // No character is dropped silently: what no rule above takes, such as `{` or a lone `=`,
    // becomes a token for the parser to judge.
    push(std::u32string_view(chars).substr(i, 1), LineTokenKind::OtherChar, i, i + 1);
    ++i;
  }
  return out;
}

// Higher binds tighter, and 0 means no binary operator. Unlike in C, `||` stands above `&&`, so `a
// && b || c` groups as `a && (b || c)`.
std::uint8_t binary_precedence(std::string_view op) {
  if (op == "%" || op == "*" || op == "/") return 6;
  if (op == "+" || op == "-") return 5;
  if (op == "<" || op == ">" || op == "<=" || op == ">=") return 4;
  if (op == "==" || op == "!=") return 3;
  if (op == "||") return 2;
  if (op == "&&") return 1;
  return 0;
}

std::vector<ExprToken> lex_expression(std::string_view text) { return lex_expression_chars(to_chars(text)); }

// Here a comma is a token, and a quoted text never joins the member behind it. starts, when given,
// gets the character index of each token; a merged word adds none, so it stays as long as the
// token list.
std::vector<ExprToken> lex_expression_chars(std::u32string_view chars, std::vector<std::size_t>* starts) {
  const std::u32string_view all = chars;
  const std::size_t n = chars.size();
  std::vector<ExprToken> out;
  std::size_t i = 0;
  // Records the current i as the start, so it must be called before i moves on.
  auto push = [&](std::u32string_view s, ExprTokenKind kind, std::uint8_t flag) {
    out.push_back(ExprToken{to_utf8(s), flag, kind});
    if (starts) starts->push_back(i);
  };

  while (i < n) {
    const char32_t c = chars[i];
    if (is_white_space(c)) {
      ++i;
      continue;
    }
    if (c == U'"') {
      const std::size_t close = chars.find(U'"', i + 1);
      const std::size_t end = close == std::u32string::npos ? n : close;
      push(all.substr(i + 1, end - i - 1), ExprTokenKind::Quoted, 0);
      i = close == std::u32string::npos ? n : close + 1;
      continue;
    }
    if (is_word_char(c)) {
      const std::size_t end = word_end(chars, i);
      const std::string word = to_utf8(all.substr(i, end - i));
      if (!out.empty() && merges_into(out.back().text, out.back().kind == ExprTokenKind::Word, c)) {
        out.back().text += word;
      } else {
        // The flag depends on the kind: for a word it marks a number, for an operator it marks a
        // sign glued to its operand.
        const std::uint8_t number = reads_as_number(word) ? 1 : 0;
        out.push_back(ExprToken{word, number, ExprTokenKind::Word});
        if (starts) starts->push_back(i);
      }
      i = end;
      continue;
    }
    bool matched = false;
    // Two-character operators stand first in the list, so `:=` is not split, and `a<-1` gives `a`,
    // `<-`, `1`.
    for (std::u32string_view op : EXPRESSION_OPERATORS) {
      if (all.substr(i, op.size()) != op) continue;
      std::uint8_t glued = 0;
      // Tells a sign from a binary operator by its spacing: in `a -1` the minus is glued, in `a -
      // 1` and `a-1` it is not. At the very start of the text nothing stands before it, so the
      // flag stays 0.
      if (op.size() == 1 && (c == U'-' || c == U'*' || c == U'&') && i > 0 && is_white_space(chars[i - 1]) &&
          i + 1 < n) {
        const char32_t after = chars[i + 1];
        if (c == U'-') {
          glued = (is_ascii_digit(after) || after == U'.') ? 1 : 0;
        } else {
          // `*` and `&` are glued before a name or a parenthesis, as in `x *y`, but not before a
          // digit.
          glued = (starts_member(after) || is_alphabetic(after) || after == U'(') ? 1 : 0;
        }
      }
      push(op, ExprTokenKind::Operator, glued);
      i += op.size();
      matched = true;
      break;
    }
    if (matched) continue;
    ExprTokenKind kind = ExprTokenKind::OtherChar;
    switch (c) {
      // Reached only by a `!` with no `=` behind it, since `!=` has matched above.
      case U'!':
      case U'#':
      case U'$': kind = ExprTokenKind::Operator; break;
      case U'(': kind = ExprTokenKind::OpenParen; break;
      case U')': kind = ExprTokenKind::CloseParen; break;
      case U'[': kind = ExprTokenKind::OpenBracket; break;
      case U']': kind = ExprTokenKind::CloseBracket; break;
      case U'{': kind = ExprTokenKind::OpenBrace; break;
      case U'}': kind = ExprTokenKind::CloseBrace; break;
      case U',': kind = ExprTokenKind::Comma; break;
      default: break;
    }
    push(all.substr(i, 1), kind, 0);
    ++i;
  }
  return out;
}

}  // namespace ziz::script
