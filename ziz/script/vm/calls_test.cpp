/*
 * Runs calls through the interpreter against a fake host and checks what the host received, what
 * came back and which error stopped a call. The first group shares a fixture whose one known
 * function has four parameters of different kinds; its tests build expressions by hand, evaluate
 * them and read the host's recorded calls. Some of them use the output-variable and argument
 * helpers directly. The last test compiles and runs a whole script, so that a call in an
 * expression and one in a classic statement can be compared.
 */
#include "ziz/script/vm/calls.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
using testing::local_var;
namespace x = testing::x;

ScriptValue num(double v) { return ScriptValue::num(v); }

constexpr std::uint16_t GET_AV = 0x1000;  // number, actor value code, axis, text

// The context sees later changes to the host and the library, so a test may alter either before it
// evaluates. Both must stay declared above the context, because members are initialised in
// declaration order.
struct Calls : ::testing::Test {
  FakeHost host;
  ScriptLibrary library;
  VmContext ctx{host, library};

  Calls() {
    FunctionEntry f;
    f.name = "GetThing";
    f.param_encodings = {ParamEnc::Operand{}, ParamEnc::Enum{"actor_value"}, ParamEnc::Axis{}, ParamEnc::String{}};
    library.functions[GET_AV] = f;
    library.script_var_names["actor_value"] = {{16, "Health"}, {23, "Karma"}, {24, "experience"}};
    // The default answer is the number of arguments received, so a test that gets 7 back knows
    // that seven reached the host.
    host.vanilla = [](std::uint16_t, const CallReceiver&, const std::vector<CallArg>& args) -> HostResult<ScriptValue> {
      return ScriptValue::num(static_cast<double>(args.size()));
    };
  }
  VmResult<ScriptValue> eval(const XExpr& e) { return eval_expr(ctx, e); }
  // Needs at least one recorded call. Take it again after another evaluation, since it refers to
  // the call that was last when it was asked for.
  const std::vector<CallArg>& last_args() { return std::get<2>(host.vanilla_calls.back()); }
};

TEST_F(Calls, ArgumentsByParameterKind) {
  host.slots[1] = Value::ref(0x14);
  // Seven arguments for four parameters. The first four are converted by the kind at their
  // position: "kARMA" becomes code 23 through the table, and "y" becomes the axis Y. The last
  // three lie past the list and go by their own form, as a code, an axis and a number.
  auto r = eval(x::call(GET_AV, {x::ref(1), x::str("kARMA"), x::str("y"), x::str("free text"), x::code(3),
                                 x::axis(U'Z'), x::num(2.5)}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, num(7));
  const auto& args = last_args();
  ASSERT_EQ(args.size(), 7u);
  // A reference travels as a number argument with its flag set and its id in the second field; a
  // plain number, as in the last argument, leaves the flag clear and fills the third.
  EXPECT_EQ(args[0], (CallArg{CallArg::Number{true, 0x14, 0}}));
  EXPECT_EQ(args[1], CallArg{CallArg::Code{23}});
  EXPECT_EQ(args[2], CallArg{CallArg::Axis{'Y'}});
  EXPECT_EQ(args[3], CallArg{CallArg::Text{"free text"}});
  EXPECT_EQ(args[4], CallArg{CallArg::Code{3}});
  EXPECT_EQ(args[5], CallArg{CallArg::Axis{'Z'}});
  EXPECT_EQ(args[6], (CallArg{CallArg::Number{false, 0, 2.5}}));
  EXPECT_EQ(std::get<1>(host.vanilla_calls.back()), CallReceiver{});
}

// An axis literal of an extended expression keeps its whole character.
TEST_F(Calls, AnAxisLiteralReachesTheHostWhole) {
  // The second character is 0x158, whose low byte 0x58 is X. Cut to eight bits, it would reach the
  // host as a valid but different axis.
  for (const char32_t c : {U'X', U'\u0158', U'\u0179'}) {
    ASSERT_TRUE(eval(x::call(GET_AV, {x::num(0), x::num(0), x::axis(c)})));
    EXPECT_EQ(last_args().at(2), CallArg{CallArg::Axis{c}}) << static_cast<std::uint32_t>(c);
  }
}

TEST_F(Calls, TextArgumentFailures) {
  struct Case {
    std::vector<XExpr> args;
    VmError error;
  };
  // Each case puts its text at a different position behind arguments that convert. Text is refused
  // for a numeric parameter even when it reads as a number, like "5", and so is text past the end
  // of the parameter list.
  Case cases[] = {
      {{x::str("5")}, VmError::message(STRING_FOR_NUMBER)},
      {{x::num(0), x::str("Luck")}, VmError::message("no actor_value named Luck")},
      {{x::num(0), x::num(0), x::str("xy")}, VmError::message("no axis named xy")},
      {{x::num(0), x::num(0), x::num(0), x::num(0), x::str("past the list")}, VmError::message(STRING_FOR_NUMBER)},
  };
  for (auto& c : cases) EXPECT_EQ(eval(x::call(GET_AV, c.args)).error(), c.error);
  // A table that does not exist gives the same form of message as a name missing from a table.
  library.functions[GET_AV].param_encodings[1] = ParamEnc::Enum{"no_such_table"};
  EXPECT_EQ(eval(x::call(GET_AV, {x::num(0), x::str("Health")})).error(),
            VmError::message("no no_such_table named Health"));
  // Conversion fails before the host is called, so a bad argument leaves no partial effect in the
  // game.
  EXPECT_TRUE(host.vanilla_calls.empty());
}

TEST_F(Calls, Receivers) {
  // A text receiver is an error, not a call without a receiver, and the host is never reached.
  EXPECT_EQ(eval(x::call(GET_AV, {x::axis(U'X')}, x::str("abc"))).error(), VmError::message(STRING_FOR_NUMBER));
  EXPECT_TRUE(host.vanilla_calls.empty());
  ASSERT_TRUE(eval(x::call(GET_AV, {}, x::num(20))));
  EXPECT_EQ(std::get<1>(host.vanilla_calls.back()), CallReceiver{CallReceiver::Num{20}});
  host.slots[2] = Value::ref(0x99);
  ASSERT_TRUE(eval(x::call(GET_AV, {}, x::ref(2))));
  EXPECT_EQ(std::get<1>(host.vanilla_calls.back()), CallReceiver{CallReceiver::Ref{0x99}});
}

TEST_F(Calls, ResultsAndHostFailures) {
  host.vanilla = [](std::uint16_t, const CallReceiver&, const std::vector<CallArg>&) -> HostResult<ScriptValue> {
    return ScriptValue::ref(7);
  };
  EXPECT_EQ(eval(x::call(GET_AV)), ScriptValue::ref(7));
  // The host's failure text is kept word for word and only wrapped as a host error.
  host.vanilla = [](std::uint16_t, const CallReceiver&, const std::vector<CallArg>&) -> HostResult<ScriptValue> {
    return std::unexpected("no calling reference");
  };
  EXPECT_EQ(eval(x::call(GET_AV)).error(), VmError::host("no calling reference"));
}

TEST_F(Calls, UnknownOpcodes) {
  auto r = eval(x::call(0x2222, {x::axis(U'X')}));  // arguments are not evaluated
  EXPECT_EQ(r, num(0));
  EXPECT_EQ(ctx.warnings, 1u);
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], VmError::opcode_not_in_table(0x2222));
  // In strict mode the same call is an error instead of a warning and 0, so the warning count
  // stays at 1.
  ctx.strict = true;
  EXPECT_EQ(eval(x::call(0x2222)).error().display(), "opcode 0x2222 is not in the function table");
  EXPECT_EQ(ctx.warnings, 1u);
}

