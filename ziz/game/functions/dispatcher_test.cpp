/*
 * Drives the dispatcher with small handlers defined here and with real opcodes, then reads back
 * the value each call gave and the events it left in the game's log. Tests that hand a
 * FunctionImpl to run_implementation choose the handler themselves and check how its mismatch
 * notes, its error and nested calls are reported. Tests that use call_vanilla_function go by
 * opcode, so they cover the lookup as well. Events are picked out of the shared log by type with
 * events_of, in the order they were logged, and each test starts with a Game of its own.
 */
#include "ziz/game/functions/dispatcher.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/functions/console/toggles.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::TOGGLE_OPCODE_FIRST;

CallArg text(std::string s) { return CallArg{CallArg::Text{std::move(s)}}; }
// A plain number has the leading flag false and the id 0; a reference such as `player` further
// down sets them to true and 0x14 instead.
CallArg number(double x) { return CallArg{CallArg::Number{false, 0, x}}; }

// Receiver, self_ref and var_owner stay at their defaults; a test that depends on one sets it on
// the returned call.
ScriptCall call_from(std::string unit, std::uint16_t opcode) {
  ScriptCall c;
  c.unit_name = std::make_shared<const std::string>(std::move(unit));
  c.opcode = opcode;
  return c;
}

template <class E>
std::vector<E> events_of(const Game& g) {
  // The events are copied out, so the result stays usable while later calls add to the log.
  std::vector<E> out;
  for (const LoggedEvent& e : g.event_log)
    if (const E* x = e.event.as<E>()) out.push_back(*x);
  return out;
}

// Handlers that exercise the dispatcher: one notes a mismatch and answers,
// one notes a mismatch and fails, one calls another function in turn.
CallResult mismatch_then_answer(Game&, const ScriptCall&, CallArgs args) {
  // Reading a text argument as a number leaves the mismatch note as a side effect. The failed
  // result is dropped, so the handler can still answer 5.
  ziz::ignore(arg_number(args, 0), "the handler only leaves the mismatch note");
  return CallValue::num(5);
}
CallResult mismatch_then_fail(Game&, const ScriptCall&, CallArgs args) {
  // The same read as above, but ZIZ_TRY returns its error from the handler, so one call yields
  // both a note and a failure.
  return CallValue::num(ZIZ_TRY(arg_number(args, 0)));
}
const FunctionImpl ANSWERS{ImplKind::Native, mismatch_then_answer, {}};
const FunctionImpl FAILS{ImplKind::Native, mismatch_then_fail, {}};
// 7 differs from the 2.5 seconds the test passes in, which shows whether the handler ran or the
// elapsed time was answered.
const FunctionImpl SECONDS{ImplKind::Native, [](Game&, const ScriptCall&, CallArgs) { return CallResult(CallValue::num(7)); }, {}};

CallResult inner_mismatch(Game&, const ScriptCall&, CallArgs args) {
  ziz::ignore(arg_form(args, 0), "the handler only leaves the mismatch note");
  return CallValue::num(5);
}
const FunctionImpl INNER{ImplKind::Native, inner_mismatch, {}};

CallResult nested(Game& g, const ScriptCall& outer, CallArgs args) {
  ziz::ignore(arg_string(args, 0), "the outer call's own note, before the inner call");
  // The copy keeps the unit and changes the opcode alone, so the two calls' reports differ by
  // opcode while both name the same unit.
  ScriptCall inner = outer;
  inner.opcode = 0x1002;
  const std::vector<CallArg> inner_args{text("y")};
  // A wrong inner value becomes an error of the outer handler, which would turn the outer result
  // into 0 and fail the test's comparison with the reference 0x14.
  if (run_implementation(g, inner, inner_args, &INNER, std::nullopt).number != 5) return fail_text("inner");
  return CallValue::ref(0x14);
}

// `cooked` has to stay declared before `game`: members are initialised in declaration order, and
// `game` is made from it. Destruction runs the other way, so the cooked data outlives the game.
class Dispatcher : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::functions_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(Dispatcher, MismatchesAreReportedOncePerUnitAndArgument) {
  const std::vector<CallArg> args{text("x")};
  EXPECT_EQ(run_implementation(game, call_from("A", 0x1001), args, &ANSWERS, std::nullopt), CallValue::num(5));
  EXPECT_EQ(run_implementation(game, call_from("A", 0x1001), args, &ANSWERS, std::nullopt), CallValue::num(5));
  run_implementation(game, call_from("B", 0x1001), args, &ANSWERS, std::nullopt);
  const auto m = events_of<event::ArgumentMismatch>(game);
  // Three calls give two events: the second call from A repeats the first, while B is a different
  // unit.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], (event::ArgumentMismatch{"0x1001", "GetDistance", "A", "string", "number", 0}));
  EXPECT_EQ(m[1].unit, "B");
  EXPECT_TRUE(take_thread_mismatches().empty());  // the dispatcher leaves the list as it found it
}

