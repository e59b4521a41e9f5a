/*
 * Tests how the console picks a syntax and what each syntax does on its way to the compiler. The
 * `CompileScript` tests put a recording compiler behind `compile_script`, so they can check the
 * text and flags it was handed and send chosen diagnostics back through the line mapping. A last
 * test uses the generator instead and compares the printed code of the two syntaxes.
 */
#include "ziz/script/compile/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/compile_fixture.hpp"
#include "testing/gen_fixture.hpp"
#include "testing/script_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// Stands in for the generator: keeps what it was given and reports the
// diagnostics it was told to, on the lines of the text it compiled.
class RecordingCompiler : public ClassicCompiler {
 public:
  std::vector<Diagnostic> report;
  // Not empty, so a test can tell this compiler's result from the empty one of a failed rewrite.
  Bytes bytecode{0x1D, 0x00};
  // The three lists are `mutable` because `compile` is const. A call appends one entry to each, so
  // an empty `sources` means the compiler was not reached.
  mutable std::vector<std::string> sources;
  mutable std::vector<bool> lenient;
  mutable std::vector<bool> lists_given;

  CompiledScript compile(GenContext context, std::string_view source) const override {
    // Copied, because the view may point into text that is local to `compile_script`.
    sources.emplace_back(source);
    lenient.push_back(context.lenient);
    lists_given.push_back(context.lists_given);
    CompiledScript out;
    out.bytecode = bytecode;
    out.diagnostics = report;
    return out;
  }
};

// GoogleTest builds a new fixture object for each test, so the compiler's records start empty.
class CompileScript : public ::testing::Test {
 protected:
  NameTables tables = build_name_tables(ziz::testing::script_fixture());
  ziz::testing::FakeNameHost host;
  RecordingCompiler compiler;
};

TEST(DetectConsoleSyntax, TheFirstCodeLineDecides) {
  // The semicolon must be on the deciding line: in `name Foo\n;` it comes one line later, and the
  // text is classic. The U+2003 and U+00A0 case passes only if trimming and word splitting know
  // Unicode white space.
  const std::vector<std::pair<std::string, ConsoleSyntax>> cases = {
      {"name Foo;", ConsoleSyntax::Extender},
      {"\n  // note\r\n\t name Foo;\nGameMode {}", ConsoleSyntax::Extender},
      {"NAME Foo;", ConsoleSyntax::Extender},
      {"name Foo ; extra", ConsoleSyntax::Extender},
      {"name Foo bar;", ConsoleSyntax::Extender},
      {"\u2003name\u00a0Foo;\u2003", ConsoleSyntax::Extender},
      {"name Foo", ConsoleSyntax::Classic},
      {"name Foo\n;", ConsoleSyntax::Classic},
      {"// name Foo;\nset x to 1", ConsoleSyntax::Classic},
      {"names Foo;", ConsoleSyntax::Classic},
      {"name;", ConsoleSyntax::Classic},
      {"name ;", ConsoleSyntax::Extender},
      {"\n\n// only comments\n   \n", ConsoleSyntax::Classic},
      {"", ConsoleSyntax::Classic},
      {"set x to 1\nname Foo;", ConsoleSyntax::Classic},
  };
  for (const auto& [text, syntax] : cases) EXPECT_EQ(detect_console_syntax(text), syntax) << text;
}

TEST_F(CompileScript, ClassicTextIsCompiledAsItStandsAndStrictly) {
  compiler.report = {{"Player", "unresolved_name", 3, true}};
  const std::string text = "set x to 1\nname Foo\n";
  const CompiledScript unit = compile_script(text, tables, host, compiler);
  EXPECT_EQ(compiler.sources, (std::vector<std::string>{text}));
  EXPECT_EQ(compiler.lenient, (std::vector<bool>{false}));
  EXPECT_EQ(compiler.lists_given, (std::vector<bool>{false}));
  EXPECT_EQ(unit.bytecode, compiler.bytecode);
  EXPECT_EQ(unit.diagnostics, compiler.report);  // lines untouched
}

