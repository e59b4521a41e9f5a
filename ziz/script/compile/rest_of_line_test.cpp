/*
 * Runs whole lines through `lex_line` and checks which parameter tokens survive and which warning
 * is recorded, in lenient and other compiles.
 */
#include "ziz/script/compile/rest_of_line.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include "testing/compile_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

struct Case {
  const char* text;
  bool lenient;
  std::vector<std::string> params;  // the texts of the parameter tokens
  bool warned;
};

TEST(RestOfLine, CallParametersStopAtTheFirstColon) {
  const Case cases[] = {
      {"Func Msg1 : leftover 5", true, {"Msg1"}, true},
      {"Func : a", true, {}, true},
      {"Func a b", true, {"a", "b"}, false},
      {"Func a \"x:y\" b", true, {"a", "x:y", "b"}, false},
      {"Func a :: b", true, {"a"}, true},
      {"Func a : b", false, {"a", ":", "b"}, false},
      {"Func", true, {}, false},
      {":Func a", true, {"Func", "a"}, false},  // token 0 is never examined
  };
  const ScriptLibrary lib = testing::script_fixture_library();
  const NameTables tables = build_name_tables(lib);
  testing::FakeNameHost host;
  for (const auto& c : cases) {
    // Passing a `UnitLists`, even an empty one, makes the context lenient; `std::nullopt` does
    // not.
    GenContext ctx = new_gen_context(tables, host, c.lenient ? std::optional(UnitLists{}) : std::nullopt);
    ctx.line = 11;
    // Kept in a named local because the returned span points into it while the loop below runs.
    const std::vector<LineToken> tokens = lex_line(c.text);
    std::vector<std::string> got;
    for (const LineToken& t : call_parameter_tokens(ctx, c.text, tokens)) got.push_back(t.text);
    EXPECT_EQ(got, c.params) << c.text;
    // Stays empty for uncut lines, so the comparison also proves that they record nothing.
    std::vector<Diagnostic> want;
    if (c.warned) want.push_back({c.text, "rest_of_line_dropped", 11, false});
    EXPECT_EQ(ctx.diagnostics, want) << c.text;
  }
}

TEST(RestOfLine, FindColonToken) {
  // The tokens start `a`, `b`, `:`, so the first colon has index 2 and the later one is ignored.
  EXPECT_EQ(find_colon_token(lex_line("a b : c : d")), 2u);
  EXPECT_EQ(find_colon_token(lex_line(": a")), std::nullopt);
  EXPECT_EQ(find_colon_token(lex_line("a \":\" b")), std::nullopt);
  EXPECT_EQ(find_colon_token({}), std::nullopt);
}

}  // namespace
}  // namespace ziz::script
