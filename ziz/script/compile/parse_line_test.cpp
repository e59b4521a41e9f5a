/*
 * Runs parse_line, extract_inline_declarations and classic_type_code over tables of short source
 * texts. Each table row holds a text and its expected outcome, and small helpers build the
 * expected tokens, either by the lexer or by hand. The form table covers lines that parse, a
 * second one lines that must fail, and the rest test the removal of type words and the word codes
 * by themselves.
 */
#include "ziz/script/compile/parse_line.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// The line number defaults to 7, which the forms test checks on every parsed result; the error
// test passes 12 instead.
SourceLine source(std::string text, std::uint64_t line = 7) { return SourceLine{lex_line(text), text, line}; }

LineTokens lt(std::string_view text) { return lex_line(text); }
ExprTokens xt(std::string_view text) { return lex_expression(text); }
// Hand-built tokens spell out the expected content without the lexer. xw and xn both make words
// and differ in the second field, which is 1 for the number texts that xn is used with.
ExprToken xo(std::string t) { return {std::move(t), 0, ExprTokenKind::Operator}; }
ExprToken xw(std::string t) { return {std::move(t), 0, ExprTokenKind::Word}; }
ExprToken xn(std::string t) { return {std::move(t), 1, ExprTokenKind::Word}; }
ExprToken xk(const char* t, ExprTokenKind k) { return {t, 0, k}; }

// Leaving out `decls` states that the line declares nothing inline, and that is compared as
// strictly as a filled list.
struct FormCase {
  const char* text;
  LineForm form;
  std::vector<InlineDecl> decls = {};
};

