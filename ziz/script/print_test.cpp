/*
 * Checks the exact text the script printer gives for numbers, references, variables, calls, token
 * lists, expressions and statements. The tests share one small print context, built from VARS and
 * REFS, through which a named variable, an unnamed one, a form and an unmapped slot can each be
 * reached by number. The tables of cases pass a label to the assertion, so a failure says which
 * case broke. The last test also checks cost: printing the head of a compound statement must not
 * depend on the length of its body.
 */
#include "ziz/script/print.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/script_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace testing::ir;
namespace sop = testing::script_op;

// Index 1 is declared twice and the tests expect the name count for it. Index 2 is left
// undeclared, which is why the third entry of REFS prints as v2.
const std::vector<VarDecl> VARS = {{1, "", VarType::Int{}}, {1, "count", VarType::Int{}}, {3, "ratio", VarType::FloatOrRef{}}};
// Entries are numbered from 1: 1 is the form 0x14, 2 the local ratio, 4 the unmapped value and 5
// the form 0x0001F00D, while 0 and 6 fall outside the list. Moving an entry changes the expected
// text in several tests.
const std::vector<RefSlot> REFS = {RefSlot::Form{0x14}, RefSlot::Local{3}, RefSlot::Local{2}, RefSlot::Unmapped{0xAB000001},
                                   RefSlot::Form{0x0001F00D}};

// With remote false the name lookup stays unset, so a variable of another form can be printed only
// by its letter and index.
PrintContext context(bool remote = true) {
  PrintContext ctx;
  ctx.vars = VARS;
  ctx.refs = REFS;
  ctx.library = &testing::script_fixture();
  if (remote) {
    ctx.remote_names = [](std::uint32_t form, std::uint16_t var) -> std::optional<std::string> {
      // One pair alone has a name; asking for another variable of the same form, such as 3, leads
      // to the fallback f3.
      if (form == 0x0001F00D && var == 2) return "counter";
      return std::nullopt;
    };
  }
  return ctx;
}

