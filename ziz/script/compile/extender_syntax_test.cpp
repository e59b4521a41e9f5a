/*
 * Checks the tokenizer, the item parser and the rewrite against tables of small scripts, comparing
 * tokens, diagnostics, generated text and line maps. Token lists are compared through show(),
 * which writes them as one string that keeps the kinds apart. The last test feeds generated text
 * to the classic line parser and compares the kinds of line it finds.
 */
#include "ziz/script/compile/extender_syntax.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/parse_line.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// Declared ahead because the two overloads call each other: a quoted token can hold token lists.
std::string show(const std::vector<ExtToken>& tokens);

// Numbers get `#` and operators `op:`, so a wrong kind shows even where the text is right: `0x`
// without a mark is an identifier, `#0x1F` a number.
std::string show(const ExtToken& t) {
  switch (t.kind) {
    case ExtTokenKind::Ident: return t.text;
    case ExtTokenKind::Number: return "#" + t.text;
    case ExtTokenKind::Operator: return "op:" + t.text;
    case ExtTokenKind::Quoted: {
      std::string out = "Q(";
      for (std::size_t i = 0; i < t.pieces.size(); ++i) {
        if (i > 0) out += ' ';
        if (const auto* lit = std::get_if<StrPiece::Lit>(&t.pieces[i].v))
          out += "'" + lit->text + "'";
        else
          out += "${" + show(std::get<StrPiece::Interp>(t.pieces[i].v).tokens) + "}";
      }
      return out + ")";
    }
    case ExtTokenKind::OpenParen: return "(";
    case ExtTokenKind::CloseParen: return ")";
    case ExtTokenKind::OpenBrace: return "{";
    case ExtTokenKind::CloseBrace: return "}";
    case ExtTokenKind::OpenBracket: return "[";
    case ExtTokenKind::CloseBracket: return "]";
    case ExtTokenKind::Semicolon: return ";";
    case ExtTokenKind::Comma: return ",";
  }
  return "?";
}

std::string show(const std::vector<ExtToken>& tokens) {
  std::string out;
  for (const ExtToken& t : tokens) out += (out.empty() ? "" : " ") + show(t);
  return out;
}

// The expected tokens are in show()'s notation.
struct TokenCase {
  std::string text;
  std::string tokens;
};

TEST(TokenizeExtenderScript, TokensOfEachKind) {
  // The rows cover the splits that are easy to break: a dot between words, `<<=` without an
  // operator of its own, `0x` without digits, and balanced braces inside `${ {a} }`. The last row
  // holds two spaces from outside ASCII, which must part words like a plain one.
  const std::vector<TokenCase> cases = {
      {"x += 1;", "x op:+= #1 ;"},
      {"a->b a::b a:b", "a op:-> b a op::: b a op:: b"},
      {"<<= ++-- !$#~?", "op:<< op:= op:++ op:-- op:! op:$ op:# op:~ op:?"},
      {"0x1F 0X1f 1.2.3 0x 0xZZ 12ab", "#0x1F #0X1f #1.2.3 0x 0xZZ 12ab"},
      {"a.b a .b a. b", "a.b a op:. b a op:. b"},
      {"1. Player.GetAV(x)", "#1 op:. Player.GetAV ( x )"},
      {"({[]}),;", "( { [ ] } ) , ;"},
      {"\"a${x}b\"", "Q('a' ${x} 'b')"},
      {"\"${x}\"", "Q(${x})"},
      {"\"\"", "Q('')"},
      {"\"a\\\"b\"", "Q('a\"b')"},
      {"\"\\n\\t\\r\\q\\\\\"", "Q('\n\t\rq\\')"},
      {"\"$a ${ {a} }\"", "Q('$a ' ${{ a }})"},
      {"\"${\"${y}!\"}\"", "Q(${Q(${y} '!')})"},
      {"a // b c\nd", "a d"},
      {"a / b", "a op:/ b"},
      {"a\u00a0\u2003b", "a b"},
  };
  for (const auto& c : cases) {
    auto tokens = tokenize_extender_script(c.text, 1);
    ASSERT_TRUE(tokens) << c.text << ": " << tokens.error().message;
    EXPECT_EQ(show(*tokens), c.tokens) << c.text;
  }
}

TEST(TokenizeExtenderScript, TokensCarryTheLineTheyStartOn) {
  auto tokens = tokenize_extender_script("a // x\n\n\"s${\nb}\" c\nd", 5);
  ASSERT_TRUE(tokens) << tokens.error().message;
  // The string starts on line 7; a line feed inside its `${...}` part
  // still counts, so c stands on line 8.
  std::vector<std::uint64_t> lines;
  for (const ExtToken& t : *tokens) lines.push_back(t.line);
  EXPECT_EQ(lines, (std::vector<std::uint64_t>{5, 7, 8, 9}));
  const auto& interp = std::get<StrPiece::Interp>((*tokens)[1].pieces.at(1).v);
  ASSERT_EQ(interp.tokens.size(), 1U);
  EXPECT_EQ(interp.tokens[0].line, 8U);
}

