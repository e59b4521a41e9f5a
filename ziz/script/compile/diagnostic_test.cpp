#include "ziz/script/compile/diagnostic.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include <algorithm>
#include <set>

#include "testing/compile_fixture.hpp"
#include "ziz/script/compile/line_diagnostics.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/rest_of_line.hpp"

namespace ziz::script {
namespace {

TEST(DiagnosticCodes, TextsAreDistinctSnakeCase) {
  std::set<std::string_view> seen;
  for (const DiagnosticInfo& d : DIAGNOSTIC_CODES) {
    EXPECT_TRUE(seen.insert(d.text).second) << d.text;
    for (char c : d.text) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << d.text;
  }
}

TEST(DiagnosticCodes, LenientCompilesDemoteSomeErrors) {
  const std::tuple<DiagnosticCode, bool, bool> cases[] = {
      {DiagnosticCode::OutsideALoop, true, false},
      {DiagnosticCode::VariableNamedLikeAFunction, true, false},
      {DiagnosticCode::UnknownEnumName, true, false},
      {DiagnosticCode::Syntax, true, true},
      {DiagnosticCode::UnknownFunction, true, true},
      {DiagnosticCode::LineTooLong, false, false},
  };
  for (const auto& [code, strict, lenient] : cases) {
    EXPECT_EQ(is_error_severity(code, false), strict) << code_text(code);
    EXPECT_EQ(is_error_severity(code, true), lenient) << code_text(code);
  }
}

// Compiles `source` through the front end: lines, continued conditions,
// parsing, declarations and the lenient call cut.
std::vector<Diagnostic> front_end(std::string_view source, std::optional<UnitLists> lists) {
  static const ScriptLibrary lib = testing::script_fixture_library();
  static const NameTables tables = build_name_tables(lib);
  static testing::FakeNameHost host = [] {
    testing::FakeNameHost h;
    h.add(0x500, "MyQuest", "QUST", std::vector<VarDecl>{{1, "stage", VarType::Int{}}}).add(0x600, "Door", "REFR");
    return h;
  }();
  GenContext c = new_gen_context(tables, host, std::move(lists));
  std::vector<std::uint64_t> long_lines;
  const auto lines = join_continued_conditions(split_source_lines(source, long_lines));
  report_long_lines(c, long_lines);
  for (const SourceLine& line : lines) {
    c.line = line.line;
    auto parsed = parse_line(line);
    if (!parsed) {
      report_parse_error(c, parsed.error());
      continue;
    }
    if (const auto* d = std::get_if<LineForm::VarDecl>(&parsed->form.v))
      for (const std::string& name : d->names) declare_variable(c, name, *var_kind_of_type_code(d->type_code));
    if (const auto* e = std::get_if<LineForm::Expr>(&parsed->form.v)) {
      if (resolve_function(c, e->tokens[0])) {
        for (const LineToken& t : call_parameter_tokens(c, parsed->text, e->tokens)) resolve_operand(c, t);
      }
    }
  }
  return c.diagnostics;
}

struct Case {
  const char* code;
  std::string source;
  bool lenient;  // compiled with the unit's lists and the lenient flag
  Diagnostic want;
};

// Every code whose cause these lines reach, each from a small script.
TEST(DiagnosticCodes, RaisedByTheFrontEnd) {
  const Case cases[] = {
      {"syntax", "scn A\n\nset to 5", false, {"Set without a variable", "syntax", 3, true}},
      {"syntax", "begin 5", false, {"Begin without a block name", "syntax", 1, true}},
      {"syntax", "Ref.set x", false, {"Set without To", "syntax", 1, true}},
      {"line_too_long", "scn A\n" + std::string(513, 'x'), false, {"over 512 characters", "line_too_long", 2, false}},
      {"rest_of_line_dropped", "\nDisable : now", true, {"Disable : now", "rest_of_line_dropped", 2, false}},
      {"unresolved_name", "AddItem Nobody.stage 1", false, {"Nobody", "unresolved_name", 1, true}},
      {"unresolved_remote_variable", "AddItem MyQuest.timer", false,
       {"MyQuest.timer", "unresolved_remote_variable", 1, true}},
      {"remote_variable_on_local_ref", "short q\nAddItem q.stage", false,
       {"q.stage", "remote_variable_on_local_ref", 2, true}},
      {"variable_named_like_a_function", "short Ar_Size", false,
       {"Ar_Size", "variable_named_like_a_function", 1, true}},
      {"variable_named_like_a_function", "short Ar_Size", true,
       {"Ar_Size", "variable_named_like_a_function", 1, false}},
      {"variable_type_differs", "short a\nfloat A", false,
       {"A: declared Float, the unit's variable list says Int", "variable_type_differs", 2, false}},
      {"variable_added", "\nref r", true, {"r", "variable_added", 2, false}},
      {"reference_added", "AddItem Door 1", true, {"Form(1536) as Door", "reference_added", 1, false}},
  };
  for (const auto& c : cases) {
    const auto got = front_end(c.source, c.lenient ? std::optional(UnitLists{}) : std::nullopt);
    EXPECT_NE(std::ranges::find(got, c.want), got.end()) << c.code << ": " << c.source;
    EXPECT_EQ(c.want.code, c.code);
  }
}

TEST(DiagnosticCodes, WithoutUnitListsNothingIsReportedAsAdded) {
  const auto got = front_end("ref r\nAddItem Door 1\nset x to 1", std::nullopt);
  EXPECT_TRUE(got.empty());
  // The lenient cut needs the lenient flag; console text keeps every token.
  EXPECT_TRUE(front_end("Disable : now", std::nullopt).empty());
}

}  // namespace
}  // namespace ziz::script
