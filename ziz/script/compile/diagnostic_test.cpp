/*
 * Tests the table of diagnostic codes, then the scripts that cause them. Two tests check the
 * table's spelling and what a lenient compile demotes. Two more run lists of small scripts and
 * look for one exact diagnostic per script: the first through `front_end`, a short chain of
 * splitting, parsing, declaring and resolving, the second through the fixture's whole compile. The
 * last test pins down what stays silent when no unit lists are given.
 */
#include "ziz/script/compile/diagnostic.hpp"

#include <gtest/gtest.h>

#include "testing/script_print.hpp"

#include <algorithm>
#include <set>

#include "testing/compile_fixture.hpp"
#include "testing/gen_fixture.hpp"
#include "ziz/script/compile/line_diagnostics.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/rest_of_line.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

TEST(DiagnosticCodes, TextsAreDistinctSnakeCase) {
  std::set<std::string_view> seen;
  for (const DiagnosticInfo& d : DIAGNOSTIC_CODES) {
    // `insert` gives false in `.second` when the text is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(seen.insert(d.text).second) << d.text;
    for (char c : d.text) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << d.text;
  }
}

TEST(DiagnosticCodes, LenientCompilesDemoteSomeErrors) {
  // The columns are the code, whether it is an error in a strict compile, and whether it is one in
  // a lenient compile. `UnknownFunction` is true in both because the function answers with the
  // error form when the generator decides.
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
  // Built on the first call and kept for later ones. `lib` has to come first, since `tables` is
  // built from it.
  static const ScriptLibrary lib = testing::script_fixture_library();
  static const NameTables tables = build_name_tables(lib);
  // `MyQuest` has the single variable `stage`, so `MyQuest.timer` cannot be resolved. `Door` has
  // the id 0x600, which is the 1536 in the wanted message `Form(1536) as Door`.
  static testing::FakeNameHost host = [] {
    testing::FakeNameHost h;
    h.add(0x500, "MyQuest", "QUST", std::vector<VarDecl>{{1, "stage", VarType::Int{}}}).add(0x600, "Door", "REFR");
    return h;
  }();
  // No lenient flag is set here. It follows from `lists` being given, as the cases run with lists
  // expect `short Ar_Size` to be a warning and not an error.
  GenContext c = new_gen_context(tables, host, std::move(lists));
  std::vector<std::uint64_t> long_lines;
  // Splitting also fills `long_lines`, so the report has to come after this step.
  const auto lines = join_continued_conditions(split_source_lines(source, long_lines));
  report_long_lines(c, long_lines);
  for (const SourceLine& line : lines) {
    // Must be set before the line is worked on: `declare_variable` and `resolve_operand` are given
    // no line, and the wanted line numbers depend on this one.
    c.line = line.line;
    auto parsed = parse_line(line);
    if (!parsed) {
      // A line that does not parse is reported and skipped, and the lines after it are still
      // handled.
      report_parse_error(c, parsed.error());
      continue;
    }
    // One declaration can name several variables, and each is declared in turn. Lines that are
    // neither declarations nor expressions are parsed and no more, so `set x to 1` raises nothing
    // here for an undeclared `x`.
    if (const auto* d = std::get_if<LineForm::VarDecl>(&parsed->form.v))
      for (const std::string& name : d->names) declare_variable(c, name, *var_kind_of_type_code(d->type_code));
    if (const auto* e = std::get_if<LineForm::Expr>(&parsed->form.v)) {
      // Operands are resolved only behind a first token that names a function, since the
      // parameters to look at depend on that call.
      if (resolve_function(c, e->tokens[0])) {
        for (const LineToken& t : call_parameter_tokens(c, parsed->text, e->tokens)) resolve_operand(c, t);
      }
    }
  }
  return c.diagnostics;
}

// `want` has to match in message, code, line and error flag. `code` repeats the code as a label
// for the failure text, and the tests check that the two agree.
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
    // An empty `UnitLists` still counts as given, which is why `ref r` is reported as added to it.
    const auto got = front_end(c.source, c.lenient ? std::optional(UnitLists{}) : std::nullopt);
    // Searches the result instead of comparing it whole, so a script may raise other diagnostics
    // beside the wanted one.
    EXPECT_NE(std::ranges::find(got, c.want), got.end()) << c.code << ": " << c.source;
    EXPECT_EQ(c.want.code, c.code);
  }
}