TEST(ParseLine, Forms) {
  using F = LineForm;
  // Several rows fix what happens to leftovers: `long a, b c, d` keeps only `a` and `b`, `set a b
  // to c to d` splits at the first `to`, and goto numbers that do not fit 32 bits become 0. Near
  // misses such as `loop x` and `x ^= 1` must come out as Expr.
  const FormCase cases[] = {
      // classic keyword forms, any letter case
      {"scn MyScript", F::ScriptName{LineToken{"MyScript", LineTokenKind::Word}}},
      {"ScriptName \"odd\"", F::ScriptName{LineToken{"odd", LineTokenKind::Quoted}}},
      {"scn", F::ScriptName{}},
      {"short a", F::VarDecl{TYPE_INT, {"a"}, std::nullopt}},
      {"int a, b, c", F::VarDecl{TYPE_INT, {"a", "b", "c"}, std::nullopt}},
      {"long a, b c, d", F::VarDecl{TYPE_INT, {"a", "b"}, std::nullopt}},
      {"Float", F::VarDecl{TYPE_FLOAT, {}, std::nullopt}},
      {"ref 5", F::VarDecl{TYPE_REF, {"5"}, std::nullopt}},
      {"reference \"r\"", F::VarDecl{TYPE_REF, {}, std::nullopt}},
      {"int x = 5", F::VarDecl{TYPE_INT, {"x"}, ExprTokens{xw("x"), xo("="), xn("5")}}},
      {"string_var s := \"a\"", F::VarDecl{TYPE_STRING, {"s"}, xt("s := \"a\"")}},
      {"array_var a := f(int i = 1)",
       F::VarDecl{TYPE_ARRAY, {"a"}, xt("a := f(i = 1)")},
       {{TYPE_INT, "i"}}},
      {"begin GameMode", F::Begin{LineToken{"GameMode", LineTokenKind::Word}, {}}},
      {"Begin OnTrigger player 5", F::Begin{LineToken{"OnTrigger", LineTokenKind::Word}, lt("player 5")}},
      {"END", F::End{}},
      {"else", F::Else{}},
      {"endif", F::EndIf{}},
      {"return", F::Return{}},
      {"if x == 5", F::If{lt("x == 5")}},
      {"if", F::If{}},
      {"ElseIf (a || b)", F::ElseIf{lt("(a || b)")}},
      {"set x to 1", F::Set{lt("x"), lt("1"), std::nullopt}},
      {"SET r.x TO a + b", F::Set{lt("r.x"), lt("a + b"), std::nullopt}},
      {"set x to", F::Set{lt("x"), {}, std::nullopt}},
      {"set a b to c to d", F::Set{lt("a b"), lt("c to d"), std::nullopt}},
      {"MyRef.set x to 1", F::Set{lt("x"), lt("1"), "MyRef"}},
      {"a.b.set x to 1", F::Expr{lt("a.b.set x to 1")}},
      {"set x to f(ref r = y)", F::Set{lt("x"), lt("f(ref r = y)"), std::nullopt}, {{TYPE_REF, "r"}}},
      {"if (int i := 2)", F::If{lt("(int i := 2)")}, {{TYPE_INT, "i"}}},
      {"PlaySound Snd", F::Expr{lt("PlaySound Snd")}},
      {"Player.AddItem Caps001 5", F::Expr{lt("Player.AddItem Caps001 5")}},
      {"f int i = 1", F::Expr{lt("f int i = 1")}},  // no "(": no inline scan
      {"f (int i = 1)", F::Expr{lt("f (int i = 1)")}, {{TYPE_INT, "i"}}},
      {"(a)", F::Expr{lt("(a)")}},                    // first token no word
      {"\"q\" x = 1", F::Expr{lt("\"q\" x = 1")}},
      {"x ^= 1", F::Expr{lt("x ^= 1")}},
      {"loop x", F::Expr{lt("loop x")}},
      {"eval", F::Expr{lt("eval")}},
      {"x =", F::Expr{lt("x =")}},                    // fewer than 3 tokens
      {"x] = 1", F::Expr{lt("x] = 1")}},
      // extended forms
      {"let x := 5", F::Let{ExprTokens{xw("x"), xo(":="), xn("5")}}},
      {"let x : = 5", F::Let{ExprTokens{xw("x"), xo(":="), xn("5")}}},
      {"let a : b : = c", F::Let{ExprTokens{xw("a"), xo(":"), xw("b"), xo(":="), xw("c")}}},
      {"Let int i := 0", F::Let{ExprTokens{xw("i"), xo(":="), xn("0")}}, {{TYPE_INT, "i"}}},
      {"let", F::Let{}},
      {"x += 1", F::Let{xt("x += 1")}},
      {"arr[i] := 5", F::Let{xt("arr[i] := 5")}},
      {"m[k[1]][\"a b\"] |= 2", F::Let{xt("m[k[1]][\"a b\"] |= 2")}},
      {"x = 1", F::Let{xt("x = 1")}},
      {"if eval x > 1", F::IfEval{xt("x > 1")}},
      {"ELSEIF EVAL (f x)", F::ElseIfEval{xt("(f x)")}},
      {"eval f(ref r = 1)", F::Eval{ExprTokens{xw("f"), xk("(", ExprTokenKind::OpenParen), xw("r"), xo("="),
                                                xn("1"), xk(")", ExprTokenKind::CloseParen)}},
       {{TYPE_REF, "r"}}},
      {"while i < 3", F::While{xt("i < 3")}},
      {"while", F::While{}},
      {"foreach (ref r <- list)", F::ForEach{xt("(r <- list)")}, {{TYPE_REF, "r"}}},
      {"ForEach (array_var e <- a)", F::ForEach{xt("(e <- a)")}, {{TYPE_ARRAY, "e"}}},
      {"loop", F::Loop{}},
      {"Break", F::Break{}},
      {"continue", F::Continue{}},
      {"break now", F::Expr{lt("break now")}},
      {"label 3", F::Label{3}},
      {"goto 3", F::Goto{3}},
      {"GoTo 2147483647", F::Goto{2147483647}},
      {"goto", F::Goto{0}},
      {"goto abc", F::Goto{0}},
      {"goto 99999999999", F::Goto{0}},
      {"goto 2147483648", F::Goto{0}},
      {"label -2", F::Label{0}},
      {"label 1.5", F::Label{0}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_line(source(c.text));
    // Has to stop the test on failure, because the checks below read through `parsed`.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().message;
    // On a mismatch this prints the variant index of the parsed form, which counts the
    // alternatives of LineForm::V from 0: ScriptName is 0 and Expr is 10.
    EXPECT_EQ(parsed->form, c.form) << c.text << " (form " << parsed->form.v.index() << ")";
    EXPECT_EQ(parsed->inline_decls, c.decls) << c.text;
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->line, 7u);
  }
}