TEST_F(Calls, StepBudget) {
  ctx.step_limit = 3;
  ctx.steps = 3;
  // Three steps are already used, so this call would be the fourth against a limit of 3. The
  // unknown opcode gives no warning because the budget is checked first.
  EXPECT_EQ(eval(x::call(0x2222)).error(), VmError::step_budget(3));  // before the lookup
  EXPECT_TRUE(host.warnings.empty());

  host.shared = 1;  // with a shared counter only it is compared
  // Already far over the limit, yet ignored: the shared counter goes from 1 to 2 to 3, and the
  // third call is refused. The context's own count still advances for all three, the refused one
  // included, giving 103.
  ctx.steps = 100;
  EXPECT_TRUE(eval(x::call(GET_AV)));
  EXPECT_TRUE(eval(x::call(GET_AV)));
  EXPECT_EQ(*host.shared, 3u);
  EXPECT_EQ(eval(x::call(GET_AV)).error(), VmError::step_budget(3));
  EXPECT_EQ(ctx.steps, 103u);
}

TEST_F(Calls, OutputVariables) {
  ArrayStore& s = *host.store;
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    // The arguments at the output positions 2 and 3 are not passed to the command, which sees only
    // the other two.
    EXPECT_EQ(args, (std::vector<ScriptValue>{num(1), num(4)}));
    // A list numbers its elements by place, whatever keys are given here. Element 0 (10) is the
    // call's result, element 1 (11) goes to the variable at position 2 and element 2 (12) to the
    // one at position 3.
    return CommandResult{ScriptValue::array(new_array(s, ArrayKind::List, {{0.0, num(10)}, {0.0, num(11)}, {0.0, num(12)}}))};
  };
  const std::size_t outputs[] = {2, 3};
  XExpr call = x::call("GetTwo", {x::num(1), x::num(4), x::var(5), x::var(6)});
  auto r = call_command_with_outputs(ctx, "gettwo", std::get<XExpr::Call>(call.v).call, outputs);
  EXPECT_EQ(r, num(10));
  EXPECT_EQ(host.var(local_var(5)), Value::num(11));
  EXPECT_EQ(host.var(local_var(6)), Value::num(12));

  // A number at an output position cannot receive a result. That output is dropped without an
  // error, and the other is still stored.
  XExpr not_var = x::call("GetTwo", {x::num(1), x::num(4), x::var(7), x::num(0)});
  EXPECT_EQ(call_command_with_outputs(ctx, "gettwo", std::get<XExpr::Call>(not_var.v).call, outputs), num(10));
  EXPECT_EQ(host.var(local_var(7)), Value::num(11));

  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) -> CommandResult {
    return CommandResult{CommandResult::NotMine{}};
  };
  EXPECT_EQ(call_command_with_outputs(ctx, "gettwo", std::get<XExpr::Call>(call.v).call, outputs).error(),
            VmError::not_built("the extender function gettwo"));
  // A script's call names the command as it was written.
  EXPECT_EQ(eval(x::call("GetPosEx", {x::var(5), x::var(6), x::var(7)})).error(),
            VmError::not_built("the extender function GetPosEx"));
  // A result that is not an array is returned as the call's value unchanged.
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) -> CommandResult {
    return CommandResult{ScriptValue::str("plain")};
  };
  EXPECT_EQ(call_command_with_outputs(ctx, "gettwo", std::get<XExpr::Call>(call.v).call, outputs),
            ScriptValue::str("plain"));
}

