#include "ziz/script/compile/generate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "testing/compile_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/gen_fixture.hpp"
#include "testing/script_print.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

const testing::GenFixture& fixture() {
  static const testing::GenFixture f;
  return f;
}

std::vector<std::string> body_texts(const LambdaSource& l) {
  std::vector<std::string> out;
  for (const SourceLine& s : l.body) out.push_back(s.text);
  return out;
}

// A script of many variables, each line naming two of them and trying a
// call in the extended syntax: names are found through the lists' indexes
// and a trial parse puts back only what it changed, so the compile takes
// time in proportion to the script, not to its lines times its variables.
TEST(GenerateUnit, ManyVariablesAndTrialsCompileInLinearTime) {
  std::string source = "scn T\n";
  for (int k = 0; k < 6000; ++k) source += fmt::format("float v{}\n", k);
  source += "begin GameMode\n";
  for (int k = 0; k < 6000; ++k) source += fmt::format("set v{} to v{} + SetScale(v{})\n", k, 5999 - k, k);
  source += "end\n";
  const auto start = ziz::testing::process_cpu_time();
  const CompiledScript s = fixture().compile(source, true);
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_EQ(s.variables.size(), 6000u);
  EXPECT_EQ(s.variables.back(), (VarDecl{6000, "v5999", VarType::FloatOrRef{}}));
  EXPECT_FALSE(testing::has_error(s.diagnostics));
  EXPECT_EQ(fixture().print(s)[1], "set v0 to v5999 eval setscale(v0) +");
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 10000);
}

// The play-group handler's fourth argument may name an animation group,
// though no parameter of the library names the group enumeration.
TEST(GenerateUnit, APlayGroupHandlerNamesItsGroup) {
  for (const auto& [opcode, f] : fixture().library.functions)
    for (const ParamEnc& e : f.param_encodings)
      if (const auto* en = std::get_if<ParamEnc::Enum>(&e.v)) {
        ASSERT_NE(en->name, "anim_group");
      }
  const CompiledScript s =
      fixture().compile("scn T\nref r\nbegin GameMode\nSetOnPlayGroupEventHandler r 1 r forward\nend\n");
  EXPECT_EQ(testing::diagnostic_lines(s.diagnostics), std::vector<std::string>{});
  EXPECT_EQ(fixture().print(s),
            (std::vector<std::string>{"begin 0", "eval setonplaygroupeventhandler(r 1 r #17)", "end"}));
}

TEST(GenerateUnit, EmptySource) {
  GenContext c = fixture().context(true);
  const CompiledScript s = generate_unit(c, "; only a comment\n\n");
  EXPECT_TRUE(s.bytecode.empty());
  EXPECT_TRUE(s.variables.empty());
  EXPECT_TRUE(s.references.empty());
  EXPECT_TRUE(s.diagnostics.empty());
  EXPECT_FALSE(c.uses_extended);
}

TEST(GenerateUnit, LambdasSpanningLinesAreCutOut) {
  struct Case {
    const char* source;
    std::vector<std::vector<std::string>> params;  // per cut-out lambda
    std::vector<std::vector<std::string>> bodies;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"float f\nfloat a\nset f to ({a} =>\na * 2\n) + 1",
       {{"a"}},
       {{"a * 2"}},
       {"let (f := ((begin function {a}  end) + 1))"}},
      {"float a\nfloat b\ncall x(begin function {a, b}\nprint a\nend) + 1",
       {{"a", "b"}},
       {{"print a"}},
       {"eval call(x ((begin function {a b} eval print(a) end) + 1))"}},
      {"float a\nset a to (Begin Function {A}\nlet a := 2\nEND )",
       {{"A"}},
       {{"let a := 2"}},
       {"let (a := (begin function {a} let (a := 2) end))"}},
      // The inner lambda closes first and takes number 0; the outer body holds
      // its placeholder.
      {"float a\nset a to (begin function {a}\nset a to (begin function {a}\nlet a := 1\nend)\nend)",
       {{"a"}, {"a"}},
       {{"let a := 1"}, {"set a to __lambda0"}},
       {}},
      // White space is Unicode's, as the lexers have it: a no-break space
      // (U+00A0) or an ideographic space (U+3000) stands where a space does.
      {"float f\nfloat a\nfloat b\nset f to ({a,\u00A0b}\u00A0=>\na * b\n\u3000) + 1",
       {{"a", "b"}},
       {{"a * b"}},
       {}},
      {"float a\nset a to (begin\u00A0function\u3000{a}\nlet a := 2\nend\u00A0)",
       {{"a"}},
       {{"let a := 2"}},
       {"let (a := (begin function {a} let (a := 2) end))"}},
  };
  for (const auto& c : cases) {
    GenContext ctx = fixture().context(true);
    const CompiledScript s = generate_unit(ctx, c.source);
    ASSERT_EQ(ctx.lambda_sources.size(), c.params.size()) << c.source;
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(ctx.lambda_sources[i].params, c.params[i]) << c.source;
      EXPECT_EQ(body_texts(ctx.lambda_sources[i]), c.bodies[i]) << c.source;
    }
    if (!c.printed.empty()) {
      EXPECT_EQ(fixture().print(s), c.printed) << c.source;
    }
    EXPECT_EQ(ctx.lambda_count, c.params.size()) << c.source;
  }
}

