/*
 * Parses short script snippets and compares the trees, the tokens left over and the diagnostics
 * with literal expectations. Text becomes a token stream in `stream_of`, then goes to `parse_expr`
 * directly or, statement by statement, through `parse_all`. Expression trees are flattened by
 * `show`, so a table row can hold the expected shape as a string. The nesting test also hands its
 * accepted trees to `emit_stmt`.
 */
#include "ziz/script/compile/parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ziz/script/compile/extender_syntax.hpp"
#include "ziz/script/compile/nvse_syntax.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// Declared ahead because `show` and `show_list` call each other.
std::string show(const NsExpr& e);

// An empty list gives an empty string, which is why `f()` shows as `call{f||}` with nothing after
// the last bar.
std::string show_list(const std::vector<NsExpr>& items) {
  std::string out;
  for (const NsExpr& i : items) out += (out.empty() ? "" : ",") + show(i);
  return out;
}

// A compact picture of a tree: `(op l r)` for infix operators, `name{...}`
// for the other nodes.
std::string show(const NsExpr& e) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // Printed bare, so `a.b` in a table means one node holding the dotted text; a member
        // access would print as `mem{...}`.
        if constexpr (std::is_same_v<T, NsExpr::Number> || std::is_same_v<T, NsExpr::Name>) {
          return x.text;
        } else if constexpr (std::is_same_v<T, NsExpr::Str>) {
          std::string out = "str{";
          for (const NsStrPart& p : x.parts) {
            if (const auto* t = std::get_if<NsStrPart::Text>(&p.v))
              out += "'" + t->text + "'";
            else
              out += "${" + show(*std::get<NsStrPart::Expr>(p.v).e) + "}";
          }
          return out + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Call>) {
          // The first `*` opens the optional and the second follows the pointer inside it. Without
          // a receiver the middle slot stays empty, while `f(1)(2)` has a receiver and no name:
          // `call{|call{f||1}|2}`.
          return "call{" + x.name + "|" + (x.receiver ? show(**x.receiver) : "") + "|" + show_list(x.args) + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Index>) {
          return "idx{" + show(*x.object) + "," + show(*x.index) + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Member>) {
          // The name is printed as stored, arrow included: `m->name` gives `mem{m,->name}`.
          return "mem{" + show(*x.object) + "," + x.name + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Prefix>) {
          return "pre{" + x.op + "," + show(*x.operand) + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Postfix>) {
          return "post{" + x.op + "," + show(*x.operand) + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::Infix>) {
          return "(" + x.op + " " + show(*x.lhs) + " " + show(*x.rhs) + ")";
        } else if constexpr (std::is_same_v<T, NsExpr::Assign>) {
          return "set{" + x.op + "," + show(*x.target) + "," + show(*x.value) + "}";
        } else if constexpr (std::is_same_v<T, NsExpr::ArrayLit>) {
          return "[" + show_list(x.items) + "]";
        } else if constexpr (std::is_same_v<T, NsExpr::MapLit>) {
          return "{" + show_list(x.items) + "}";
        } else {
          // Takes every alternative not matched above. A new node kind lacking `params` and `body`
          // fails to compile here instead of printing something misleading.
          std::string out = "fn{";
          for (const NsParam& p : x.params) out += p.type_name + " " + p.name + ";";
          if (const auto* body = std::get_if<NsLambdaBody::Expr>(&x.body.v)) return out + "->" + show(*body->e) + "}";
          // A block body shows only its statement count, so tables that compare strings do not
          // check what the statements are.
          return out + "block " + std::to_string(std::get<NsLambdaBody::Block>(x.body.v).stmts.size()) + "}";
        }
      },
      e.v);
}

// Numbers lines from 1. A tokenizer failure is recorded with EXPECT, since ASSERT cannot be used
// in a function that returns a value, and an empty stream is returned so the caller can carry on.
NsTokenStream stream_of(const std::string& text) {
  auto tokens = tokenize_extender_script(text, 1);
  EXPECT_TRUE(tokens) << text;
  return NsTokenStream(tokens ? std::move(*tokens) : std::vector<ExtToken>{});
}

struct ExprCase {
  std::string text;
  std::string tree;
  // Non-zero where the parse is meant to stop early without an error: `a ? b` yields `a` and
  // leaves the two tokens `?` and `b`.
  std::size_t left = 0;  // tokens the expression leaves
};

