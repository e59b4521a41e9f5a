/*
 * Ties each kind of compile finding to a fixed text, a severity and a note on what its message
 * holds. The enum value is the index into one constexpr table, and the lookups all go through
 * `diagnostic_info`, which reads that row. A raised finding is stored as a `Diagnostic`, which
 * carries the code's text and a settled error flag, so its reader needs neither the enum nor the
 * lenient setting.
 */
#pragma once
// Compile findings. A compile never fails as a call: every problem becomes a
// `Diagnostic`, and a compile holding one error has failed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::script {

// The order is part of the contract, since a value is a row number in `DIAGNOSTIC_CODES`. Insert a
// new code at the same place in both and raise the array size. An enumerator added at the end
// needs its row too: the order check walks the rows, not the enumerators.
enum class DiagnosticCode : std::uint8_t {
  Syntax,
  UnknownBlock,
  WhileWithoutLoop,
  LoopWithoutWhile,
  EndWithoutBegin,
  OutsideALoop,
  UnmatchedMarker,
  BadSetTarget,
  RestOfLineDropped,
  SurplusArguments,
  UnknownFunction,
  NotACall,
  LetWithoutAssignment,
  BadForeachVariable,
  LambdaWithoutEnd,
  LineTooLong,
  StrayPunctuation,
  UnresolvedName,
  UnresolvedRemoteVariable,
  RemoteVariableOnLocalRef,
  VariableNamedLikeAFunction,
  VariableTypeDiffers,
  VariableAdded,
  ReferenceAdded,
  UnknownEnumName,
  BadAxis,
  MismatchedQuotes,
  BadAssignmentTarget,
  AssignmentToAValue,
  FractionForIntParameter,
  UntypedResultForForm,
  RestOfParenthesesDropped,
  UnquotedArgument,
  NvsescriptInitializerDropped,
};

enum class Severity : std::uint8_t {
  Error,
  Warning,
  ErrorUnlessLenient,  // a warning in lenient compiles
  ErrorOrWarning,      // the raising generator decides
};

// In `message`, `{}` stands for a part filled in when the finding is raised: `{} dropped: {}`
// becomes `1 dropped: a` when one surplus argument `a` is cut. An empty note belongs to a code
// whose message is empty.
struct DiagnosticInfo {
  DiagnosticCode code;
  std::string_view text;  // the fixed snake_case code
  Severity severity;
  std::string_view message;  // what the message holds
};