// Every code the generators raise, each from a small script compiled whole.
TEST(DiagnosticCodes, RaisedByTheGenerators) {
  static const testing::GenFixture f;
  const Case cases[] = {
      {"syntax", "short a\nlet a := (a", false, {"missing )", "syntax", 2, true}},
      {"unknown_block", "begin _Sometime", false, {"Sometime", "unknown_block", 1, true}},
      {"while_without_loop", "short a\nbegin GameMode\nwhile a\nend", false, {"", "while_without_loop", 4, true}},
      {"loop_without_while", "loop", false, {"", "loop_without_while", 1, true}},
      {"end_without_begin", "end", false, {"", "end_without_begin", 1, true}},
      {"outside_a_loop", "continue", false, {"continue", "outside_a_loop", 1, true}},
      {"outside_a_loop", "continue", true, {"continue", "outside_a_loop", 1, false}},
      {"unmatched_marker", "short a\nelseif a", false, {"ElseIf", "unmatched_marker", 2, false}},
      {"bad_set_target", "set 1 to 2", false, {"1", "bad_set_target", 1, true}},
      {"rest_of_line_dropped", "short a\nbegin _GameMode\nGetPos X + 1\nend", false,
       {"GetPos X + 1", "rest_of_line_dropped", 3, false}},
      {"surplus_arguments", "short a\nbegin _GameMode\nTakeTwo a a a\nend", true,
       {"1 dropped: a", "surplus_arguments", 3, false}},
      {"unknown_function", "Nothing", false, {"Nothing", "unknown_function", 1, true}},
      {"unknown_function", "Nothing", true, {"Nothing", "unknown_function", 1, false}},
      {"not_a_call", "short a\nbegin _GameMode\na\nend", false, {"a", "not_a_call", 3, true}},
      {"let_without_assignment", "let 1", false, {"", "let_without_assignment", 1, true}},
      {"bad_foreach_variable", "array_var a\nforeach 1 <- a", false, {"", "bad_foreach_variable", 2, true}},
      {"lambda_without_end", "let x := (begin function {a}", false, {"", "lambda_without_end", 1, true}},
      {"line_too_long", "short " + std::string(510, 'x'), false, {"over 512 characters", "line_too_long", 1, false}},
      {"stray_punctuation", "short a\nset a to a : 1", false, {":", "stray_punctuation", 2, false}},
      {"unresolved_name", "short a\nset a to b", false, {"b", "unresolved_name", 2, true}},
      {"unknown_enum_name", "IsCrime Robbery", false, {"crime_type: Robbery", "unknown_enum_name", 1, true}},
      {"unknown_enum_name", "IsCrime Robbery", true, {"crime_type: Robbery", "unknown_enum_name", 1, false}},
      {"bad_axis", "GetPos W", false, {"W", "bad_axis", 1, true}},
      {"mismatched_quotes", "eval \"a", false, {"eval \"a", "mismatched_quotes", 1, true}},
      {"bad_assignment_target", "let 1 := 2", false, {":=", "bad_assignment_target", 1, true}},
      {"assignment_to_a_value", "short a\nlet (a + 1) += 2", false, {"+=", "assignment_to_a_value", 2, false}},
      {"fraction_for_int_parameter", "eval PluginCount 0.5", false,
       {"PluginCount: 0.5", "fraction_for_int_parameter", 1, true}},
      {"untyped_result_for_form", "eval TakeForm GetPackageLocation", false,
       {"GetPackageLocation as TakeForm's argument", "untyped_result_for_form", 1, true}},
      {"rest_of_parentheses_dropped", "short a\nlet a := (a a)", false,
       {"a", "rest_of_parentheses_dropped", 2, false}},
      {"unquoted_argument", "eval TakeForm Nowhere", false, {"Nowhere", "unquoted_argument", 1, false}},
  };
  for (const auto& c : cases) {
    // Unlike `front_end`, the fixture takes the lenient flag directly.
    const auto got = f.compile(c.source, c.lenient).diagnostics;
    EXPECT_NE(std::ranges::find(got, c.want), got.end()) << c.code << ": " << c.source;
    EXPECT_EQ(c.want.code, c.code);
  }
}

TEST(DiagnosticCodes, WithoutUnitListsNothingIsReportedAsAdded) {
  // The first two lines are of the kind that raise `variable_added` and `reference_added` in the
  // lenient cases above. Without lists there is nothing to add to, so the same declaration and
  // form reference pass in silence.
  const auto got = front_end("ref r\nAddItem Door 1\nset x to 1", std::nullopt);
  EXPECT_TRUE(got.empty());
  // The lenient cut needs the lenient flag; console text keeps every token.
  EXPECT_TRUE(front_end("Disable : now", std::nullopt).empty());
}

}  // namespace
}  // namespace ziz::script