TEST(ParseExpr, PrecedenceGroupingAndPostfixChains) {
  // Several rows pin choices that differ from C. `2 ^ 3 ^ 4` groups to the left, and assignment
  // binds tighter than `||`, so `a += b || c` is `(|| set{+=,a,b} c)`. Both `=` and `:=` show as
  // `:=`. A prefix `++i` becomes the assignment `set{+=,i,1}`, while `i++` keeps its own postfix
  // node.
  const std::vector<ExprCase> cases = {
      {"a = b = c", "set{:=,a,set{:=,b,c}}"},
      {"a := b", "set{:=,a,b}"},
      {"1 - 2 - 3", "(- (- 1 2) 3)"},
      {"2 ^ 3 ^ 4", "(^ (^ 2 3) 4)"},
      {"1 + 2 * 3 == 7 && a || b", "(|| (&& (== (+ 1 (* 2 3)) 7) a) b)"},
      {"a || b += c", "(|| a set{+=,b,c})"},
      {"a += b || c", "(|| set{+=,a,b} c)"},
      {"a << 1 | b & c", "(| (<< a 1) (& b c))"},
      {"k :: a : b < c", "(: (:: k a) (< b c))"},
      {"-f().x", "pre{-,mem{call{f||},x}}"},
      {"!a == b", "(== pre{!,a} b)"},
      {"-a ^ 2", "(^ pre{-,a} 2)"},
      {"$s + #t", "(+ pre{$,s} pre{#,t})"},
      {"*p & &q", "(& pre{*,p} pre{&,q})"},
      {"a.b", "a.b"},
      {"++i", "set{+=,i,1}"},
      {"--i[1]", "set{-=,idx{i,1},1}"},
      {"i++", "post{++,i}"},
      {"i----", "post{--,post{--,i}}"},
      {"f(a, b,)", "call{f||a,b}"},
      {"f()", "call{f||}"},
      {"GetRef().Func(1)", "call{Func|call{GetRef||}|1}"},
      {"obj.Func(1)", "call{obj.Func||1}"},
      {"f(1)(2)", "call{|call{f||1}|2}"},
      {"(g)(1)", "call{g||1}"},
      {"a[1][b + 2]", "idx{idx{a,1},(+ b 2)}"},
      {"m->name", "mem{m,->name}"},
      {"m->\"name\"", "mem{m,->name}"},
      {"m->f(1)", "call{->f|m|1}"},
      {"fn (int a) -> a * 2", "fn{int a;->(* a 2)}"},
      {"fn (int a int b) { return a; }", "fn{int a;int b;block 1}"},
      {"fn", "fn"},
      {"fn + 1", "(+ fn 1)"},
      {"[]", "[]"},
      {"[a, b,]", "[a,b]"},
      {"{\"k\"::1, 2}", "{(:: str{'k'} 1),2}"},
      {"\"a${x + 1}b\"", "str{'a'${(+ x 1)}'b'}"},
      {"a ? b", "a", 2},
      {"a -> b", "mem{a,->b}"},
      {"a ~ b", "a", 2},
  };
  for (const auto& c : cases) {
    NsTokenStream s = stream_of(c.text);
    auto e = parse_expr(s, 0);
    // Has to be ASSERT because `*e` is read next; the checks after it use EXPECT so that one wrong
    // tree does not hide the remaining rows.
    ASSERT_TRUE(e) << c.text << ": " << e.error().message;
    EXPECT_EQ(show(*e), c.tree) << c.text;
    // `pos` may pass the end, in which case the unsigned difference wraps to a huge number and the
    // row fails.
    EXPECT_EQ(s.tokens.size() - s.pos, c.left) << c.text;
  }
}