// Shared by the error tables of the tokenizer and of the rewrite.
struct ErrorCase {
  std::string text;
  std::string message;
  std::uint64_t line;
};

TEST(TokenizeExtenderScript, ErrorsNameTheirLine) {
  // An unclosed string is reported where it opens, also when the text ends right after a
  // backslash. An error within a part carries the line it occurs on, as in the `${@}` row.
  const std::vector<ErrorCase> cases = {
      {"a\n'", "unexpected '", 2},
      {"x\n\"abc\ndef\"", "string without its closing quote", 2},
      {"\"abc", "string without its closing quote", 1},
      {"\"abc\\", "string without its closing quote", 1},
      {"\"${ {a} \"", "`${` without its `}`", 1},
      {"\n\"${@}\"", "unexpected @", 2},
      {"\u00e9", "unexpected \u00e9", 1},
  };
  for (const auto& c : cases) {
    auto tokens = tokenize_extender_script(c.text, 1);
    ASSERT_FALSE(tokens) << c.text;
    EXPECT_EQ(tokens.error(), (Diagnostic{c.message, "syntax", c.line, true})) << c.text;
  }
}

TEST(TokenizeExtenderScript, RefusesStringsNestedPastTheLimit) {
  // Depth 2 gives `"${"${x}"}"`. The search for a closing brace passes over quotes, so the inner
  // strings need no escapes.
  const auto nested = [](std::size_t depth) {
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
      open += "\"${";
      close += "}\"";
    }
    return open + "x" + close;
  };
  // The limit itself passes and one level more fails. The message below spells out 256, so it has
  // to change along with NS_NESTING_LIMIT.
  EXPECT_TRUE(tokenize_extender_script(nested(NS_NESTING_LIMIT), 1));
  auto deep = tokenize_extender_script(nested(NS_NESTING_LIMIT + 1), 1);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "nested deeper than 256 levels");
}

// Splits at line feeds and drops them. A last line without one would be lost, so the check after
// the loop fails the test in that case. Empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
  return out;
}

TEST(RewriteExtenderScript, DeclarationsComeFirstAndInitialValuesAreDropped) {
  // The second name wins, and the parameter type `string` comes out as `string_var`. The
  // parameters are declared after a and b, although the function body is what uses them.
  auto r = rewrite_extender_script("name Foo;\nint a = 5, b;\nfn (int p, string s) {\n  a = p;\n}\nname Bar;");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(lines_of(r->text), (std::vector<std::string>{"scn Bar", "int a", "int b", "int p", "string_var s",
                                                         "begin function {p, s}", "let a := p", "end"}));
  // The head maps to the first generated line's source line.
  EXPECT_EQ(r->line_map, (std::vector<std::uint64_t>{3, 3, 3, 3, 3, 3, 4, 3}));
  // b has no initial value, so it is declared without a warning.
  EXPECT_EQ(r->warnings, (std::vector<Diagnostic>{{"a", "nvsescript_initializer_dropped", 2, false}}));
}

TEST(RewriteExtenderScript, EventBlocksWithAndWithoutArgument) {
  auto r = rewrite_extender_script("name T;\nGameMode {\n}\nOnHit::player {\n  f();\n}\nOnAdd::12 {}");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(lines_of(r->text), (std::vector<std::string>{"scn T", "begin GameMode", "end", "begin OnHit player",
                                                         "eval (f)", "end", "begin OnAdd 12", "end"}));
  EXPECT_EQ(r->line_map, (std::vector<std::uint64_t>{2, 2, 2, 4, 5, 4, 7, 7}));
  EXPECT_TRUE(r->warnings.empty());
}

TEST(RewriteExtenderScript, NothingGeneratedMapsTheHeadToLineOne) {
  auto r = rewrite_extender_script("\n\nint x;");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "scn \nint x\n");
  EXPECT_EQ(r->line_map, (std::vector<std::uint64_t>{1, 1}));
}

TEST(RewriteExtenderScript, TopLevelErrors) {
  const std::vector<ErrorCase> cases = {
      {"name X;\n5;", "expected a declaration, a function or an event block", 2},
      {"{}", "expected a declaration, a function or an event block", 1},
      {"int a\n", "expected ;", 1},
      {"name X;\nint a b;", "expected ;", 2},
      {"name X x;", "expected {", 1},  // not `name X;`: an event block named name
      {"\nOnHit:: {}", "expected an event block's argument", 2},
      {"OnHit::\n", "expected an event block's argument", 1},
      {"OnHit::\"p\" {}", "expected an event block's argument", 1},
      {"GameMode {\n  x = 1;\n", "block without its }", 2},
      {"fn int a) {}", "expected (", 1},
      {"fn (foo a) {}", "foo is not a variable type", 1},
      {"fn (int a) {\n  x = ;\n}", "expected an expression", 2},
  };
  for (const auto& c : cases) {
    auto r = rewrite_extender_script(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), (Diagnostic{c.message, "syntax", c.line, true})) << c.text;
  }
}

