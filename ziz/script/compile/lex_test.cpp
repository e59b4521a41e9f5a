/*
 * Pins down the classic lexer and the expression lexer with tables of input and expected tokens,
 * built by small helpers. A table test runs one function over its rows and prints the row's text
 * or name when a check fails. The classic tests build on each other: lex_line is checked first,
 * and the split and join tests then compare their tokens with lex_line run over a line's text, so
 * a change in lex_line reaches them as well. Spans and the long-line limit count characters, not
 * bytes, which the rows with the two-byte letter é make visible.
 */
#include "ziz/script/compile/lex.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include <string>

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using K = LineTokenKind;
// These helpers have none for a comma, because lex_line yields no token for it: "set x to 1, 2"
// expects five words and " , ," expects an empty list.
LineToken w(std::string t) { return {std::move(t), K::Word}; }
// The text excludes the quotes, so a closed and an unclosed "abc give equal tokens; their
// difference shows only in the spans.
LineToken q(std::string t) { return {std::move(t), K::Quoted}; }
LineToken op(std::string t) { return {std::move(t), K::Operator}; }
LineToken oc(std::string t) { return {std::move(t), K::OtherChar}; }
const LineToken LP{"(", K::OpenParen};
const LineToken RP{")", K::CloseParen};

struct LineCase {
  const char* text;
  std::vector<LineToken> tokens;
};

TEST(LexLine, Tokens) {
  // A dot followed by white space joins two words when a letter or underscore comes next and the
  // left part is no number: "Ref. Var" becomes Ref.Var, while "Ref. 5" and "1. x" stay two tokens.
  // A string takes in its member only when the dot touches the quote and a name follows, so
  // "abc".5 and "abc" .Name split. Operators are matched as pairs where possible: <= is one
  // operator, but a lone =, !, & or | falls to OtherChar.
  const LineCase cases[] = {
      {"set x to 1, 2", {w("set"), w("x"), w("to"), w("1"), w("2")}},
      {"x==-1", {w("x"), op("=="), op("-"), w("1")}},
      {"a = b", {w("a"), oc("="), w("b")}},
      {"if (a<=b)&&c||!d", {w("if"), LP, w("a"), op("<="), w("b"), RP, op("&&"), w("c"), op("||"), oc("!"), w("d")}},
      {"a%b*c/d+e", {w("a"), op("%"), w("b"), op("*"), w("c"), op("/"), w("d"), op("+"), w("e")}},
      {"x != y >= z", {w("x"), op("!="), w("y"), op(">="), w("z")}},
      // a string glued to a member stays one word, quotes included
      {"\"abc\".Name 1", {w("\"abc\".Name"), w("1")}},
      {"\"abc\".Name.Sub", {w("\"abc\".Name.Sub")}},
      {"\"abc\"._x", {w("\"abc\"._x")}},
      {"\"abc\".5", {q("abc"), w(".5")}},
      {"\"abc\".", {q("abc"), w(".")}},
      {"\"abc\" .Name", {q("abc"), w(".Name")}},
      {"\"abc", {q("abc")}},
      {"MessageBox \"a b\" x", {w("MessageBox"), q("a b"), w("x")}},
      {"\"\"", {q("")}},
      // dotted merges
      {"Ref. Var", {w("Ref.Var")}},
      {"Ref.Var", {w("Ref.Var")}},
      {"Ref. _v", {w("Ref._v")}},
      {"1. x", {w("1."), w("x")}},
      {"Ref. 5", {w("Ref."), w("5")}},
      {"a.b. c. d", {w("a.b.c.d")}},
      {"\"q\".N. x", {w("\"q\".N.x")}},
      {"x:y [i] {}#$", {w("x"), oc(":"), w("y"), oc("["), w("i"), oc("]"), oc("{"), oc("}"), oc("#"), oc("$")}},
      {"a::b", {w("a"), oc(":"), oc(":"), w("b")}},
      {"=& |", {oc("="), oc("&"), oc("|")}},
      {"caf\xC3\xA9 x", {w("caf"), oc("\xC3\xA9"), w("x")}},
      // U+3000 IDEOGRAPHIC SPACE is Unicode white space
      {"a\xE3\x80\x80" "b\tc", {w("a"), w("b"), w("c")}},
      {"", {}},
      {" , ,", {}},
  };
  // EXPECT instead of ASSERT lets the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(lex_line(c.text), c.tokens) << c.text;
}