TEST(ParseExpr, ArrowEndsAMatchPattern) {
  NsTokenStream s = stream_of("k -> f");
  // Without this flag the same shape of text is a member access, as the `a -> b` row above shows.
  s.in_match_pattern = true;
  auto e = parse_expr(s, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(show(*e), "k");
  // The arrow must still be the current token, because whoever reads the arm needs to consume it.
  EXPECT_TRUE(at_arrow(s));
}

// Stops at the first error, since the stream is not brought back in step afterwards, and returns
// the statements read before it. With `error` the diagnostic is stored there; without it the error
// counts as a test failure. Empty text returns no statements and no error.
std::vector<NsStmt> parse_all(const std::string& text, Diagnostic* error = nullptr) {
  NsTokenStream s = stream_of(text);
  std::vector<NsStmt> out;
  // Compared with `<` because `pos` can move beyond the last token.
  while (s.pos < s.tokens.size()) {
    auto stmt = parse_stmt(s);
    if (!stmt) {
      if (error) *error = stmt.error();
      else ADD_FAILURE() << text << ": " << stmt.error().message;
      return out;
    }
    out.push_back(std::move(*stmt));
  }
  return out;
}

struct ErrorCase {
  std::string text;
  std::string message;
  std::uint64_t line;
};

TEST(ParseStmt, ErrorsEndTheParseOnTheirLine) {
  const std::vector<ErrorCase> cases = {
      {"+a;", "expected an expression", 1},
      {"x = ;", "expected an expression", 1},
      {"x =", "expected an expression", 1},
      {"f(a b);", "expected , or ) after an argument", 1},
      {"f(a,\n", "expected an expression", 1},
      {"f(a", "expected , or ) after an argument", 1},
      {"x = [a b];", "expected , in a literal", 1},
      {"x = {a;", "expected , in a literal", 1},
      {"x = fn (foo a) {};", "foo is not a variable type", 1},
      {"x = fn (int) {};", "expected a name", 1},
      {"x = fn (int a) {\n  y = 1;\n", "block without its }", 2},
      {"if (x) {", "block without its }", 1},
      {"if x {}", "expected (", 1},
      {"if (x {}", "expected )", 1},
      {"for ([int k] x) {}", "expected in", 1},
      {"for ([int k, 5] in m) {}", "expected a name", 1},
      {"for (x in a) {}", "expected ;", 1},
      {"for (int i = 0; i < 1) {}", "expected ;", 1},
      {"match (x) { 1 a; }", "expected -> in a match arm", 1},
      {"match (x) 1", "expected {", 1},
      {"a[1;", "expected ]", 1},
      {"m->;", "-> without a key", 1},
      {"m->\n", "-> without a key", 1},
      {"m->5;", "-> without a key", 1},
      {"m->\"${a}\";", "-> with an interpolated key", 1},
      {"\n\"${a b}\";", "unexpected text in ${\u2026}", 2},
      {"\"${}\";", "expected an expression", 1},
      {"\n\n\"${}\";", "expected an expression", 3},  // an empty part is on its string's line
      {"a.;", "expected a name", 1},
      {"\n\nx", "expected ;", 3},
      {"break", "expected ;", 1},
      {"return 1", "expected ;", 1},
      {"int a = 1, ;", "expected a name", 1},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a snippet that unexpectedly parses leaves it unset and the comparison
    // below fails.
    Diagnostic error;
    parse_all(c.text, &error);
    EXPECT_EQ(error, (Diagnostic{c.message, "syntax", c.line, true})) << c.text;
  }
}

TEST(ParseStmt, AnEmptyStreamReportsLineOne) {
  NsTokenStream s;
  // Called directly because the loop in `parse_all` never runs for a stream without tokens.
  auto stmt = parse_stmt(s);
  ASSERT_FALSE(stmt);
  EXPECT_EQ(stmt.error(), (Diagnostic{"expected an expression", "syntax", 1, true}));
  // A second stream is needed for the `pos` check, as the failed statement may already have
  // advanced the first one.
  NsTokenStream empty;
  EXPECT_EQ(expect_name(empty).error().line, 1U);
  EXPECT_EQ(empty.pos, 0U);  // a failed name leaves the stream where it was
}

// Whatever nests, the parse stops with a diagnostic at the limit instead of
// running out of stack; just inside the limit it still parses.
TEST(ParseStmt, RefusesNestingPastTheLimit) {
  const auto repeat = [](std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  // Each row nests 300 levels, over the limit of 256, by a different construct. Chains such as
  // `f()()` and `1 + 1 + 1` have no nested brackets, but each link wraps the tree so far in
  // another node, so they must count as depth too. In the last row neither 100 parentheses nor 200
  // string parts exceed the limit alone; only their sum does.
  const std::vector<std::string> too_deep = {
      repeat("(", 300) + "a" + repeat(")", 300) + ";",
      "x = " + repeat("- ", 300) + "a;",
      "x = " + repeat("--", 300) + "a;",
      "f" + repeat("()", 300) + ";",
      "a" + repeat("[0]", 300) + ";",
      "x = 1" + repeat(" + 1", 300) + ";",
      "x" + repeat(" = x", 300) + ";",
      repeat("{", 300) + repeat("}", 300),
      repeat("if (a) ", 300) + "b;",
      repeat("x = fn () -> ", 300) + "1;",
      // Within the tokenizer's limit, but deeper than the parser's once
      // the parentheses around it count.
      "x = " + repeat("(", 100) + repeat("\"${", 200) + "1" + repeat("}\"", 200) + repeat(")", 100) + ";",
  };
  for (const std::string& text : too_deep) {
    Diagnostic error;
    parse_all(text, &error);
    // Only the message is compared, and the snippet is cut to 40 characters to keep failure output
    // readable.
    EXPECT_EQ(error.message, "nested deeper than 256 levels") << text.substr(0, 40);
  }
  // Just inside the limit the unit parses and is written out.
  for (const std::string& text : {repeat("(", 250) + "a" + repeat(")", 250) + ";", "x = 1" + repeat(" + 1", 250) + ";",
                                  "f" + repeat("()", 250) + ";", repeat("{", 250) + repeat("}", 250),
                                  repeat("if (a) ", 250) + "b;", "x = " + repeat("- ", 250) + "a;"}) {
    // With 250 repeats these stay six under the limit, so the exact boundary is not pinned here.
    const auto stmts = parse_all(text);
    ASSERT_EQ(stmts.size(), 1U) << text.substr(0, 40);
    NsEmitter e;
    emit_stmt(e, stmts[0]);
    // Nested empty blocks may write no lines at all, so a block is exempt; any other statement has
    // to produce at least one.
    EXPECT_FALSE(e.lines.empty() && !std::holds_alternative<NsStmt::Block>(stmts[0].v)) << text.substr(0, 40);
  }
}

TEST(ParseStmt, DeclarationsAndExpressionStatements) {
  auto stmts = parse_all("int a = 1, b;\nint;\nString s;");
  ASSERT_EQ(stmts.size(), 3U);
  const auto& decl = std::get<NsStmt::Decl>(stmts[0].v).decl;
  EXPECT_EQ(decl.type_name, "int");
  ASSERT_EQ(decl.vars.size(), 2U);
  EXPECT_EQ(decl.vars[0].name, "a");
  EXPECT_EQ(show(*decl.vars[0].init), "1");
  // A variable without `=` holds `std::nullopt` rather than a default value.
  EXPECT_EQ(decl.vars[1], (NsVarInit{"b", std::nullopt}));
  // A type word not followed by a name is an expression.
  EXPECT_EQ(show(std::get<NsStmt::Expr>(stmts[1].v).expr), "int");
  // Type words match in any case, yet the spelling from the source is kept.
  EXPECT_EQ(std::get<NsStmt::Decl>(stmts[2].v).decl.type_name, "String");
  EXPECT_EQ(stmts[2].line, 3U);
}

TEST(ParseStmt, IfChainsAndKeywordsInAnyCase) {
  auto stmts = parse_all("IF (x) a; Else If (y) {b;} ELSE c;\nif (z) {} elseif (w);");
  // The first chain ends at `ELSE c;`, then come `if (z) {}` and the `elseif` call. `Else If` adds
  // an arm to the same node instead of nesting a second `if`.
  ASSERT_EQ(stmts.size(), 3U);
  const auto& chain = std::get<NsStmt::If>(stmts[0].v);
  ASSERT_EQ(chain.arms.size(), 2U);
  EXPECT_EQ(show(chain.arms[1].cond), "y");
  ASSERT_TRUE(chain.otherwise);
  ASSERT_EQ(chain.otherwise->size(), 1U);
  // There is no one-word elseif: it starts a call statement.
  const auto& plain = std::get<NsStmt::If>(stmts[1].v);
  EXPECT_FALSE(plain.otherwise);
  EXPECT_EQ(show(std::get<NsStmt::Expr>(stmts[2].v).expr), "call{elseif||w}");
}

TEST(ParseStmt, LoopHeads) {
  auto stmts = parse_all(
      "for (;;) {}\n"
      "for (int i = 0; i < 3; i++) x;\n"
      "for (i = 0; ; ) {}\n"
      "for ([int k, _] in m) {}\n"
      "for ([int k int v, float z] in m) {}\n"
      "for (ref r in list) {}\n"
      "while (a) { break; continue; }\n"
      "return;\nreturn a + 1;");
  ASSERT_EQ(stmts.size(), 9U);
  // All three head parts are optional, so an empty head with an empty body equals a
  // default-constructed node.
  EXPECT_EQ(stmts[0].v, (NsStmt::V{NsStmt::For{}}));
  const auto& counted = std::get<NsStmt::For>(stmts[1].v);
  ASSERT_TRUE(counted.init);
  EXPECT_TRUE(std::holds_alternative<NsStmt::Decl>((*counted.init)->v));
  EXPECT_EQ((*counted.init)->line, 2U);
  EXPECT_EQ(show(*counted.cond), "(< i 3)");
  EXPECT_EQ(show(*counted.step), "post{++,i}");
  EXPECT_EQ(counted.body.size(), 1U);
  const auto& bare = std::get<NsStmt::For>(stmts[2].v);
  EXPECT_TRUE(std::holds_alternative<NsStmt::Expr>((*bare.init)->v));
  EXPECT_FALSE(bare.cond);
  EXPECT_FALSE(bare.step);
  // The `_` placeholder keeps its position in the list as `std::nullopt`, so later bindings do not
  // shift.
  EXPECT_EQ(std::get<NsStmt::ForIn>(stmts[3].v).binding,
            (NsForBinding{NsForBinding::List{{NsParam{"int", "k"}, std::nullopt}}}));
  // Commas between bindings are optional: `int k int v, float z` yields three.
  EXPECT_EQ(std::get<NsForBinding::List>(std::get<NsStmt::ForIn>(stmts[4].v).binding.v).params.size(), 3U);
  const auto& single = std::get<NsStmt::ForIn>(stmts[5].v);
  EXPECT_EQ(single.binding, (NsForBinding{NsForBinding::Single{{"ref", "r"}}}));
  EXPECT_EQ(show(single.iterable), "list");
  const auto& loop = std::get<NsStmt::While>(stmts[6].v);
  ASSERT_EQ(loop.body.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<NsStmt::Break>(loop.body[0].v));
  EXPECT_TRUE(std::holds_alternative<NsStmt::Continue>(loop.body[1].v));
  EXPECT_FALSE(std::get<NsStmt::Return>(stmts[7].v).value);
  EXPECT_EQ(show(*std::get<NsStmt::Return>(stmts[8].v).value), "(+ a 1)");
  EXPECT_EQ(stmts[8].line, 9U);
}

TEST(ParseStmt, MatchArms) {
  // Arms here follow a `;`, a comma and a closing brace, so the text covers those ways of moving
  // on to the next arm.
  auto stmts = parse_all("match (v) { 1 -> a; k -> a->b; _ -> {}, 2 + 3 -> { c; } }");
  ASSERT_EQ(stmts.size(), 1U);
  const auto& m = std::get<NsStmt::Match>(stmts[0].v);
  ASSERT_EQ(m.arms.size(), 4U);
  EXPECT_EQ(show(*m.arms[0].pattern), "1");
  // The pattern stops before "->"; in the arm's body "->" is a member access.
  EXPECT_EQ(show(*m.arms[1].pattern), "k");
  // Fails if `in_match_pattern` stays set once the pattern has been read.
  EXPECT_EQ(show(std::get<NsStmt::Expr>(m.arms[1].body.at(0).v).expr), "mem{a,->b}");
  // `_` is stored as an absent pattern, not as a name.
  EXPECT_FALSE(m.arms[2].pattern);
  EXPECT_TRUE(m.arms[2].body.empty());
  EXPECT_EQ(show(*m.arms[3].pattern), "(+ 2 3)");
}

TEST(ParseStmt, BlocksAndEmptyStatements) {
  auto stmts = parse_all("{ a; ; }\n;");
  ASSERT_EQ(stmts.size(), 2U);
  // The lone `;` counts as a statement of its own, an empty block, hence two.
  EXPECT_EQ(std::get<NsStmt::Block>(stmts[0].v).stmts.size(), 2U);
  EXPECT_EQ(stmts[1], (NsStmt{NsStmt::Block{}, 2}));
}

}  // namespace
}  // namespace ziz::script
