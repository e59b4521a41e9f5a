/*
 * Checks the rewrite from brace syntax to classic text by parsing small scripts and comparing the
 * emitted lines, then tests the line and parameter queries directly. parse_all turns source into
 * statements and emit feeds them to emit_stmt; check runs tables of such cases, each with a fresh
 * emitter. Tests that depend on state carried between statements, such as declarations or the
 * iterator counter, create their own NsEmitter and inspect it afterwards. Since the real tokenizer
 * and parser are used, a change in either can also make these expectations fail.
 */
#include "ziz/script/compile/nvse_syntax.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ziz/script/compile/extender_syntax.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/parser.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// Uses the non-fatal EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot
// be used in a function that returns one.
std::vector<NsStmt> parse_all(const std::string& text) {
  auto tokens = tokenize_extender_script(text, 1);
  EXPECT_TRUE(tokens) << text;
  // On a tokenizer error an empty token list is used instead, so the failed result is not
  // dereferenced and the loop below does not run.
  NsTokenStream s(tokens ? std::move(*tokens) : std::vector<ExtToken>{});
  std::vector<NsStmt> out;
  while (s.pos < s.tokens.size()) {
    auto stmt = parse_stmt(s);
    if (!stmt) {
      ADD_FAILURE() << text << ": " << stmt.error().message;
      // Stops at the first statement that fails to parse, since the stream might not have
      // advanced; the statements read so far are still returned.
      break;
    }
    out.push_back(std::move(*stmt));
  }
  return out;
}

// Returns everything in e.lines, not only what this text added, so a second call on the same
// emitter would return the earlier lines as well.
std::vector<std::string> emit(NsEmitter& e, const std::string& text) {
  for (const NsStmt& stmt : parse_all(text)) emit_stmt(e, stmt);
  std::vector<std::string> lines;
  for (const EmittedLine& l : e.lines) lines.push_back(l.text);
  return lines;
}

std::vector<std::string> emit(const std::string& text) {
  NsEmitter e;
  return emit(e, text);
}

// Brace-syntax source and the exact classic lines expected from it, in order.
struct EmitCase {
  std::string text;
  std::vector<std::string> lines;
};

// The source text is attached to each comparison, so a failure names its case, and the remaining
// cases still run.
void check(const std::vector<EmitCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(emit(c.text), c.lines) << c.text;
}

// Covers both levels of splitting. A string of only `;` is a single piece and gets no further
// parentheses, while "x;y${z}" has a text part of three pieces that keeps its own parentheses
// inside the outer sum. The empty string must still give a literal.
TEST(EmitStmt, StringsSpellWhatClassicLiteralsCannotHold) {
  check({
      {"\"abc\";", {"eval \"abc\""}},
      {"\"\";", {"eval \"\""}},
      {"\"${x}\";", {"eval ($(x))"}},
      {"\"a\\\"b\";", {"eval (\"a\" + (AsciiToChar 34) + \"b\")"}},
      {"\"a${x};\";", {"eval (\"a\" + $(x) + (AsciiToChar 59))"}},
      {"\";\";", {"eval (AsciiToChar 59)"}},
      {"\"\\n\\r\";", {"eval ((AsciiToChar 10) + (AsciiToChar 13))"}},
      {"\"${a}${b}\";", {"eval ($(a) + $(b))"}},
      {"\"x;y${z}\";", {"eval ((\"x\" + (AsciiToChar 59) + \"y\") + $(z))"}},
  });
}