TEST(LexLine, SpansCountCharactersAndCoverWhatWasConsumed) {
  std::vector<TokenSpan> spans;
  // "é" is one character though two bytes.
  const auto tokens = lex_line("\xC3\xA9 \"ab\".N Ref. Var \"x\" (", &spans);
  ASSERT_EQ(tokens.size(), 5u);
  // A span measures the source, not the token's text. Ref. Var covers 9 to 17, eight characters
  // with its space, though the token Ref.Var has seven; "x" covers 18 to 21 because both quotes
  // count, though its text is one character.
  const std::vector<TokenSpan> want{{0, 1}, {2, 8}, {9, 17}, {18, 21}, {22, 23}};
  EXPECT_EQ(spans, want);
  // Emptied so that the next check sees the second call's spans alone, whether lex_line appends or
  // replaces.
  spans.clear();
  lex_line("\"open", &spans);
  // An unclosed string spans its opening quote and the rest of the line: one quote and four
  // letters give the end 5.
  EXPECT_EQ(spans, (std::vector<TokenSpan>{{0, 5}}));
}

TEST(BinaryPrecedence, Table) {
  // With || at 2 and && at 1, a && b || c groups as a && (b || c), the reverse of C++. Operators
  // known only to the expression lexer, such as << and +=, must give 0 here, as must the empty
  // text.
  const std::pair<const char*, int> cases[] = {
      {"%", 6}, {"*", 6}, {"/", 6}, {"+", 5}, {"-", 5}, {"<", 4}, {">", 4}, {"<=", 4}, {">=", 4},
      {"==", 3}, {"!=", 3}, {"||", 2}, {"&&", 1}, {"=", 0}, {"!", 0}, {"<<", 0}, {"", 0}, {"x", 0}, {"+=", 0},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(binary_precedence(text), want) << text;
}

using E = ExprTokenKind;
ExprToken xw(std::string t) { return {std::move(t), 0, E::Word}; }
ExprToken xn(std::string t) { return {std::move(t), 1, E::Word}; }
ExprToken xq(std::string t) { return {std::move(t), 0, E::Quoted}; }
// The flag defaults to 0, so a row passes 1 only where it expects the operator to be glued to its
// right-hand side.
ExprToken xo(std::string t, std::uint8_t glued = 0) { return {std::move(t), glued, E::Operator}; }
ExprToken xk(const char* t, E kind) { return {t, 0, kind}; }

struct ExprCase {
  const char* text;
  std::vector<ExprToken> tokens;
};

// Two differences from the classic lexer matter here: commas become tokens, and a string followed
// by .Name gives two tokens instead of one quoted word.
TEST(LexExpression, Tokens) {
  // The glue flag needs white space before the operator and none after it, so "a -1" sets it while
  // "a-1", "a - 1" and a leading "-1" do not. What follows matters too: a minus is glued only to a
  // number ("a -x" stays 0), while * and & are glued to a word, a parenthesis or another character
  // but not to a number ("f *1" stays 0). A longer operator wins over the mark, as in "a -=1".
  const ExprCase cases[] = {
      {"x:=y", {xw("x"), xo(":="), xw("y")}},
      {"a<-b", {xw("a"), xo("<-"), xw("b")}},
      {"f(a, b)", {xw("f"), xk("(", E::OpenParen), xw("a"), xk(",", E::Comma), xw("b"), xk(")", E::CloseParen)}},
      {"1.5", {xn("1.5")}},
      {"3. .5 . 1.2.3 1e5", {xn("3."), xn(".5"), xw("."), xw("1.2.3"), xw("1e5")}},
      {"a -1", {xw("a"), xo("-", 1), xn("1")}},
      {"a - 1", {xw("a"), xo("-"), xn("1")}},
      {"a-1", {xw("a"), xo("-"), xn("1")}},
      {"a -.5", {xw("a"), xo("-", 1), xn(".5")}},
      {"-1", {xo("-"), xn("1")}},
      {"a -x", {xw("a"), xo("-"), xw("x")}},
      {"f *p", {xw("f"), xo("*", 1), xw("p")}},
      {"f &(x)", {xw("f"), xo("&", 1), xk("(", E::OpenParen), xw("x"), xk(")", E::CloseParen)}},
      {"f *\xC3\xA9", {xw("f"), xo("*", 1), xk("\xC3\xA9", E::OtherChar)}},
      {"f *1", {xw("f"), xo("*"), xn("1")}},
      {"f *", {xw("f"), xo("*")}},
      {"a -=1", {xw("a"), xo("-="), xn("1")}},
      {"m => v :: k -> j << 1 >> 2", {xw("m"), xo("=>"), xw("v"), xo("::"), xw("k"), xo("->"), xw("j"), xo("<<"),
                                      xn("1"), xo(">>"), xn("2")}},
      {"a+=b-=c*=d/=e^=f|=g&=h%=i", {xw("a"), xo("+="), xw("b"), xo("-="), xw("c"), xo("*="), xw("d"), xo("/="),
                                     xw("e"), xo("^="), xw("f"), xo("|="), xw("g"), xo("&="), xw("h"), xo("%="),
                                     xw("i")}},
      {"a:b|c&d^e%f=g", {xw("a"), xo(":"), xw("b"), xo("|"), xw("c"), xo("&"), xw("d"), xo("^"), xw("e"), xo("%"),
                         xw("f"), xo("="), xw("g")}},
      {"!$#x", {xo("!"), xo("$"), xo("#"), xw("x")}},
      {"[]{}@", {xk("[", E::OpenBracket), xk("]", E::CloseBracket), xk("{", E::OpenBrace),
                 xk("}", E::CloseBrace), xk("@", E::OtherChar)}},
      {"\"a;b\" \"open", {xq("a;b"), xq("open")}},
      {"\"x\".Name", {xq("x"), xw(".Name")}},
      {"Ref. Var 1. x", {xw("Ref.Var"), xn("1."), xw("x")}},
      {"\t\n\v\f\r x", {xw("x")}},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_expression(c.text), c.tokens) << c.text;
}

TEST(ExprToken, NumberIsAFlaggedWord) {
  EXPECT_TRUE(is_number(xn("1")));
  EXPECT_FALSE(is_number(xw("x")));
  EXPECT_FALSE(is_number(xo("-", 1)));  // the operator flag is the glue mark
}

// Holds no tokens: the tests get the expected ones by running lex_line over the text, so a row
// needs just the number and the text.
struct SplitLine {
  std::uint64_t line;
  std::string text;
};

struct SplitCase {
  const char* name;
  std::string source;
  std::vector<SplitLine> lines;
  // Empty by default, so only rows that expect an over-long line have to fill it in.
  std::vector<std::uint64_t> long_lines = {};
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// 212 characters in 424 bytes.
const std::string E_ACUTE_212 = [] {
  // Put after 300 plain letters, this gives exactly 512 characters in 724 bytes, so a limit
  // counted in bytes would wrongly list that line.
  std::string s;
  for (int i = 0; i < 212; ++i) s += "\xC3\xA9";
  return s;
}();

TEST(SplitSourceLines, KeptLinesAndLongLines) {
  const SplitCase cases[] = {
      {"lf", "scn A\nset x to 1", {{1, "scn A"}, {2, "set x to 1"}}},
      {"crlf and final lf", "scn A\r\nset x to 1\r\n", {{1, "scn A"}, {2, "set x to 1"}}},
      {"padded buffer", std::string("scn A\nset x to 1\0\0\0", 19), {{1, "scn A"}, {2, "set x to 1"}}},
      {"only one cr is dropped", "x\r\r\ny", {{1, "x"}, {2, "y"}}},
      {"dropped lines still count", "\n; note\n  \n)\n==\nend", {{6, "end"}}},
      {"comment cut and trim", "  set x to 1 ; a note  ", {{1, "set x to 1"}}},
      {"semicolon inside a string cuts", "MessageBox \"a;b\"", {{1, "MessageBox \"a"}}},
      {"block comment in a string is text", "MessageBox \"/* no comment\"", {{1, "MessageBox \"/* no comment\""}}},
      {"block comment over lines", "/* a\nb */ set x to 1", {{2, "set x to 1"}}},
      {"block comment inside a line", "set /* y */x to 1", {{1, "set x to 1"}}},
      {"block comment glues words", "set x/**/y to 1", {{1, "set xy to 1"}}},
      {"lone slash kept", "set x to a / b", {{1, "set x to a / b"}}},
      {"comment after semicolon opens no block", "x ; /*\ny", {{1, "x"}, {2, "y"}}},
      {"unclosed block runs to the end", "a\n/* b\nc\nd", {{1, "a"}}},
      {"string state ends with the line", "x \"open\n/* c */ y", {{1, "x \"open"}, {2, "y"}}},
      {"non-ascii letter keeps a line", "\xC3\xA9", {{1, "\xC3\xA9"}}},
      {"superscript digit keeps a line", "\xC2\xB2", {{1, "\xC2\xB2"}}},
      {"unicode white space trimmed", "\xE3\x80\x80x\xE3\x80\x80", {{1, "x"}}},
      {"512 characters", repeat('a', 512), {{1, repeat('a', 512)}}},
      {"513 characters", "\n" + repeat('a', 513), {{2, repeat('a', 513)}}, {2}},
      {"the comment counts", repeat('a', 413) + ";" + repeat('b', 99), {{1, repeat('a', 413)}}, {1}},
      {"block comments do not count", repeat('a', 400) + "/*" + repeat('b', 196) + "*/", {{1, repeat('a', 400)}}},
      {"counted in characters", repeat('a', 300) + E_ACUTE_212, {{1, repeat('a', 300) + E_ACUTE_212}}},
      {"a dropped line can be long", "; " + repeat('x', 600), {}, {1}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint64_t> long_lines{99};
    const auto lines = split_source_lines(c.source, long_lines);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].line, c.lines[i].line) << c.name;
      EXPECT_EQ(lines[i].text, c.lines[i].text) << c.name;
      // Holds the rule that a kept line's tokens are those of its cleaned text, not of the raw
      // line with its comments.
      EXPECT_EQ(lines[i].tokens, lex_line(lines[i].text)) << c.name;
    }
    std::vector<std::uint64_t> want{99};  // appended to what the caller had
    want.insert(want.end(), c.long_lines.begin(), c.long_lines.end());
    EXPECT_EQ(long_lines, want) << c.name;
  }
}

