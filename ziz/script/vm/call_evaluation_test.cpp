// The search of a call by name and the commands it forwards with argument
// handling of their own.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/script/vm/calls.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/exec.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
using testing::local_var;
namespace x = testing::x;

// Short forms for expected values. These build ScriptValue results, while the helpers of the same
// names under x:: build the expressions that go in.
ScriptValue num(double v) { return ScriptValue::num(v); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

using Calls = std::vector<std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>>;

// Each test gets a fresh fixture, so slots, handlers and logs set by one test do not leak into the
// next. The context is built from the host and the library, so both must stay declared above it.
struct CallEvaluation : ::testing::Test {
  FakeHost host;
  ScriptLibrary library = testing::vm_test_library();
  VmContext ctx{host, library};

  CallEvaluation() {
    // Slot 1 holds a live reference and slot 2 a null one. x::ref(1) as a receiver therefore
    // reaches the host as 0x14, while x::ref(2) takes the null-receiver paths.
    host.slots[1] = Value::ref(0x14);
    host.slots[2] = Value::ref(0);
    // The name that %n writes for reference 0x14, used by the renaming test.
    host.names[0x14] = "Courier";
    // The default host answers with the number of arguments it received, so an expected num(3)
    // says that three arguments arrived. The names singled out here fail or are declined instead.
    host.command = [](std::string_view name, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
      if (name == "fails") return CommandResult{CommandResult::Failed{"bad thing"}};
      // This text has to equal the display form of the no-reference error for "noref", because
      // call_by_name_on recognises the case by comparing the two strings.
      if (name == "noref") return CommandResult{CommandResult::Failed{"noref called on no reference"}};
      if (name == "notmine" || name == "isactordetected" || name == "setclass" || name == "markscriptonload")
        return CommandResult{CommandResult::NotMine{}};
      return CommandResult{ScriptValue::num(static_cast<double>(args.size()))};
    };
  }
  VmResult<ScriptValue> eval(const XExpr& e) { return eval_expr(ctx, e); }
  const std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>& last() { return host.command_calls.back(); }
};

TEST_F(CallEvaluation, NamesReachTheHostInLowerCaseWithTheirArguments) {
  // The axis literal arrives as the text "Y", because the last step of the search evaluates
  // arguments with axis letters as text.
  EXPECT_EQ(eval(x::call("SomeCommand", {x::num(4), x::axis(U'Y'), x::str("t")})), num(3));
  EXPECT_EQ(last(), (std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>{
                        "somecommand", CallReceiver{}, {num(4), str("Y"), str("t")}}));
  EXPECT_EQ(eval(x::call("Fails")).error(), VmError::host("bad thing"));
  // The host is asked for "notmine", but the message keeps the spelling of the script.
  EXPECT_EQ(eval(x::call("NotMine")).error(), VmError::not_built("the extender function NotMine"));
}

TEST_F(CallEvaluation, ReceiversThatNameNoReference) {
  // A name listed here may run on a null reference. The fake answers runs_without_reference from
  // this list.
  host.no_reference_commands = {"killall"};
  struct Case {
    std::string name;
    XExpr receiver;
    std::optional<VmError> error;  // else the call goes ahead or gives 0
    // Whether the command reached host.command_calls. The Call row fails on its receiver, so it
    // too leaves that log empty.
    bool called;
    // Whether the call was reported through trace_call_context, which happens exactly in the rows
    // stopped by a null receiver.
    bool traced;
  };
  // A number counts as a null receiver when it gives form id 0, which is the case for 20.5, -1 and
  // 0.5 as well as for 0. The exemption of KillAll covers a true zero alone, so 0 goes ahead and
  // 0.5 is an error. ProjectUITile, IsActorDetected and SetClass give 0 on a null receiver instead
  // of failing.
  const std::vector<Case> cases = {
      {"Cmd", x::ref(1), std::nullopt, true, false},
      {"Cmd", x::num(20), std::nullopt, true, false},
      {"Cmd", x::ref(2), VmError::no_reference("cmd"), false, true},
      {"Cmd", x::num(20.5), VmError::no_reference("cmd"), false, true},
      {"Cmd", x::num(-1), VmError::no_reference("cmd"), false, true},
      {"KillAll", x::ref(2), std::nullopt, true, false},
      {"KillAll", x::num(0), std::nullopt, true, false},
      {"KillAll", x::num(0.5), VmError::no_reference("killall"), false, true},
      {"ProjectUITile", x::ref(2), std::nullopt, false, true},
      {"Call", x::ref(2), VmError::no_reference("call"), false, true},
      {"IsActorDetected", x::ref(2), std::nullopt, false, true},
      {"SetClass", x::num(0), std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both logs are emptied for each row, since the checks below only ask whether they hold
    // anything.
    host.command_calls.clear();
    host.traced_calls.clear();
    // With a function handler that succeeds, the error expected for Call can come from its
    // receiver check alone.
    host.function = [](const ScriptValue&, const CallReceiver&, std::vector<ScriptValue>) -> HostResult<ScriptValue> {
      return ScriptValue::num(1);
    };
    auto r = eval(x::call(c.name, {x::num(1)}, c.receiver));
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), *c.error);
    } else {
      ASSERT_TRUE(r) << r.error().display();
    }
    EXPECT_EQ(!host.command_calls.empty(), c.called);
    EXPECT_EQ(!host.traced_calls.empty(), c.traced);
  }
  // A text receiver fails before any argument is evaluated.
  EXPECT_EQ(eval(x::call("Cmd", {x::call("Fails")}, x::str("abc"))).error(), VmError::message(STRING_FOR_NUMBER));
  // The host's own "called on no reference" is traced and kept as that error.
  host.traced_calls.clear();
  // A call without a receiver is not a null receiver, so it does reach the host. The trace and the
  // error come afterwards, from the text of the host's failure.
  EXPECT_EQ(eval(x::call("NoRef")).error(), VmError::no_reference("noref"));
  EXPECT_EQ(host.traced_calls.size(), 1u);
}