TEST(PrintScript, Numbers) {
  struct Case {
    double value;
    const char* text;
  };
  // No value is written with an exponent, however small or large, and a negative zero loses its
  // sign. Near 1e15 neighbouring doubles lie 0.125 apart, so the added half is held exactly and
  // has to appear in the text.
  const std::vector<Case> cases = {
      {2.5, "2.5"},
      {3.0, "3"},
      {-0.0, "0"},
      {-42, "-42"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {-123.456, "-123.456"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1000000000000000"},
      {1.5e16, "15000000000000000"},
      {1e15 + 0.5, "1000000000000000.5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  // Texts are compared, not values, so the NaN case can pass although NaN is unequal to itself.
  for (const Case& c : cases) EXPECT_EQ(print_number(c.value), c.text) << c.text;
}

TEST(PrintScript, ReferencesAndVariables) {
  const PrintContext ctx = context();
  struct RefCase {
    std::uint16_t n;
    const char* text;
  };
  // Both ends of the list are tried: 0 lies before the first entry and 6 is one past the fifth.
  // Each prints as #r with its number instead of failing.
  for (const RefCase& c : std::vector<RefCase>{{1, "0x00000014"},
                                               {2, "ratio"},  // a local reference variable with a name
                                               {3, "v2"},     // and one without
                                               {4, "?0xAB000001"},
                                               {0, "#r0"},
                                               {6, "#r6"}}) {
    EXPECT_EQ(print_ref_entry(ctx, c.n), c.text) << c.n;
  }

  struct VarCase {
    const char* name;
    VarRef var;
    const char* text;
  };
  // The third argument of local is the number of the reference the variable is read on: 5 leads to
  // 0x0001F00D, where index 2 has a remote name and index 3 has none. An undeclared local falls
  // back to its letter and index, s7 or f7.
  const std::vector<VarCase> vars = {
      {"first_named_declaration", local(1), "count"},
      {"unnamed_short", local(7), "s7"},
      {"unnamed_float", local(7, VarLetter::Float), "f7"},
      {"global", global(1), "0x00000014"},
      {"global_past_the_list", global(9), "#r9"},
      {"remote_named", local(2, VarLetter::Short, 5), "0x0001F00D.counter"},
      {"remote_unknown", local(3, VarLetter::Float, 5), "0x0001F00D.f3"},
      // Names are asked for forms only.
      {"remote_on_local_entry", local(2, VarLetter::Short, 2), "ratio.s2"},
      {"remote_on_missing_entry", local(2, VarLetter::Short, 0), "#r0.s2"},
      {"global_ignores_on", VarRef{4, VarSlot::Global{1}}, "0x00000014"},
  };
  for (const VarCase& c : vars) EXPECT_EQ(print_var_ref(ctx, c.var), c.text) << c.name;
  // The same variable as in remote_named, but without a lookup, must print as s2 on its form.
  EXPECT_EQ(print_var_ref(context(false), local(2, VarLetter::Short, 5)), "0x0001F00D.s2");
}

TEST(PrintScript, CallArguments) {
  const PrintContext ctx = context();
  struct Case {
    const char* name;
    Stmt stmt;
    const char* text;
  };
  // Arguments follow the command name after single spaces, without brackets or commas. An
  // enumeration code becomes a name only at a position that takes the enumeration: 23 prints as
  // Karma in the first place of ModActorValue, while 16 in the second stays #16.
  const std::vector<Case> cases = {
      {"int32_zero_leaves_no_word", call_stmt(sop::SET_TIMER, {Arg::Int32{0}}), "SetTimer"},
      {"string_with_space", call_stmt(sop::MESSAGE_BOX, {Arg::String{"two words"}}), "MessageBox \"two words\""},
      {"string_plain", call_stmt(sop::MESSAGE_BOX, {Arg::String{"Plain_1"}}), "MessageBox Plain_1"},
      {"string_empty", call_stmt(sop::MESSAGE_BOX, {Arg::String{""}}), "MessageBox \"\""},
      {"string_quote_unescaped", call_stmt(sop::MESSAGE_BOX, {Arg::String{"a\"b"}}), "MessageBox \"a\"b\""},
      {"enum_member", call_stmt(sop::MOD_ACTOR_VALUE, {Arg::Enum{23}, Arg::Float{-1.5}}), "ModActorValue Karma -1.5"},
      {"enum_unknown_code", call_stmt(sop::GET_ACTOR_VALUE, {Arg::Enum{99}}), "GetActorValue #99"},
      // Position 1 of ModActorValue takes no enumeration.
      {"enum_at_plain_position", call_stmt(sop::MOD_ACTOR_VALUE, {Arg::Enum{23}, Arg::Enum{16}}),
       "ModActorValue Karma #16"},
      {"enum_unknown_opcode", call_stmt(0x1234, {Arg::Enum{16}}), "#0x1234 #16"},
      {"format_vars_without_opcode", call_stmt(sop::MESSAGE_BOX, {Arg::String{"x"}, Arg::FormatVars{{Arg::Enum{16}, Arg::Int{2}}}}),
       "MessageBox x #16 2"},
      {"axis_lower_case", call_stmt(sop::GET_POS, {Arg::Axis{U'X'}}), "GetPos x"},
      {"raw", call_stmt(sop::GET_POS, {Arg::Raw{{0xAB, 0x01}}}), "GetPos ?ab01"},
      {"raw_empty", call_stmt(sop::GET_POS, {Arg::Raw{}}), "GetPos ?"},
      {"on_reference", call_stmt(sop::DISABLE, {}, 4), "?0xAB000001.Disable"},
  };
  for (const Case& c : cases) EXPECT_EQ(print_stmts(ctx, c.stmt), c.text) << c.name;
}

TEST(PrintScript, TokenLists) {
  const PrintContext ctx = context();
  // Calls in a token list carry round brackets, even with no arguments, unlike the statement form.
  // The second call is made on reference 1, hence the form in front of its name.
  const std::vector<Token> tokens = {
      Token::Call{call(0x1234, {Arg::Int{1}, Arg::Ref{1}})},
      Token::Call{call(sop::GET_VERSION, {}, 1, false)},
      Token::Num{1e15, "1e15"},  // the stored text is not used
      op(Op::Ne), op(Op::Neg), Token::X{XExpr::Enum{3}}, Token::Raw{{0x20, 0x2d}}};
  EXPECT_EQ(print_tokens(ctx, tokens),
            "#0x1234(1 0x00000014) 0x00000014.GetNVSEVersion() 1000000000000000 != ~ eval #3 ?202d");
  EXPECT_EQ(print_tokens(ctx, {}), "");
}

TEST(PrintScript, Expressions) {
  const PrintContext ctx = context();
  auto x = [](XExpr e) { return e; };
  struct Case {
    const char* name;
    XExpr expr;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"string_escapes", XExpr::Str{"q\"b\\t\t\n\r" + std::string(1, '\0') + "\x01\x7f\u00e9"},
       R"("q\"b\\t\t\n\r\0\u{1}\u{7f}é")"},
      {"var_form_not_shown", XExpr::Var{local(1), true}, "count"},
      {"ref", XExpr::Ref{1}, "0x00000014"},
      {"axis", XExpr::Axis{U'Z'}, "z"},
      {"call_known_lower_case", XExpr::Call{XCall{std::nullopt, FuncId::Opcode{sop::GET_POS}, {XExpr::Axis{U'X'}}}},
       "getpos(x)"},
      {"call_unknown_opcode", XExpr::Call{XCall{std::nullopt, FuncId::Opcode{0x1234}, {xnum(1, "1"), xnum(2, "2")}}},
       "#0x1234(1 2)"},
      {"call_by_name_on", XExpr::Call{XCall{XExpr::Ref{5}, FuncId::Name{"Ar_Size"}, {}}}, "0x0001F00D.ar_size()"},
      {"unary", XExpr::Unary{XUnary::Stringize, xvar(local(3))}, "($ratio)"},
      {"binary", XExpr::Binary{XOp::Shl, xnum(1, "1"), xnum(2, "2")}, "(1 << 2)"},
      {"subscript", XExpr::Binary{XOp::Subscript, xvar(local(3)), XExpr::Str{"k"}}, R"(ratio["k"])"},
      {"member", XExpr::Member{xvar(local(3)), "key"}, "ratio->key"},
      {"assign", XExpr::Assign{XAssign::BitOr, xvar(local(1)), xnum(4, "4")}, "(count |= 4)"},
      {"lambda_value", XExpr::Lambda{{local(1), local(3)}, {}, x(xnum(1, "1")), 0}, "({count ratio} => 1)"},
      {"lambda_body",
       XExpr::Lambda{{local(1)}, {Stmt::If{{Arm{{num("1")}, {Stmt::Return{}}}}, std::nullopt}, Stmt::Break{}}, std::nullopt, 2},
       "(begin function {count} if 1; return; endif; break end)"},
  };
  for (const Case& c : cases) EXPECT_EQ(print_xexpr(ctx, c.expr), c.text) << c.name;
}

TEST(PrintScript, FirstLineOfAStatement) {
  const PrintContext ctx = context();
  struct Case {
    const char* name;
    Stmt stmt;
    const char* text;
  };
  // Only the head is expected back: the bodies given to if and while leave no trace. An empty
  // condition or value leaves no trailing space, as in elseif and set ratio to.
  const std::vector<Case> cases = {
      {"if", Stmt::If{{Arm{{var(local(1)), num("2"), op(Op::Ge)}, {Stmt::Return{}}}}, std::vector<Stmt>{}},
       "if count 2 >="},
      {"if_empty_condition", Stmt::If{{Arm{{}, {}}}, std::nullopt}, "if"},
      {"while", Stmt::While{xnum(1, "1"), {Stmt::Break{}}}, "while 1"},
      {"unmatched_elseif_empty", Stmt::Unmatched{Marker::ElseIf, 3, std::vector<Token>{}}, "elseif"},
      {"unmatched_endif", Stmt::Unmatched{Marker::EndIf, std::nullopt, std::nullopt}, "endif"},
      {"raw_empty", Stmt::Raw{0x0012, {}}, "?0x0012"},
      {"raw", Stmt::Raw{0x00F1, {0x7B, 0x31}}, "?0x00f1 7b31"},
      {"set", set(local(3, VarLetter::Float), {}), "set ratio to"},
  };
  for (const Case& c : cases) EXPECT_EQ(print_stmts(ctx, c.stmt), c.text) << c.name;

  std::vector<std::string> lines;
  // Here the whole statement is written. The second arm prints elseif although it has no
  // condition, and endif closes the statement once, after the else body.
  print_stmt_lines(ctx, Stmt::If{{Arm{{num("1")}, {}}, Arm{{}, {}}}, std::vector<Stmt>{Stmt::Return{}}}, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"if 1", "elseif", "else", "return", "endif"}));
}

// A statement is traced by its first line whenever it warns, also at each
// pass of a loop: the first line of a loop or an if over a long body is
// its head alone, and printing it does not walk the body.
TEST(PrintScript, TheFirstLineOfALongCompoundStatementIsItsHead) {
  const PrintContext ctx = context();
  // Walking the bodies would cost 120000 statements a pass: 20000 each for while, foreach and
  // else_alone, and 60000 for the three bodies of if.
  const std::vector<Stmt> body(20000, set(local(3, VarLetter::Float), {num("1")}));
  struct Case {
    const char* name;
    Stmt stmt;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"while", Stmt::While{xnum(1, "1"), body}, "while 1"},
      {"foreach", Stmt::ForEach{XForEach{xvar(local(1)), xvar(local(3, VarLetter::Float))}, body},
       "foreach count <- ratio"},
      {"if", Stmt::If{{Arm{{var(local(1))}, body}, Arm{{}, body}}, body}, "if count"},
      {"else_alone", Stmt::If{{}, body}, "else"},
      {"nothing", Stmt::If{{}, std::nullopt}, "endif"},
  };
  // Processor time is measured, so waiting for other programs does not count against the limit. A
  // hundred passes print 500 short lines; walking the bodies would add 12 million statements.
  const auto start = ziz::testing::process_cpu_time();
  for (int pass = 0; pass < 100; ++pass)
    for (const Case& c : cases) EXPECT_EQ(print_stmts(ctx, c.stmt), c.text) << c.name;
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
}

}  // namespace
}  // namespace ziz::script