TEST_F(Dispatcher, AFailureIsReportedWithoutItsMismatches) {
  const std::vector<CallArg> args{text("x")};
  EXPECT_EQ(run_implementation(game, call_from("A", 0x1001), args, &FAILS, std::nullopt), CallValue::num(0));
  EXPECT_TRUE(events_of<event::ArgumentMismatch>(game).empty());
  // The text argument left a note as well, but the error already tells what went wrong, so the
  // failure is the one report.
  EXPECT_EQ(events_of<event::FunctionFailed>(game),
            (std::vector<event::FunctionFailed>{{"0x1001", "GetDistance", "A", "parameter 1 is missing"}}));
}

TEST_F(Dispatcher, SecondsPassedOfARunWithoutAScriptInstance) {
  ScriptCall call = call_from("A", 0x100C);
  // The elapsed time is answered when three things hold together: the opcode is 0x100C, seconds
  // were passed and the call has no script instance. Each of the three calls after this one breaks
  // one of them and gets the handler's 7.
  EXPECT_EQ(run_implementation(game, call, {}, &SECONDS, 2.5), CallValue::num(2.5));
  EXPECT_EQ(run_implementation(game, call, {}, &SECONDS, std::nullopt), CallValue::num(7));
  call.var_owner = InstanceOwner::ref(0x14);
  EXPECT_EQ(run_implementation(game, call, {}, &SECONDS, 2.5), CallValue::num(7));
  ScriptCall other = call_from("A", 0x1001);
  EXPECT_EQ(run_implementation(game, other, {}, &SECONDS, 2.5), CallValue::num(7));
}

TEST_F(Dispatcher, NoOpsAnswerZeroSilently) {
  EXPECT_EQ(call_vanilla_function(game, call_from("A", 0x11FB), {}, std::nullopt), CallValue::num(0));
  // The value 0 alone would not tell a no-op from an unhandled or failed call; the empty log does.
  EXPECT_TRUE(game.event_log.empty());
}

TEST_F(Dispatcher, UnhandledOpcodesAreReportedOncePerUnit) {
  // The sink has to exist before the calls, or their log lines would not be captured.
  ziz::testing::CapturingSink sink;
  for (const char* unit : {"A", "A", "B"})
    EXPECT_EQ(call_vanilla_function(game, call_from(unit, 0x1011), {}, std::nullopt), CallValue::num(0));
  const auto u = events_of<event::FunctionUnhandled>(game);
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[0], (event::FunctionUnhandled{"0x1011", "0x1011", "A"}));  // no table entry: the opcode names it
  EXPECT_EQ(u[1].unit, "B");
  const auto logged = sink.events("ziz_game::game", log::Level::debug);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].message, "unhandled script function");
  // The log line carries the opcode as a decimal number, 0x1011 being 4113, while the event
  // carries it as hexadecimal text.
  EXPECT_EQ(ziz::testing::field_text(logged[0], "opcode"), "4113");
  EXPECT_EQ(ziz::testing::field_text(logged[0], "unit"), "A");
}

TEST_F(Dispatcher, ConsoleTogglesAreFoundByTheirTableName) {
  // ToggleGodMode is row 4 of the toggles; the table spells its name as
  // the console writes it, in any case.
  snap::GameData data = testing::sample_game_data();
  testing::add_function_table(data);
  script::FunctionEntry lower;
  lower.name = "togglegodmode";
  // The entry must be in the data before the game is cooked from it, which is why this test builds
  // its own cooked game instead of using the fixture's.
  data.script_library.functions.insert_or_assign(0xF777, lower);
  auto cooked2 = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game g = cooked2->new_game();
  EXPECT_EQ(call_vanilla_function(g, call_from("Console", 0xF777), {}, std::nullopt), CallValue::num(0));
  EXPECT_TRUE(g.god_mode);
  EXPECT_EQ(g.toggle_requests, std::vector<std::uint8_t>{3});
  // The toggle's own opcode flips the same flag back, so the lookup by name and the lookup by
  // opcode end at one toggle.
  call_vanilla_function(g, call_from("Console", TOGGLE_OPCODE_FIRST + 4), {}, std::nullopt);
  EXPECT_FALSE(g.god_mode);
  EXPECT_TRUE(g.event_log.empty());
}