TEST_F(CallEvaluation, FormatTextCommands) {
  // Plain: the arguments before the format, then the text; nothing after the values.
  EXPECT_EQ(eval(x::call("ModLogPrint", {x::str("log"), x::str("%g|%g"), x::num(1), x::num(2), x::call("Fails")})),
            num(2));
  // The trailing Fails call would have ended the run with "bad thing" had it been evaluated. The
  // format takes the values 1 and 2, and the host sees two arguments, hence the result 2 above.
  EXPECT_EQ(last(), (std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>{
                        "modlogprint", CallReceiver{}, {str("log"), str("1|2")}}));
  // Too few values: 0, and nothing is called.
  host.command_calls.clear();
  // The format stands at position 2 and nothing follows it, so %n has no value to take. The
  // arguments 1 and 2 are still evaluated before the shortage is found.
  EXPECT_EQ(eval(x::call("SetObjectiveText", {x::num(1), x::num(2), x::str("%n")})), num(0));
  EXPECT_TRUE(host.command_calls.empty());
  // SetMCMString is handled at the forwarding step, which asks for the same shortage to be an
  // error rather than 0.
  EXPECT_EQ(eval(x::call("SetMCMString", {x::num(1), x::num(2), x::num(3), x::str("%n")})).error(),
            VmError::message("the format string takes 1 values"));
  // Receiving: the receiver, and the arguments after the values.
  EXPECT_EQ(eval(x::call("SetUIStringEx", {x::str("path"), x::str("%g"), x::num(5), x::num(6)}, x::ref(1))), num(3));
  // %g uses up the 5, so the 6 is left over and follows the text as a number of its own. With the
  // path that makes the three arguments counted above.
  EXPECT_EQ(last(), (std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>{
                        "setuistringex", CallReceiver{CallReceiver::Ref{0x14}}, {str("path"), str("5"), num(6)}}));
  // A listed name is a format-text command even under the JIP tag.
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) {
    return CommandResult{CommandResult::NotMine{}};
  };
  // The message names the extender rather than JIP LN because the format-text step ends the search
  // before the tagged step is reached.
  EXPECT_EQ(eval(x::call("SetUIStringEx", {x::str("p"), x::str("t")})).error(),
            VmError::not_built("the extender function SetUIStringEx"));
  // The same declined answer gives 0 here, since MessageExAlt is one of the plain format commands
  // and those turn "not mine" into 0.
  EXPECT_EQ(eval(x::call("MessageExAlt", {x::num(1), x::str("t")})), num(0));
}