// `set x := 5` fails although `x := 5` alone is an assignment: the word after `set` keeps it out
// of the extended forms, and then no `to` is found. Numbers, quoted texts and parentheses are no
// block names.
TEST(ParseLine, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"set to 5", "Set without a variable"},
      {"set x := 5", "Set without To"},
      {"set x \"to\" 1", "Set without To"},  // a quoted to is no keyword
      {"Ref.set x", "Set without To"},
      {"begin", "Begin without a block name"},
      {"begin 5", "Begin without a block name"},
      {"begin \"GameMode\"", "Begin without a block name"},
      {"begin (x)", "Begin without a block name"},
  };
  for (const auto& [text, message] : cases) {
    const auto parsed = parse_line(source(text, 12));
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), (ParseError{message, 12})) << text;
  }
}

struct DeclCase {
  const char* text;
  std::vector<InlineDecl> decls;
  const char* left;  // the tokens that remain, lexed from this text
};

// The rows set accepted shapes against near misses: a closed `(short b)` against `[int a]` and an
// unclosed `(int a`, plain `=` against `+=`. A row with no declarations also demands that the
// tokens stay unchanged.
TEST(ExtractInlineDeclarations, FindsAndRemovesTypeWords) {
  const DeclCase cases[] = {
      {"int i := 0", {{TYPE_INT, "i"}}, "i := 0"},
      {"(ref r <- list)", {{TYPE_REF, "r"}}, "(r <- list)"},
      {"f(float a) (short b)", {{TYPE_FLOAT, "a"}, {TYPE_INT, "b"}}, "f(a) (b)"},
      {"int a = 1, float b = 2", {{TYPE_INT, "a"}, {TYPE_FLOAT, "b"}}, "a = 1, b = 2"},
      {"ref ref = x", {{TYPE_REF, "ref"}}, "ref = x"},  // the name is skipped over
      {"int a += 1", {}, "int a += 1"},
      {"int a", {}, "int a"},
      {"(int a", {}, "(int a"},
      {"[int a]", {}, "[int a]"},
      {"x int a)", {}, "x int a)"},
      {"int \"a\" = 1", {}, "int \"a\" = 1"},
      {"Array_Var list <- f", {{TYPE_ARRAY, "list"}}, "list <- f"},
      {"(int int) (float x)", {{TYPE_INT, "int"}, {TYPE_FLOAT, "x"}}, "(int) (x)"},
      {"(int float x)", {}, "(int float x)"},  // the "(" must stand right before the type word
  };
  for (const auto& c : cases) {
    ExprTokens tokens = lex_expression(c.text);
    // This call edits `tokens`, so the comparison with `left` has to follow it.
    EXPECT_EQ(extract_inline_declarations(tokens), c.decls) << c.text;
    EXPECT_EQ(tokens, lex_expression(c.left)) << c.text;
  }
}

TEST(ExtractInlineDeclarations, ManyOnOneLineInOnePass) {
  std::string text;
  // Each round adds the four tokens `(`, `int`, a name and `)`, of which three remain. With 30000
  // groups, erasing type words one by one from the vector would shift the rest each time and make
  // the cost quadratic.
  for (int i = 0; i < 30000; ++i) text += "(int a" + std::to_string(i) + ") ";
  ExprTokens tokens = lex_expression(text);
  const auto decls = extract_inline_declarations(tokens);
  ASSERT_EQ(decls.size(), 30000u);
  EXPECT_EQ(decls.back(), (InlineDecl{TYPE_INT, "a29999"}));
  EXPECT_EQ(tokens.size(), 3u * 30000u);
}

TEST(ClassicTypeCode, Words) {
  // `string` and `array` give NO_TYPE here, while is_extender_type_name accepts both; the two word
  // lists are separate.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"int", 0}, {"LONG", 0}, {"Short", 0}, {"float", 1}, {"ref", 2}, {"Reference", 2},
      {"string_var", 3}, {"ARRAY_VAR", 4}, {"string", NO_TYPE}, {"array", NO_TYPE}, {"", NO_TYPE}, {"double", NO_TYPE},
  };
  for (const auto& [word, code] : cases) EXPECT_EQ(classic_type_code(word), code) << word;
}

}  // namespace
}  // namespace ziz::script