TEST_F(Dispatcher, RecordedFunctionsAreRecordedOncePerDistinctCall) {
  const std::uint16_t wireframe = TOGGLE_OPCODE_FIRST + 15;
  ScriptCall call = call_from("Console", wireframe);
  // With no receiver set, the event names self_ref as the receiver; once a receiver is set below,
  // that one is reported instead.
  call.self_ref = 0x14;
  const std::vector<CallArg> one{number(1)};
  const std::vector<CallArg> two{number(2)};
  call_vanilla_function(game, call, one, std::nullopt);
  call_vanilla_function(game, call, one, std::nullopt);
  call_vanilla_function(game, call, two, std::nullopt);
  call.receiver = 0x20;
  call_vanilla_function(game, call, one, std::nullopt);
  const auto r = events_of<event::RecordedCall>(game);
  // Four calls give three events: the second repeats the first, the third differs in its argument
  // and the fourth in its receiver.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].function, "ToggleWireframe");
  EXPECT_EQ(r[0].receiver, 0x14u);
  EXPECT_EQ(r[0].args.size(), 1u);
  EXPECT_EQ(r[2].receiver, 0x20u);
}

TEST_F(Dispatcher, RecordedCallsAreToldApartByTheirArgumentsKinds) {
  // Each group is calls that are equal; every group must be recorded once,
  // apart from every other. Their JSON forms alone would merge several.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const CallArg player{CallArg::Number{true, 0x14, 0}};
  // The nesting is groups, then calls, then the arguments of one call. 0x14 is 20, so the
  // reference, the plain number, the lists, the Int32 and the Code share one value and differ in
  // kind alone. One text with a comma in it must also stay apart from two texts.
  const std::vector<std::vector<std::vector<CallArg>>> groups{
      {{number(nan)}, {number(-nan)}},
      {{number(inf)}},
      {{number(-inf)}},
      {{number(0)}, {number(-0.0)}},
      {{player}},
      {{text("0x00000014")}},
      {{text("0x00000014 (Player)")}},
      {{number(20)}},
      {{CallArg{CallArg::Axis{'X'}}}},
      {{text("X")}},
      {{text("a,tb")}},
      {{text("a"), text("b")}},
      {{CallArg{CallArg::List{{script::Value::ref(0x14)}}}}},
      {{CallArg{CallArg::List{{script::Value::num(20)}}}}},
      {{CallArg{CallArg::Int32{20}}}},
      {{CallArg{CallArg::Code{20}}}},
  };
  ScriptCall call = call_from("Console", TOGGLE_OPCODE_FIRST + 15);
  for (const auto& group : groups)
    for (const auto& args : group) call_vanilla_function(game, call, args, std::nullopt);
  // Eighteen calls in sixteen groups: the two NaNs count as one call, and so do 0 and -0.0.
  EXPECT_EQ(events_of<event::RecordedCall>(game).size(), groups.size());
}

TEST_F(Dispatcher, ANestedCallKeepsItsMismatchesApart) {
  const FunctionImpl outer{ImplKind::Native, nested, {}};
  // A number where the outer handler asks for a string makes the outer note; the inner call is
  // given a text where a form is asked for, so the two notes can't be confused.
  const std::vector<CallArg> args{number(3)};
  EXPECT_EQ(run_implementation(game, call_from("A", 0x1001), args, &outer, std::nullopt), CallValue::ref(0x14));
  const auto m = events_of<event::ArgumentMismatch>(game);
  // The inner call reports its own mismatch as it returns; the outer call's
  // note, made before it, is reported after under the outer opcode.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], (event::ArgumentMismatch{"0x1002", "AddItem", "A", "string", "form", 0}));
  EXPECT_EQ(m[1], (event::ArgumentMismatch{"0x1001", "GetDistance", "A", "number", "string", 0}));
}

TEST_F(Dispatcher, IsActorsAIOffNeedsAReceiver) {
  const std::uint16_t op = TOGGLE_OPCODE_FIRST + 2;
  EXPECT_EQ(call_vanilla_function(game, call_from("Console", op), {}, std::nullopt), CallValue::num(0));
  EXPECT_EQ(events_of<event::FunctionFailed>(game).at(0).error, "no calling reference");
  ScriptCall call = call_from("Console", op);
  call.receiver = 0x14;
  // This 0 is an answer, that the actor's AI is not off, whereas the 0 above came from a failure.
  EXPECT_EQ(call_vanilla_function(game, call, {}, std::nullopt), CallValue::num(0));
  game.extra[0x14].ai_off = true;
  EXPECT_EQ(call_vanilla_function(game, call, {}, std::nullopt), CallValue::num(1));
}

}  // namespace
}  // namespace ziz::game