TEST_F(CallEvaluation, RenamingCommandsDropTheirEx) {
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) {
    // The 42 must not show up in any result below: a renaming command drops what the host returned
    // and gives 0.
    return CommandResult{ScriptValue::num(42)};
  };
  // %n takes ref(1) and writes "Courier", so the text becomes "Courier's" and the 9 is passed on
  // after it. The receiver stays the number 20 and is not turned into a reference.
  EXPECT_EQ(eval(x::call("SetNameEx", {x::str("%n's"), x::ref(1), x::num(9)}, x::num(20))), num(0));
  EXPECT_EQ(last(), (std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>{
                        "setname", CallReceiver{CallReceiver::Num{20}}, {str("Courier's"), num(9)}}));
  EXPECT_EQ(eval(x::call("SetNthFactionRankNameEx", {x::str("x")})), num(0));
  // The one name of the group that is sent whole, with its "ex" still on.
  EXPECT_EQ(std::get<0>(last()), "setnthfactionranknameex");
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) {
    return CommandResult{CommandResult::Failed{"no such form"}};
  };
  // A host failure is the one outcome that a renaming command does not turn into 0.
  EXPECT_EQ(eval(x::call("SetModelPathEx", {x::str("x")})).error(), VmError::host("no such form"));
}

TEST_F(CallEvaluation, ForwardedCommands) {
  // MarkScriptOnLoad passes the owning reference and nothing else.
  host.owner_ref = 0x1234;
  // The Fails argument proves that the arguments are not evaluated, as its own error would
  // otherwise come first.
  EXPECT_EQ(eval(x::call("MarkScriptOnLoad", {x::call("Fails")})).error(),
            VmError::not_built("the extender function MarkScriptOnLoad"));
  EXPECT_EQ(std::get<2>(last()), std::vector<ScriptValue>{ScriptValue::ref(0x1234)});
  // HUDBarSetValueScriptVar passes a variable's binding position as -1 - p.
  host.bindings = {{0, false, 9}, {0, false, 8}};
  EXPECT_EQ(eval(x::call("HUDBarSetValueScriptVar", {x::str("bar"), x::var(7), x::num(1)})), num(3));
  // The variable's binding position is 2 here, and -1 - 2 gives -3.
  EXPECT_EQ(std::get<2>(last()), (std::vector<ScriptValue>{str("bar"), num(-3), num(1)}));
  // The second argument is inspected, not evaluated. As it is no variable it is passed as 0, and
  // the Fails call inside it does not run.
  EXPECT_EQ(eval(x::call("HUDBarSetValueScriptVar", {x::str("bar"), x::call("Fails")})), num(2));
  EXPECT_EQ(std::get<2>(last()), (std::vector<ScriptValue>{str("bar"), num(0)}));
  // Call hands the callee, the receiver and the values to the host.
  host.function = [](const ScriptValue& callee, const CallReceiver&, std::vector<ScriptValue> args) -> HostResult<ScriptValue> {
    // Reference 7 is the callee that the host refuses. Other callees answer with their argument
    // count.
    if (callee == ScriptValue::ref(7)) return std::unexpected(std::string("no such function"));
    return ScriptValue::num(static_cast<double>(args.size()));
  };
  host.slots[3] = Value::ref(6);
  host.slots[4] = Value::ref(7);
  // The callee is the first argument and is not counted among the values, so three written
  // arguments give 2.
  EXPECT_EQ(eval(x::call("Call", {x::ref(3), x::num(1), x::num(2)}, x::ref(1))), num(2));
  EXPECT_EQ(std::get<1>(host.function_calls.back()), CallReceiver{CallReceiver::Ref{0x14}});
  // Without a receiver the null check does not apply, so the call gets as far as the host's
  // refusal.
  EXPECT_EQ(eval(x::call("call", {x::ref(4)})).error(), VmError::host("no such function"));
  EXPECT_EQ(eval(x::call("Call")).error(), VmError::malformed("Call without its argument"));
  // SetClass passes an axis letter as text; a host failure ends the run.
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    // This host echoes its first argument, so the result shows the form in which that argument
    // arrived.
    if (args.empty()) return CommandResult{CommandResult::Failed{"no class"}};
    return CommandResult{args.front()};
  };
  EXPECT_EQ(eval(x::call("SetClass", {x::axis(U'X')}, x::ref(1))), str("X"));
  EXPECT_EQ(eval(x::call("SetClass", {}, x::ref(1))).error(), VmError::command("no class"));
  // IsActorDetected runs through the same helper as SetClass but reports the failure as a host
  // error, where SetClass gives a command error.
  EXPECT_EQ(eval(x::call("IsActorDetected", {}, x::ref(1))).error(), VmError::host("no class"));
}