// Shows which forms become `let` and which `eval`. `x++` as a statement loses its parentheses, but
// `y--` inside `x *= y--` keeps them. In f(1)(2) the callee is a call and not a name, hence the
// Call spelling. Source parentheses are not kept as such: (a).b comes out as a.b, and grouping is
// written from the tree.
TEST(EmitStmt, ExpressionForms) {
  check({
      {"x = [];", {"let x := (Ar_Construct \"array\")"}},
      {"x = {};", {"let x := (Ar_Construct \"stringmap\")"}},
      {"x = [1, \"a\"];", {"let x := (Ar_List 1, \"a\")"}},
      {"x = {\"k\"::1, \"j\"::2};", {"let x := (Ar_Map (\"k\" :: 1), (\"j\" :: 2))"}},
      {"x++;", {"let x += 1"}},
      {"x--;", {"let x -= 1"}},
      {"++x;", {"let x += 1"}},
      {"x = 5;", {"let x := 5"}},
      {"x *= y--;", {"let x *= (y -= 1)"}},
      {"f(1);", {"eval (f 1)"}},
      {"f();", {"eval (f)"}},
      {"f(1, a + 2);", {"eval (f 1, (a + 2))"}},
      {"GetRef().GetAV(x);", {"eval ((GetRef).GetAV x)"}},
      {"Player.GetAV(x);", {"eval (Player.GetAV x)"}},
      {"f(1)(2);", {"eval (Call (f 1) 2)"}},
      {"m->name;", {"eval (m->name)"}},
      {"m->\"na me\";", {"eval (m->na me)"}},
      {"(a).b;", {"eval a.b"}},
      {"a[1][2];", {"eval a[1][2]"}},
      {"!-x;", {"eval (!(-x))"}},
      {"$s;", {"eval ($s)"}},
      {"a && b || c;", {"eval ((a && b) || c)"}},
      {"Player.Health;", {"eval Player.Health"}},
  });
}

TEST(EmitStmt, CallsOfDeclaredVariablesGoThroughCall) {
  NsEmitter e;
  // The three calls differ only in their position and receiver. The first comes before the
  // declaration, the second matches CB despite its case and keeps its own spelling, and the third
  // has a receiver, so the declared name plays no part.
  EXPECT_EQ(emit(e, "cb(1); ref CB; cb(2); x.cb(3);"),
            (std::vector<std::string>{"eval (cb 1)", "eval (Call cb 2)", "eval (x.cb 3)"}));
}

// Parameters must end up among the unit's declarations, both for an expression body and for a
// block body.
TEST(EmitStmt, LambdasDeclareTheirParameters) {
  NsEmitter e;
  EXPECT_EQ(emit(e, "f = fn (int a, int b) -> a + b;"), (std::vector<std::string>{"let f := ({a, b} => (a + b))"}));
  EXPECT_EQ(e.declarations, (std::vector<ClassicDeclaration>{{"int", "a"}, {"int", "b"}}));

  // A block body is inlined: one statement becomes several lines, all on the
  // statement's line, and a `continue` inside sees no step of the loop around.
  NsEmitter block;
  for (const NsStmt& stmt : parse_all("for (;; i++) {\n  g = fn (string s) {\n    continue;\n    return s;\n  };\n}"))
    emit_stmt(block, stmt);
  EXPECT_EQ(block.lines, (std::vector<EmittedLine>{{"while 1", 1},
                                                   {"let g := (begin function {s}", 2},
                                                   {"continue", 2},
                                                   {"SetFunctionValue s", 2},
                                                   {"return", 2},
                                                   {"end)", 2},
                                                   {"let i += 1", 1},
                                                   {"loop", 1}}));
  // Only the lambda's parameter is listed: i and g are used but not declared in the source, and an
  // assignment adds no declaration.
  EXPECT_EQ(block.declarations, (std::vector<ClassicDeclaration>{{"string_var", "s"}}));
  // The outer loop's entry was put back after the lambda and then popped at the end of the loop,
  // so nothing is left.
  EXPECT_TRUE(block.loop_steps.empty());
  EXPECT_EQ(emit("f = fn () {};"), (std::vector<std::string>{"let f := (begin function {}", "", "end)"}));
}

// A declaration without an initial value writes no line at all, so nine declarations give only two
// `let` lines. `float A` is dropped in favour of the earlier `int a`, leaving eight entries, and
// `Int` shows that type words match in any case.
TEST(EmitStmt, DeclarationsKeepTheFirstType) {
  NsEmitter e;
  EXPECT_EQ(emit(e, "int a = 1; float A; double d; string s = \"x\"; array r; ref q; long l; short h; Int i;"),
            (std::vector<std::string>{"let a := 1", "let s := \"x\""}));
  EXPECT_EQ(e.declarations, (std::vector<ClassicDeclaration>{{"int", "a"},
                                                             {"float", "d"},
                                                             {"string_var", "s"},
                                                             {"array_var", "r"},
                                                             {"ref", "q"},
                                                             {"long", "l"},
                                                             {"short", "h"},
                                                             {"int", "i"}}));
  // An unknown type word falls back to float.
  EXPECT_EQ(classic_type_of("quaternion"), "float");
}

