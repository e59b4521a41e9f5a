#include "ziz/script/compile/route.hpp"

#include <gtest/gtest.h>

#include "testing/gen_fixture.hpp"
#include "testing/script_print.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

struct Case {
  const char* source;
  bool lenient;
  std::vector<std::string> printed;
  std::vector<std::string> diagnostics;
};

TEST(RouteLine, ClassicOrRewrittenIntoTheExtendedForms) {
  static const testing::GenFixture f;
  const Case cases[] = {
      // An event block written with an underscore takes every line extended.
      {"short x\nshort y\nbegin _GameMode\nset x to y + 1\nif x == y\nendif\nend",
       false,
       {"begin 0", "let (x := (y + 1))", "if eval (x == y)", "endif", "end"},
       {}},
      // Classic lines stay classic.
      {"short x\nset x to 5", false, {"set x to 5"}, {}},
      // An extender command the classic table lacks, an inline declaration,
      // or (lenient) an unknown name after an operator rewrites the line.
      {"short x\nset x to TakeTwo 1 2", false, {"let (x := taketwo(1 2))"}, {}},
      {"short x\nset x to (int i := 5)", false, {"let (x := (i := 5))"}, {}},
      {"short x\nset x to NoSuch + 1", true, {"let (x := (nosuch() + 1))"}, {"unknown_function 'NoSuch' line 2"}},
      {"short x\nset x to NoSuch + 1", false, {"set x to 0 1 +"}, {"unresolved_name 'NoSuch' line 2"}},
      {"short x\nif TakeTwo 1 2\nelseif x == TakeTwo 1 2\nendif",
       false,
       {"if eval taketwo(1 2)", "elseif eval (x == taketwo(1 2))", "endif"},
       {}},
      // So does a command the classic table has but withholds from classic
      // calls; an extender command that classic calls reach does not.
      {"short x\nset x to PrintC \"hi\"", false, {"let (x := printc(\"hi\"))"}, {}},
      {"short x\nif PrintC \"hi\"\nelseif x == PrintC \"hi\"\nendif",
       false,
       {"if eval printc(\"hi\")", "elseif eval (x == printc(\"hi\"))", "endif"},
       {}},
      {"array_var a\nshort x\nset x to Ar_Size a", false, {"set x to Ar_Size(a)"}, {}},
      // Quotes are counted on lines that take the extended path only.
      {"short x\nlet x := \"a", false, {}, {"mismatched_quotes 'let x := \"a' line 2"}},
      {"short x\nset x to \"a", false, {"set x to 0"}, {"unresolved_name 'a' line 2"}},
      {"begin _GameMode\nGetPos \"x\nend", false, {"begin 0", "end"}, {"mismatched_quotes 'GetPos \"x' line 2"}},
      // An unknown first word goes extended only when lenient.
      {"begin GameMode\nNoSuch 1\nend", false, {"begin 0", "end"}, {"unknown_function 'NoSuch' line 2"}},
      {"begin GameMode\nNoSuch 1\nend",
       true,
       {"begin 0", "eval nosuch(1)", "end"},
       {"unknown_function 'NoSuch' line 2"}},
      // On an extended call line a text variable passed for a text parameter
      // of the extender is passed by its name; elsewhere by its value.
      {"string_var s\nbegin _GameMode\nSetLabel s\nlet s := s\nend",
       false,
       {"begin 0", "eval setlabel(\"s\")", "let (s := s)", "end"},
       {}},
      {"string_var s\nbegin _GameMode\nSetLabel s + s\nend", false, {"begin 0", "eval setlabel((s + s))", "end"}, {}},
      // A set rewritten into a let lets a parenthesised call take more arguments.
      {"short x\nset x to (TakeTwo 1) 2", false, {"let (x := taketwo(1 2))"}, {}},
  };
  for (const auto& c : cases) {
    const CompiledScript s = f.compile(c.source, c.lenient);
    std::vector<std::string> d = testing::diagnostic_lines(s.diagnostics);
    std::erase_if(
        d, [](const std::string& x) { return x.starts_with("variable_added") || x.starts_with("reference_added"); });
    EXPECT_EQ(f.print(s), c.printed) << c.source;
    EXPECT_EQ(d, c.diagnostics) << c.source;
  }
}

TEST(RouteLine, WholeExpressionLeavesNothingOver) {
  static const testing::GenFixture f;
  GenContext c = f.context(false);
  const std::vector<ExprToken> tokens = lex_expression("1 + 2 3 4");
  EXPECT_FALSE(parse_whole_expression(c, tokens).has_value());
  EXPECT_EQ(testing::diagnostic_lines(c.diagnostics), std::vector<std::string>{"syntax 'unexpected 3 4' line 0"});
  EXPECT_EQ(join_rest(tokens, 2), "2 3 4");
  EXPECT_EQ(join_rest(tokens, 9), "");
}

}  // namespace
}  // namespace ziz::script