TEST_F(CallEvaluation, EventRequests) {
  host.events = [](const EventRequest& r) -> HostResult<ScriptValue> {
    // The request for the current event's name is answered with a text, so it can be told apart
    // from the other requests, which get 1.
    if (std::holds_alternative<EventRequest::CurrentEventName>(r.v)) return ScriptValue::str("OnHit");
    return ScriptValue::num(1);
  };
  // This request is built before any argument is looked at, so the Fails call has no effect.
  EXPECT_EQ(eval(x::call("GetCurrentEventName", {x::call("Fails")})), str("OnHit"));
  // One filter written as a pair with its own key, then two bare values, to show how bare values
  // are keyed.
  ASSERT_TRUE(eval(x::call("SetEventHandler", {x::str("OnHit"), x::ref(1),
                                               x::bin(XOp::Pair, x::str("ref"), x::num(20)), x::num(5), x::num(6)})));
  // An event given as a number is turned into text, and the Alt form sets the last field of the
  // request.
  ASSERT_TRUE(eval(x::call("SetEventHandlerAlt", {x::num(12), x::ref(1)})));
  ASSERT_TRUE(eval(x::call("RemoveEventHandler", {x::str("OnHit"), x::ref(1), x::num(3)})));
  // The third argument is a number, so it is evaluated but not taken as the sender. The next call
  // passes a text there, which is.
  ASSERT_TRUE(eval(x::call("DispatchEvent", {x::str("Mine"), x::num(2), x::num(3)})));
  ASSERT_TRUE(eval(x::call("DispatchEvent", {x::str("Mine"), x::num(2), x::str("me")})));
  ASSERT_TRUE(eval(x::call("DispatchEventAlt", {x::str("Alt"), x::num(1), x::num(2)}, x::ref(1))));
  const auto& r = host.event_requests;
  // The request for the event name sits at index 0, so the handler and dispatch requests are
  // checked from index 1 on.
  ASSERT_EQ(r.size(), 7u);
  // Keys for bare values depend on the argument's position: position 2 would be "first" and later
  // ones are "second". The pair occupies position 2 here, so 5 and 6 both become "second".
  EXPECT_EQ(r[1], (EventRequest{EventRequest::SetHandler{
                      "OnHit", ScriptValue::ref(0x14),
                      {{str("ref"), num(20)}, {str("second"), num(5)}, {str("second"), num(6)}}, false}}));
  EXPECT_EQ(r[2], (EventRequest{EventRequest::SetHandler{"12", ScriptValue::ref(0x14), {}, true}}));
  EXPECT_EQ(r[3], (EventRequest{EventRequest::RemoveHandler{"OnHit", ScriptValue::ref(0x14), {{str("first"), num(3)}}}}));
  EXPECT_EQ(r[4], (EventRequest{EventRequest::Dispatch{"Mine", num(2), std::nullopt}}));
  EXPECT_EQ(r[5], (EventRequest{EventRequest::Dispatch{"Mine", num(2), std::string("me")}}));
  EXPECT_EQ(r[6], (EventRequest{EventRequest::DispatchAlt{CallReceiver{CallReceiver::Ref{0x14}}, "Alt", {num(1), num(2)}}}));
  // The event name is present, so the argument found missing is the handler at position 1.
  EXPECT_EQ(eval(x::call("SetEventHandler", {x::str("OnHit")})).error(),
            VmError::malformed("SetEventHandler without its argument"));
  host.events = [](const EventRequest&) -> HostResult<ScriptValue> { return std::unexpected(std::string("refused")); };
  EXPECT_EQ(eval(x::call("DispatchEvent", {x::str("x")})).error(), VmError::host("refused"));
}