// In the counted loop, `let i += 1` appears twice: once before `continue` and once before `loop`.
// In the nested case the inner `while` has no step, so its `continue` must not pick up the outer
// i++. A `continue` outside a loop is written as it is.
TEST(EmitStmt, ControlStatements) {
  check({
      {"if (x) a(); else if (y) b(); else c();",
       {"if eval x", "eval (a)", "elseif eval y", "eval (b)", "else", "eval (c)", "endif"}},
      {"if (x == 1) {}", {"if eval (x == 1)", "endif"}},
      {"while (i < 3) { i++; }", {"while (i < 3)", "let i += 1", "loop"}},
      {"for (int i = 0; i < 3; i++) { if (i == 1) continue; }",
       {"let i := 0", "while (i < 3)", "if eval (i == 1)", "let i += 1", "continue", "endif", "let i += 1", "loop"}},
      {"for (;;) {}", {"while 1", "loop"}},
      {"for (;; i++) { while (a) { continue; } break; }",
       {"while 1", "while a", "continue", "loop", "break", "let i += 1", "loop"}},
      {"continue;", {"continue"}},
      {"for (ref r in list) { f(r); }", {"foreach r <- list", "eval (f r)", "loop"}},
      {"return 5;", {"SetFunctionValue 5", "return"}},
      {"return;", {"return"}},
      {"{ a(); { b(); } }", {"eval (a)", "eval (b)"}},
  });
}

// All five loops share one emitter, so the iterator numbers run from 1 to 5. The [_] loop binds
// nothing and still takes vurIter4.
TEST(EmitStmt, DestructuringLoopsUseHiddenIterators) {
  NsEmitter e;
  EXPECT_EQ(emit(e, "for ([int k, int v] in m) {} for ([_, int v] in m) {} for ([int v] in m) {}"
                    "for ([_] in m) {} for ([int a, int b, int c] in m) {}"),
            (std::vector<std::string>{"foreach vurIter1 <- m", "let k := vurIter1[\"key\"]",
                                      "let v := vurIter1[\"value\"]", "loop", "foreach vurIter2 <- m",
                                      "let v := vurIter2[\"value\"]", "loop", "foreach vurIter3 <- m",
                                      "let v := vurIter3[\"value\"]", "loop", "foreach vurIter4 <- m", "loop",
                                      "foreach vurIter5 <- m", "let a := vurIter5[\"key\"]",
                                      "let b := vurIter5[\"value\"]", "loop"}));
  EXPECT_EQ(e.iter_count, 5U);
  // The iterator is declared before the variables read from it, so it comes first in the list.
  EXPECT_EQ(e.declarations.front(), (ClassicDeclaration{"array_var", "vurIter1"}));
  // The third position is ignored and never declared.
  EXPECT_FALSE(std::ranges::any_of(e.declarations, [](const auto& d) { return d.name == "c"; }));
}

// The wildcard in the first case stands between two patterns, yet its body moves to the `else` and
// the 2 arm becomes an `elseif`. A wildcard alone needs no condition, the later of two replaces
// the earlier, and arms with empty bodies still write their condition lines.
TEST(EmitStmt, MatchBecomesAnIfChain) {
  check({
      {"match (x) { 1 -> a(); _ -> b(); 2 -> c(); }",
       {"if eval (x == 1)", "eval (a)", "elseif eval (x == 2)", "eval (c)", "else", "eval (b)", "endif"}},
      {"match (x) { _ -> b(); }", {"eval (b)"}},
      {"match (x) { _ -> a(); _ -> b(); }", {"eval (b)"}},
      {"match (f(y)) { 1 -> {} \"s\" -> {} }", {"if eval ((f y) == 1)", "elseif eval ((f y) == \"s\")", "endif"}},
      {"match (x) { }", {}},
  });
}