TEST(ParseExtItems, ReadsEveryItemKind) {
  // Keywords in upper case and parameters without a comma between them are accepted.
  auto tokens = tokenize_extender_script("NAME n;\nFN (int a int b) {}\nfloat f;\nOnHit {}", 1);
  ASSERT_TRUE(tokens);
  auto items = parse_ext_items(std::move(*tokens));
  ASSERT_TRUE(items) << items.error().message;
  EXPECT_EQ(*items, (std::vector<ExtItem>{
                        ExtItem::NameDecl{"n"},
                        ExtItem::Function{{{"int", "a"}, {"int", "b"}}, {}, 2},
                        ExtItem::VarDecls{NsVarDecl{"float", {{"f", std::nullopt}}}, 3},
                        ExtItem::EventBlock{"OnHit", std::nullopt, {}, 4},
                    }));
}

}  // namespace
}  // namespace ziz::script

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// What the rewrite writes must read back through the classic line parser
// as the extender's line forms, on the physical lines the map counts.
TEST(RewriteExtenderScript, OutputReadsAsClassicLines) {
  // The `;` inside the string must not end its statement, and the loops, the match and the return
  // each turn into several classic lines.
  auto r = rewrite_extender_script(
      "name Unit;\n"
      "array list;\n"
      "fn (int n, ref who) {\n"
      "  string s = \"a;b${n}\";\n"
      "  for (int i = 0; i < n; i++) { if (i == 2) continue; else if (i > 5) break; }\n"
      "  for ([int k, ref v] in list) { who.Disable(); }\n"
      "  while (n > 0) n--;\n"
      "  match (n) { 1 -> f(); _ -> {} }\n"
      "  return n * 2;\n"
      "}\n"
      "OnHit::player { list = [1, 2]; }\n");
  ASSERT_TRUE(r) << r.error().message;
  std::vector<std::uint64_t> long_lines;
  const auto lines = split_source_lines(r->text, long_lines);
  EXPECT_TRUE(long_lines.empty());
  // Holds variant indexes, since the kind of each line is compared and not its contents.
  std::vector<std::size_t> forms;
  for (const SourceLine& line : lines) {
    auto parsed = parse_line(line);
    ASSERT_TRUE(parsed) << line.text << ": " << parsed.error().message;
    forms.push_back(parsed->form.v.index());
    // Lines count from 1, so the last line number may equal the size of the map.
    ASSERT_LE(line.line, r->line_map.size());
  }
  using F = LineForm::V;
  // Takes the index from a default-built form, so the table below still holds if the alternatives
  // are reordered.
  constexpr auto at = [](auto tag) { return F(tag).index(); };
  // Eight declarations follow the script name: list, n, who, s, i, k and v, and one that the
  // rewrite adds. The increment of the `for` loop appears as a Let twice, once ahead of Continue,
  // which would skip the one at the end of the loop. `return n * 2` gives an Expr line and then a
  // Return.
  const std::vector<std::size_t> expected = {
      at(LineForm::ScriptName{}),  at(LineForm::VarDecl{}),   at(LineForm::VarDecl{}),  at(LineForm::VarDecl{}),
      at(LineForm::VarDecl{}),     at(LineForm::VarDecl{}),   at(LineForm::VarDecl{}),  at(LineForm::VarDecl{}),
      at(LineForm::VarDecl{}),     at(LineForm::Begin{}),     at(LineForm::Let{}),      at(LineForm::Let{}),
      at(LineForm::While{}),       at(LineForm::IfEval{}),    at(LineForm::Let{}),      at(LineForm::Continue{}),
      at(LineForm::ElseIfEval{}),  at(LineForm::Break{}),     at(LineForm::EndIf{}),    at(LineForm::Let{}),
      at(LineForm::Loop{}),        at(LineForm::ForEach{}),   at(LineForm::Let{}),      at(LineForm::Let{}),
      at(LineForm::Eval{}),        at(LineForm::Loop{}),      at(LineForm::While{}),    at(LineForm::Let{}),
      at(LineForm::Loop{}),        at(LineForm::IfEval{}),    at(LineForm::Eval{}),     at(LineForm::Else{}),
      at(LineForm::EndIf{}),       at(LineForm::Expr{}),      at(LineForm::Return{}),   at(LineForm::End{}),
      at(LineForm::Begin{}),       at(LineForm::Let{}),       at(LineForm::End{}),
  };
  EXPECT_EQ(forms, expected) << r->text;
}

}  // namespace
}  // namespace ziz::script