struct JoinCase {
  const char* name;
  const char* source;
  std::vector<SplitLine> lines;
};

TEST(JoinContinuedConditions, Joins) {
  // A line is joined when the text so far starts with if or elseif, has more opening than closing
  // parentheses, and the next line goes on with an operator or a closing parenthesis. In "and,
  // then close" the open count runs 1, 2, 1, 0, so all four lines become one. Parentheses inside
  // strings count as well, which is why "(" keeps its line open. A joined line keeps the number of
  // its first line, and later lines keep their own, hence 5 and then 7.
  const JoinCase cases[] = {
      {"or on the next line", "\n\n\n\nif (a\n|| b)\nset x to 1", {{5, "if (a || b)"}, {7, "set x to 1"}}},
      {"a line between", "if (a\nset x to 1\n|| b)", {{1, "if (a"}, {2, "set x to 1"}, {3, "|| b)"}}},
      {"and, then close", "ElseIf (a\n&& (b\n|| c)\n) == 1", {{1, "ElseIf (a && (b || c) ) == 1"}}},
      {"balance closed", "if (a)\n|| b", {{1, "if (a)"}, {2, "|| b"}}},
      {"not a condition", "set x to (a\n|| b)", {{1, "set x to (a"}, {2, "|| b)"}}},
      {"strings count too", "if \"(\" a\n|| b", {{1, "if \"(\" a || b"}}},
      {"closed by the joined line", "if (a\n|| b)\n|| c", {{1, "if (a || b)"}, {3, "|| c"}}},
      {"a punctuation line is dropped first", "if (a\n)\n|| b", {{1, "if (a || b"}}},
      {"first word only", "endif (a\n|| b", {{1, "endif (a"}, {2, "|| b"}}},
      {"open string swallows the rest", "if (\"a\n|| b\n|| c", {{1, "if (\"a || b || c"}}},
      {"dotted word at the join", "if (Ref. Var\n|| b.\n) x", {{1, "if (Ref. Var || b. ) x"}}},
      {"characters before the join", "if (\xC3\xA9\xC3\xA9 == \"\xC3\xA9\".N\n|| \xC3\xA9 x\n|| y)",
       {{1, "if (\xC3\xA9\xC3\xA9 == \"\xC3\xA9\".N || \xC3\xA9 x || y)"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint64_t> long_lines;
    // Splitting comes first, so a line holding only ")" is gone before joining and cannot close
    // the condition.
    const auto lines = join_continued_conditions(split_source_lines(c.source, long_lines));
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].line, c.lines[i].line) << c.name;
      EXPECT_EQ(lines[i].text, c.lines[i].text) << c.name;
      // Tokens must match the joined text lexed as a whole. After an open string the pieces "|| b"
      // and "|| c" belong to that string, although each would give an operator and a word when
      // lexed alone.
      EXPECT_EQ(lines[i].tokens, lex_line(c.lines[i].text)) << c.name;
    }
  }
}

// No time limit is checked; lexing the growing text again for every added line would show as a
// much longer run.
TEST(JoinContinuedConditions, ALongConditionJoinsInOnePass) {
  std::string source = "if (a";
  // The parenthesis from the first line is never closed, so each of the 50000 lines still
  // qualifies for joining.
  for (int i = 0; i < 50000; ++i) source += "\n|| b" + std::to_string(i);
  std::vector<std::uint64_t> long_lines;
  const auto lines = join_continued_conditions(split_source_lines(source, long_lines));
  ASSERT_EQ(lines.size(), 1u);
  // The first line gives if, ( and a; every further line adds || and one word, 100003 tokens in
  // total.
  EXPECT_EQ(lines[0].tokens.size(), 3u + 2u * 50000u);
  EXPECT_EQ(lines[0].tokens, lex_line(lines[0].text));
}

}  // namespace
}  // namespace ziz::script