TEST_F(Calls, CodeNamesMatchWithoutCaseFirstInByteOrder) {
  // Code 6 is neither the lowest code nor the first one written, so only the byte order of the
  // names can select it.
  library.script_var_names["actor_value"] = {{5, "karma"}, {6, "KARMA"}, {7, "Karma"}};
  ASSERT_TRUE(eval(x::call(GET_AV, {x::num(0), x::str("kArMa")})));
  EXPECT_EQ(last_args()[1], CallArg{CallArg::Code{6}});  // "KARMA" < "Karma" < "karma"
}

TEST_F(Calls, Arguments) {
  XExpr c = x::call("StrLen", {x::num(4)});
  const XCall& call = std::get<XExpr::Call>(c.v).call;
  EXPECT_EQ(required_arg_numbered(ctx, "strlen", call, 0), num(4));
  // Positions count from 0 but the message counts from 1, so position 1 is reported as argument 2.
  EXPECT_EQ(required_arg_numbered(ctx, "strlen", call, 1).error(), VmError::malformed("strlen without argument 2"));
  EXPECT_EQ(required_arg(ctx, "StrLen", call, 1).error(), VmError::malformed("StrLen without its argument"));
  // A missing argument is not an error here: the outer result succeeds and holds an empty
  // optional.
  EXPECT_EQ(arg_value(ctx, call, 1).value(), std::nullopt);
  EXPECT_EQ(arg_value(ctx, call, 0).value(), std::optional<ScriptValue>(num(4)));
}

}  // namespace
}  // namespace ziz::script

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// A game function of eleven parameters, the tenth a text: every argument
// reaches the game, each by its parameter's kind, from an extender
// expression and from a classic statement alike.
TEST(CallsFromScripts, TakeEveryArgumentTheBytecodeHolds) {
  constexpr std::uint16_t SUM_THINGS = 0x1200;
  ScriptLibrary library = testing::vm_test_library();
  FunctionEntry f;
  f.opcode = SUM_THINGS;
  f.name = "SumThings";
  for (int i = 0; i < 11; ++i) {
    // The two lists are filled in step, so index 9, the tenth parameter, is a text in both.
    f.params.push_back(ParamSpec{fmt::format("Value {}", i + 1), std::nullopt, i == 9 ? "String" : "Float", false});
    f.param_encodings.push_back(i == 9 ? ParamEnc{ParamEnc::String{}} : ParamEnc{ParamEnc::Operand{}});
  }
  library.opcodes_by_name.insert_or_assign("sumthings", SUM_THINGS);
  library.functions.insert_or_assign(SUM_THINGS, f);

  FakeHost host;
  host.vanilla = [](std::uint16_t, const CallReceiver&, const std::vector<CallArg>& args) -> HostResult<ScriptValue> {
    double sum = 0;
    for (const CallArg& a : args)
      if (const auto* n = std::get_if<CallArg::Number>(&a.v)) sum += n->value;
    return ScriptValue::num(sum);
  };
  // The last arguments differ, 11 and 100, so each variable shows which of the two statements set
  // it. Losing the eleventh argument would leave 45.
  auto run = testing::run_script(
      "scn T\nfloat r\nfloat s\nbegin GameMode\nlet r := (SumThings 1, 2, 3, 4, 5, 6, 7, 8, 9, \"ten\", 11)\n"
      "set s to SumThings 1 2 3 4 5 6 7 8 9 \"ten\" 100\nend\n",
      host, library);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(45 + 11));
  EXPECT_EQ(testing::script_var(run, host, "s"), ScriptValue::num(45 + 100));
  ASSERT_EQ(host.vanilla_calls.size(), 2u);
  for (const auto& [opcode, receiver, args] : host.vanilla_calls) {
    EXPECT_EQ(opcode, SUM_THINGS);
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[8], (CallArg{CallArg::Number{false, 0, 9}}));
    EXPECT_EQ(args[9], CallArg{CallArg::Text{"ten"}});
  }
}

}  // namespace
}  // namespace ziz::script