TEST_F(CompileScript, BraceSyntaxIsRewrittenAndLinesMapBack) {
  // Generated: 1 scn, 2 int a, 3 begin GameMode, 4 let a := 1, 5 end.
  compiler.report = {{"head", "syntax", 1, true},     {"decl", "syntax", 2, true}, {"body", "syntax", 4, true},
                     {"no line", "syntax", 0, false}, {"past", "syntax", 6, true}, {"end", "syntax", 5, true}};
  const CompiledScript unit =
      compile_script("// unit\nname Foo;\nint a = 2;\n\nGameMode {\n  a = 1;\n}\n", tables, host, compiler);
  // Ends the test when nothing was compiled, since `sources[0]` would then read past the end.
  ASSERT_EQ(compiler.sources.size(), 1U);
  EXPECT_EQ(compiler.sources[0], "scn Foo\nint a\nbegin GameMode\nlet a := 1\nend\n");
  EXPECT_EQ(compiler.lenient, (std::vector<bool>{false}));
  EXPECT_EQ(unit.bytecode, compiler.bytecode);
  EXPECT_EQ(unit.diagnostics, (std::vector<Diagnostic>{{"head", "syntax", 5, true},
                                                       {"decl", "syntax", 5, true},
                                                       {"body", "syntax", 6, true},
                                                       {"no line", "syntax", 0, false},
                                                       {"past", "syntax", 6, true},
                                                       {"end", "syntax", 5, true},
                                                       {"a", "nvsescript_initializer_dropped", 3, false}}));
}

TEST_F(CompileScript, AnErrorBeforeTheGeneratorCompilesNothing) {
  const std::vector<std::pair<std::string, Diagnostic>> cases = {
      {"name Foo;\n\nGameMode {\n  x = \"abc\n}", {"string without its closing quote", "syntax", 4, true}},
      {"name Foo;\nGameMode {\n  x = ;\n}", {"expected an expression", "syntax", 3, true}},
      {"name Foo;\n5", {"expected a declaration, a function or an event block", "syntax", 2, true}},
  };
  for (const auto& [text, error] : cases) {
    const CompiledScript unit = compile_script(text, tables, host, compiler);
    EXPECT_TRUE(unit.bytecode.empty()) << text;
    EXPECT_TRUE(unit.variables.empty()) << text;
    EXPECT_TRUE(unit.references.empty()) << text;
    EXPECT_EQ(unit.diagnostics, (std::vector<Diagnostic>{error})) << text;
  }
  // One check after the loop is enough, as the same recorder serves each case and would have kept
  // any source.
  EXPECT_TRUE(compiler.sources.empty());
}

}  // namespace
}  // namespace ziz::script

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// The console's own path through the generator, for both syntaxes.
TEST(ConsoleGenerator, BothSyntaxesCompileThroughTheGenerator) {
  ziz::testing::GenFixture fx;
  const CompiledScript classic =
      compile_script("scn Foo\nshort a\nbegin GameMode\n  set a to 1\nend\n", fx.tables, fx.host);
  const CompiledScript brace =
      compile_script("name Foo;\nint a;\nGameMode {\n  a = 1;\n}\n", fx.tables, fx.host);
  EXPECT_FALSE(testing::has_error(classic.diagnostics));
  EXPECT_FALSE(testing::has_error(brace.diagnostics));
  // The block prints alike, but the assignment keeps its origin: classic `set` stays a `set`,
  // while the brace form `a = 1;` was rewritten to `let a := 1` and prints as a `let`.
  EXPECT_EQ(fx.print(classic), (std::vector<std::string>{"begin 0", "set a to 1", "end"}));
  EXPECT_EQ(fx.print(brace), (std::vector<std::string>{"begin 0", "let (a := 1)", "end"}));
}

}  // namespace
}  // namespace ziz::script