TEST_F(CallEvaluation, TaggedNamesAndTheOrderOfTheSearch) {
  // A host without the JIP LN families: a JIP-tagged name that nothing
  // answers stops at its own message.
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) {
    return CommandResult{CommandResult::NotMine{}};
  };
  // The tagged step asks the family and then the game, and when both decline it ends with a
  // message of its own instead of going on.
  EXPECT_EQ(eval(x::call("JipTestCommand")).error(),
            VmError::not_built("the JIP LN function JipTestCommand"));
  EXPECT_EQ(eval(x::call("LUTestCommand")).error(),
            VmError::not_built("the JIP LN function LUTestCommand"));
  // The name is settled at the regular-expression step whether or not the host answers it, so it
  // does not reach the game.
  EXPECT_EQ(eval(x::call("ValidateRegex", {x::str("a+")})).error(),
            VmError::not_built("the JIP LN function ValidateRegex"));
  // A host that has them is asked in the order of the search: the string
  // maps by their prefix whatever the tag, the JIP names before the game.
  std::vector<std::string> asked;
  host.families = [&](std::string_view which, std::string_view name) -> ScriptHost::FamilyAnswer {
    // The log records which family was asked and under what name, which is how the order of the
    // search is checked below.
    asked.push_back(fmt::format("{} {}", which, name));
    if (which == "jip" && name == "jiptestcommand") return std::optional<ScriptValue>(num(4));
    if (which == "regex") return std::optional<ScriptValue>(num(6));
    // An empty optional means the family does not know the name. The search then goes on, as it
    // does for the string map's name.
    return std::optional<ScriptValue>();
  };
  host.command_calls.clear();
  EXPECT_EQ(eval(x::call("JipTestCommand")), num(4));
  EXPECT_EQ(eval(x::call("ValidateRegex", {x::str("a+")})), num(6));
  // The family is asked and declines, and the search runs on to its end. The message is therefore
  // the general one for the extender.
  EXPECT_EQ(eval(x::call("AuxStringMapArrayGetSize", {x::str("m")})).error(),
            VmError::not_built("the extender function AuxStringMapArrayGetSize"));
  // The string map's name shows no "jip" entry, so it did not pass through the tagged step after
  // its own family declined.
  EXPECT_EQ(asked, (std::vector<std::string>{"jip jiptestcommand", "regex validateregex",
                                             "strmap auxstringmaparraygetsize"}));
  EXPECT_EQ(host.command_calls.size(), 1u);  // only the string map's name reached the game
  host.families = nullptr;
  // An "Anh" name that the family declines has its arguments evaluated by
  // it, and the search goes on (here to the game, which knows nothing).
  host.command = [](std::string_view name, const CallReceiver&, std::vector<ScriptValue>) {
    if (name == "probe") return CommandResult{ScriptValue::num(1)};
    return CommandResult{CommandResult::NotMine{}};
  };
  host.command_calls.clear();
  // Probe must succeed for this call to get past its argument. The error expected here belongs to
  // AnhUnknown.
  EXPECT_EQ(eval(x::call("AnhUnknown", {x::call("Probe")})).error(),
            VmError::not_built("the extender function AnhUnknown"));
  ASSERT_EQ(host.command_calls.size(), 3u);  // Probe twice (the family, then the game's call), then the name
  EXPECT_EQ(std::get<0>(host.command_calls[0]), "probe");
  EXPECT_EQ(std::get<0>(host.command_calls[2]), "anhunknown");
  // The "Anh" family answers before the array functions: Ar_Max is its own.
  EXPECT_EQ(eval(x::call("Ar_Max", {x::call("Ar_List", {x::num(3), x::num(7)})})), num(7));
  // Output variables: results after the first come back through variables.
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue>) -> CommandResult {
    // Element 0 is the value of the call, and elements 1 to 3 are meant for the three output
    // arguments.
    std::uint32_t id = new_array(host.arrays_ref(), ArrayKind::List, {{0.0, num(1)}, {1.0, num(10)}, {2.0, num(20)}, {3.0, num(30)}});
    return CommandResult{ScriptValue::array(id)};
  };
  // The third output argument is the number 9, not a variable, so the 30 meant for it is dropped
  // without an error.
  EXPECT_EQ(eval(x::call("GetPosEx", {x::var(1), x::var(2), x::num(9)})), num(1));
  EXPECT_EQ(host.var(local_var(1)), Value::num(10));
  EXPECT_EQ(host.var(local_var(2)), Value::num(20));
}