TEST(EmitStmt, LinesKeepTheirSourceLines) {
  NsEmitter e;
  for (const NsStmt& stmt : parse_all("x = 1;\nif (y) {\n  z();\n} else\n  w();")) emit_stmt(e, stmt);
  EXPECT_EQ(e.lines, (std::vector<EmittedLine>{{"let x := 1", 1},
                                               {"if eval y", 2},
                                               {"eval (z)", 3},
                                               {"else", 2},
                                               {"eval (w)", 5},
                                               {"endif", 2}}));
}

TEST(AppendText, SplitsAtLineFeeds) {
  NsEmitter e;
  append_text(e, "a\nb\n", 7);
  append_text(e, "", 8);
  EXPECT_EQ(e.lines, (std::vector<EmittedLine>{{"a", 7}, {"b", 7}, {"", 7}, {"", 8}}));
}

// Each text goes through the real line parser, so the cases also fix which form it gives: `x += 1`
// has to arrive as one of the extender forms, although it has no `let`.
TEST(LineNeedsExtender, ByLineForm) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"let x := 1", true},        {"x += 1", true},           {"if eval x", true},
      {"elseif eval x", true},     {"eval f", true},           {"while x", true},
      {"foreach r <- l", true},    {"loop", true},             {"break", true},
      {"continue", true},          {"label 1", true},          {"goto 1", true},
      {"begin Function {a}", true}, {"begin _OnThing", true},   {"array_var list", true},
      {"string_var s", true},      {"int i = 5", true},        {"set x to 5", false},
      {"begin GameMode", false},   {"int i", false},           {"if x", false},
      {"elseif x", false},         {"else", false},            {"endif", false},
      {"end", false},              {"return", false},          {"scn Foo", false},
      {"Disable", false},          {"ref r", false},
  };
  for (const auto& [text, needs] : cases) {
    std::vector<std::uint64_t> long_lines;
    const auto lines = split_source_lines(text, long_lines);
    // Fatal, because lines[0] is read next; the check on parsed below guards its dereference in
    // the same way.
    ASSERT_EQ(lines.size(), 1U) << text;
    auto parsed = parse_line(lines[0]);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(line_needs_extender(parsed->form), needs) << text;
  }
}

TEST(ParamTakesForm, ByTypeText) {
  ScriptLibrary library;
  FunctionEntry f;
  f.name = "Probe";
  // Six type texts at positions 0 to 5. "Reference" at position 3 differs from position 0 only in
  // its capital letter and must be refused, while "ObjectGlobal" must be accepted whatever its
  // case.
  for (const char* type : {"reference", "form", "ObjectGlobal", "Reference", "int", "global variable"})
    f.params.push_back(ParamSpec{"p", std::nullopt, type, false});
  library.functions.emplace(0x1234, f);
  NamedSignature c{"Probe2", "", {ParamSpec{"x", std::nullopt, "form", false}}, false, false};
  // Stored under a lowercase key; the PROBE2 lookup below shows that commands are found regardless
  // of case.
  library.named_signatures.emplace("probe2", c);

  const FuncId by_opcode = FuncId::Opcode{0x1234};
  // Position 6 is one past the last parameter and must answer false instead of reading beyond the
  // list.
  const std::vector<std::pair<std::size_t, bool>> positions = {{0, true}, {1, true}, {2, true}, {3, false},
                                                               {4, false}, {5, true}, {6, false}};
  for (const auto& [index, takes] : positions) EXPECT_EQ(param_takes_form(library, by_opcode, index), takes) << index;
  EXPECT_TRUE(param_takes_form(library, FuncId::Name{"PROBE2"}, 0));
  EXPECT_FALSE(param_takes_form(library, FuncId::Name{"probe2"}, 1));
  EXPECT_FALSE(param_takes_form(library, FuncId::Name{"Probe"}, 0));  // names look among the extender's commands
  EXPECT_FALSE(param_takes_form(library, FuncId::Opcode{0x9999}, 0));
}

}  // namespace
}  // namespace ziz::script