TEST(GenerateUnit, FindingsComeInPassOrder) {
  const std::string source = "short x\n(begin function {a} print a end)\n(begin function {b}\nset x\n" +
                             std::string(513, 'x') + "\nset x to 1\n";
  const CompiledScript s = fixture().compile(source);
  EXPECT_EQ(testing::diagnostic_lines(s.diagnostics),
            (std::vector<std::string>{"lambda_without_end '' line 2", "lambda_without_end '' line 3",
                                      "line_too_long 'over 512 characters' line 5"}));

  // A closing ")" alone is no line, so the arrow lambda never closes; a line
  // that does not parse leaves the others compiled.
  const CompiledScript open = fixture().compile("short x\nset x to ({a} =>\nx\n)\n");
  EXPECT_EQ(testing::diagnostic_lines(open.diagnostics), std::vector<std::string>{"lambda_without_end '' line 2"});
  const CompiledScript parsed = fixture().compile("short x\nset x\nset x to 2\n" + std::string(513, 'x'));
  EXPECT_EQ(testing::diagnostic_lines(parsed.diagnostics),
            (std::vector<std::string>{"line_too_long 'over 512 characters' line 4", "syntax 'Set without To' line 2",
                                      "unknown_function '" + std::string(513, 'x') + "' line 4"}));
  EXPECT_EQ(fixture().print(parsed), std::vector<std::string>{"set x to 2"});
}

TEST(GenerateUnit, LambdaBodiesReportOnTheirOwnLines) {
  const CompiledScript s =
      fixture().compile("float a\nlet a := (begin function {a}\nset a\nlet a := 1\nend)\nlet a := 2");
  EXPECT_EQ(testing::diagnostic_lines(s.diagnostics), std::vector<std::string>{"syntax 'Set without To' line 3"});
  EXPECT_EQ(fixture().print(s),
            (std::vector<std::string>{"let (a := (begin function {a} let (a := 1) end))", "let (a := 2)"}));
}

TEST(GenerateUnit, TheUnitsFlavour) {
  const std::pair<const char*, bool> cases[] = {
      {"short x\nset x to 1", false}, {"short x\nlet x := 1", true}, {"string_var s", true},
      {"begin _GameMode\nend", true}, {"TakeTwo 1 2", true},         {"Disable", false},
  };
  for (const auto& [source, extended] : cases) {
    GenContext c = fixture().context(false);
    generate_unit(c, source);
    EXPECT_EQ(c.uses_extended, extended) << source;
  }
}

TEST(GenerateUnit, BlockLambdasCannotNestWithoutEnd) {
  // A body that names its own placeholder would lower itself forever.
  GenContext c = fixture().context(true);
  c.lambda_sources.push_back(LambdaSource{{}, {SourceLine{lex_line("let x := __lambda0"), "let x := __lambda0", 1}}});
  const CompiledScript s = generate_unit(c, "float x\nlet x := __lambda0");
  EXPECT_TRUE(std::ranges::any_of(s.diagnostics, [](const Diagnostic& d) {
    return d.code == "syntax" && d.message == "lambdas nested too deeply";
  }));
}

TEST(GenerateUnit, BlockLambdasNamedOverAndOverAreBounded) {
  // Each body names the one before it ten times: lowering them all would
  // take 10^8 lowerings of the first.
  GenContext c = fixture().context(true);
  c.lambda_sources.push_back(LambdaSource{{}, {SourceLine{lex_line("let x := 1"), "let x := 1", 1}}});
  for (int n = 1; n < 9; ++n) {
    std::string text = "let x := __lambda" + std::to_string(n - 1);
    for (int k = 1; k < 10; ++k) text += " + __lambda" + std::to_string(n - 1);
    c.lambda_sources.push_back(LambdaSource{{}, {SourceLine{lex_line(text), text, 1}}});
  }
  const CompiledScript s = generate_unit(c, "float x\nlet x := __lambda8");
  EXPECT_TRUE(std::ranges::any_of(s.diagnostics, [](const Diagnostic& d) {
    return d.code == "syntax" && d.message == "lambdas expanded too often";
  }));
}

}  // namespace
}  // namespace ziz::script