TEST_F(CallEvaluation, CallsByNameTakeNoStep) {
  host.command = [](std::string_view, const CallReceiver&, std::vector<ScriptValue>) {
    return CommandResult{ScriptValue::num(1)};
  };
  std::vector<Stmt> list;
  // Four calls by name nested in one statement: A, B, C and Sqrt.
  list.push_back(Stmt::Let{x::call("A", {x::call("B", {x::call("C")}), x::call("Sqrt", {x::num(4)})})});
  // The limit leaves room for the statement alone. If a call by name also took a step, as a call
  // by opcode does, the run would fail.
  ctx.step_limit = 1;
  auto flow = exec_stmts(ctx, list);
  ASSERT_TRUE(flow) << flow.error().display();
  EXPECT_EQ(ctx.steps, 1u);
}

TEST(OutputArgumentTable, PositionsByWholeName) {
  // Both lookups return spans over the same static array, so the begin of one result and the end
  // of the other form a valid range.
  EXPECT_EQ(std::vector<std::size_t>(out_arg_positions("getposex")->begin(), out_arg_positions("getposex")->end()),
            (std::vector<std::size_t>{0, 1, 2}));
  // The table is matched by the whole name in lower case: a shorter name, capitals and an extra
  // letter all miss.
  EXPECT_FALSE(out_arg_positions("getpos"));
  EXPECT_FALSE(out_arg_positions("GetPosEx"));
  EXPECT_FALSE(out_arg_positions("getposexx"));
  auto ten = out_arg_positions("ar_setfloatsfrom");
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->size(), 10u);
  // Outputs here start at position 1, so argument 0 is an ordinary input that is evaluated and
  // sent to the host.
  EXPECT_EQ(ten->front(), 1u);
  EXPECT_EQ(ten->back(), 10u);
}

// Runs the same search from source text, to show that the compiler keeps the spelling of a name
// for the message at run time.
TEST(CallEvaluationInScripts, CompiledCallsByName) {
  FakeHost host;
  const ScriptLibrary lib = testing::vm_test_library();
  auto run = testing::run_script(
      "scn T\nfloat r\nbegin GameMode\nlet r := IsActorDetected(1) + ToNumber(\"0x10\")\nend\n", host, lib);
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  // The outer optional must be filled, meaning that the script did run, while the inner result
  // must hold an error.
  ASSERT_TRUE(run.result && !*run.result);
  EXPECT_EQ(run.result->error(), VmError::not_built("the extender function IsActorDetected"));
}

}  // namespace
}  // namespace ziz::script