// Being `inline`, this is one object for the whole program, so references to its rows agree
// between source files and stay valid throughout.
inline constexpr std::array<DiagnosticInfo, 34> DIAGNOSTIC_CODES{{
    {DiagnosticCode::Syntax, "syntax", Severity::Error, "the parser's or generator's text"},
    {DiagnosticCode::UnknownBlock, "unknown_block", Severity::Error, "the block name"},
    {DiagnosticCode::WhileWithoutLoop, "while_without_loop", Severity::Error, ""},
    {DiagnosticCode::LoopWithoutWhile, "loop_without_while", Severity::Error, ""},
    {DiagnosticCode::EndWithoutBegin, "end_without_begin", Severity::Error, ""},
    {DiagnosticCode::OutsideALoop, "outside_a_loop", Severity::ErrorUnlessLenient, "break or continue"},
    {DiagnosticCode::UnmatchedMarker, "unmatched_marker", Severity::Warning, "Else, ElseIf or EndIf"},
    {DiagnosticCode::BadSetTarget, "bad_set_target", Severity::Error, "the target text"},
    {DiagnosticCode::RestOfLineDropped, "rest_of_line_dropped", Severity::Warning, "the line's text"},
    {DiagnosticCode::SurplusArguments, "surplus_arguments", Severity::Warning, "{} dropped: {}"},
    {DiagnosticCode::UnknownFunction, "unknown_function", Severity::ErrorOrWarning, "the name"},
    {DiagnosticCode::NotACall, "not_a_call", Severity::Error, "the line's text"},
    {DiagnosticCode::LetWithoutAssignment, "let_without_assignment", Severity::Error, ""},
    {DiagnosticCode::BadForeachVariable, "bad_foreach_variable", Severity::Error, ""},
    {DiagnosticCode::LambdaWithoutEnd, "lambda_without_end", Severity::Error, ""},
    {DiagnosticCode::LineTooLong, "line_too_long", Severity::Warning, "over {} characters"},
    {DiagnosticCode::StrayPunctuation, "stray_punctuation", Severity::Warning, "the punctuation"},
    {DiagnosticCode::UnresolvedName, "unresolved_name", Severity::Error, "the name"},
    {DiagnosticCode::UnresolvedRemoteVariable, "unresolved_remote_variable", Severity::Error, "{}.{}"},
    {DiagnosticCode::RemoteVariableOnLocalRef, "remote_variable_on_local_ref", Severity::Error, "{}.{}"},
    {DiagnosticCode::VariableNamedLikeAFunction, "variable_named_like_a_function", Severity::ErrorUnlessLenient,
     "the name"},
    {DiagnosticCode::VariableTypeDiffers, "variable_type_differs", Severity::Warning,
     "{}: declared {}, the unit's variable list says {}"},
    {DiagnosticCode::VariableAdded, "variable_added", Severity::Warning, "the name"},
    {DiagnosticCode::ReferenceAdded, "reference_added", Severity::Warning, "{} as {}"},
    {DiagnosticCode::UnknownEnumName, "unknown_enum_name", Severity::ErrorUnlessLenient, "{}: {}"},
    {DiagnosticCode::BadAxis, "bad_axis", Severity::Error, "the argument text"},
    {DiagnosticCode::MismatchedQuotes, "mismatched_quotes", Severity::Error, "the line's text"},
    {DiagnosticCode::BadAssignmentTarget, "bad_assignment_target", Severity::Error, "the operator"},
    {DiagnosticCode::AssignmentToAValue, "assignment_to_a_value", Severity::Warning, "the operator"},
    {DiagnosticCode::FractionForIntParameter, "fraction_for_int_parameter", Severity::Error, "{}: {}"},
    {DiagnosticCode::UntypedResultForForm, "untyped_result_for_form", Severity::Error, "{} as {}'s argument"},
    {DiagnosticCode::RestOfParenthesesDropped, "rest_of_parentheses_dropped", Severity::Warning, "the dropped text"},
    {DiagnosticCode::UnquotedArgument, "unquoted_argument", Severity::Warning, "the argument"},
    {DiagnosticCode::NvsescriptInitializerDropped, "nvsescript_initializer_dropped", Severity::Warning,
     "the variable's name"},
}};

// `code` must be a declared enumerator, because the index is not checked. `OutsideALoop` has the
// value 5 and so finds row 5.
constexpr const DiagnosticInfo& diagnostic_info(DiagnosticCode code) {
  return DIAGNOSTIC_CODES[static_cast<std::size_t>(code)];
}
constexpr std::string_view code_text(DiagnosticCode code) { return diagnostic_info(code).text; }

// Whether a diagnostic of this code is an error; for `ErrorOrWarning` the
// error form.
constexpr bool is_error_severity(DiagnosticCode code, bool lenient) {
  // There is no `default`, so a compiler can warn when a new severity is not handled here.
  switch (diagnostic_info(code).severity) {
    case Severity::Error:
    // `UnknownFunction` is the one code with this severity. Code that raises it as a warning has
    // to set the flag itself, as this answer is true in lenient compiles too.
    case Severity::ErrorOrWarning: return true;
    case Severity::ErrorUnlessLenient: return !lenient;
    case Severity::Warning: return false;
  }
  // Reached only for a value outside the enumerators, which then counts as an error.
  return true;
}

struct Diagnostic {
  std::string message;
  // A view and not a copy, so it must point at text that outlives the diagnostic, as the table's
  // literals do.
  std::string_view code;  // one of DIAGNOSTIC_CODES' texts
  // Counted from 1 in the compiled text, with 0 for no line. For brace syntax `compile_script`
  // replaces it with the source line.
  std::uint64_t line = 0;
  // Stored because the code alone does not settle it: `unknown_function` is raised both as an
  // error and as a warning.
  bool error = false;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

}  // namespace ziz::script
