/*
 * Runs script expressions, statement lists and compiled scripts over freshly made games and checks
 * both the value that comes back and what the run leaves in the game. Most tests cook game data
 * once, make a new Game from it for each case, and put a HostRun over that game, whose host and
 * context evaluate expressions built with the x:: helpers. Results are then read from the run's
 * frame, the game's instances, its event log or its console lines. The later tests compare a run
 * that is lent its variables as one block with a run that writes them one at a time, since both
 * must leave the same game.
 */
#include "ziz/game/host/game_host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/copying_save.hpp"
#include "testing/host_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::Stmt;
using script::Value;
using script::VarRef;
using script::VarSlot;
using script::XExpr;
using testing::HostRun;

using testing::host_var_expr;
namespace hv = testing::host_var;
namespace x = testing::x;
namespace sample = testing::sample;
namespace gs = testing::game_sample;

// Copies the logged events of one type in the order they were logged and passes over other types,
// so a test can compare the whole list and catch an extra event as well as a missing one.
template <class E>
std::vector<E> events_of(const Game& g) {
  std::vector<E> out;
  for (const LoggedEvent& e : g.event_log)
    if (const E* ev = e.event.as<E>()) out.push_back(*ev);
  return out;
}

// The slot counts into the unit's reference list, not the game's globals. In the sample unit slot
// 1 is the rock, slot 2 stands for a local variable, slot 3 is unmapped and slot 4 is the global
// the tests write.
XExpr global_expr(std::uint16_t slot) { return XExpr::Var{VarRef{std::nullopt, VarSlot::Global{slot}}, false}; }

// One script expression run over a fresh game: the value it gives (or the
// error text it ends with), and what it must leave in the game.
struct HostCase {
  const char* what;
  // May be null. It prepares the game before the host is built, so the run starts from the
  // prepared state.
  std::function<void(Game&)> before;
  std::vector<XExpr> exprs;  // run in order; the last one's value is checked
  // A ScriptValue means the last expression must succeed with that value; a string means the run
  // must fail with exactly that error text.
  std::variant<ScriptValue, std::string> outcome;
  // May be null. It is called while the run is still alive, so it can look into the host's frame
  // as well as the game.
  std::function<void(const Game&, const HostRun&)> after;
};

std::vector<HostCase> host_cases() {
  using SV = ScriptValue;
  std::vector<HostCase> cases;
  // The declared type decides the rounding: 2.75 written to the integer variable is held as 2, and
  // the frame must hold 2 as well, not just the value read back.
  cases.push_back({"an integer variable stores the truncated number", nullptr,
                   {x::set(host_var_expr(hv::COUNT), x::num(2.75)), host_var_expr(hv::COUNT)}, SV::num(2),
                   [](const Game&, const HostRun& run) {
                     EXPECT_EQ(run.host.frame.as_own()->at(hv::COUNT), Value::num(2));
                   }});
  cases.push_back({"a float variable keeps the fraction", nullptr,
                   {x::set(host_var_expr(hv::SPEED, true), x::num(2.75)), host_var_expr(hv::SPEED, true)},
                   SV::num(2.75), nullptr});
  cases.push_back({"an unwritten variable reads 0", nullptr, {host_var_expr(hv::SPEED, true)}, SV::num(0), nullptr});
  // The variable itself holds only a number, the id of an entry in the game's string table.
  // Reading it through the interpreter gives the text, so the frame is checked for an id the table
  // contains.
  cases.push_back({"a string variable holds its text in the game's values", nullptr,
                   {x::set(host_var_expr(hv::TEXT), x::str("caps")), host_var_expr(hv::TEXT)}, SV::str("caps"),
                   [](const Game& g, const HostRun& run) {
                     const Value id = run.host.frame.as_own()->at(hv::TEXT);
                     EXPECT_TRUE(g.arrays.strings.contains(static_cast<std::uint32_t>(id.number)));
                   }});
  cases.push_back({"a global reads the game's global", nullptr, {global_expr(4)}, SV::num(7), nullptr});
  // The new value has to arrive in two places: the simulation, where other readers find it, and
  // the event log, with one event for the one write.
  cases.push_back({"a global write reaches the world and is recorded", nullptr,
                   {x::set(global_expr(4), x::num(3))}, SV::num(3), [](const Game& g, const HostRun&) {
                     EXPECT_EQ(sim::global_value(g.sim, gs::CCC_GLOBAL).value_or(-1), 3.0f);
                     EXPECT_EQ(events_of<event::GlobalSet>(g), (std::vector{event::GlobalSet{gs::CCC_GLOBAL, 3}}));
                   }});
  // Slot 2 exists but stands for local variable 5, so using it as a global is an error. The same
  // slot is valid as a reference in the case of x::ref(2) below.
  cases.push_back({"a global slot that holds no form", nullptr, {global_expr(2)},
                   std::string("global slot 2 is Some(Local(5))"), nullptr});
  cases.push_back({"a form slot gives its reference", nullptr, {x::ref(1)}, SV::ref(sample::ROCK_REF), nullptr});
  // The reference is written through the variable and read through slot 2, which must follow the
  // variable's current value and not a form fixed in the list.
  cases.push_back({"a local slot gives the variable's reference",
                   nullptr,
                   {x::set(host_var_expr(hv::TARGET, true), x::ref(1)), x::ref(2)},
                   SV::ref(sample::ROCK_REF),
                   nullptr});
  cases.push_back({"an unmapped slot", nullptr, {x::ref(3)},
                   std::string("reference slot 3 holds unmapped FormID 0x0A000123"), nullptr});
  cases.push_back({"a slot past the list", nullptr, {x::ref(9)}, std::string("reference slot 9 is not in the list"),
                   nullptr});
  // Only the second answer is compared, and it must be 0 because the first call put the unit in
  // the loaded set. The restarted set is kept apart and must stay empty. The unit's name goes in
  // with its capitals here, while the debug set below holds it in lower case.
  cases.push_back({"GetGameLoaded is true once per unit", nullptr,
                   {x::call("GetGameLoaded"), x::call("GetGameLoaded")}, SV::num(0),
                   [](const Game& g, const HostRun&) {
                     EXPECT_EQ(g.game_loaded_units, std::set<std::string>{"HostUnit.esp"});
                     EXPECT_TRUE(g.game_restarted_units.empty());
                   }});
  cases.push_back({"SetDebugMode switches the running unit", nullptr,
                   {x::call("SetDebugMode", {x::num(1)}), x::call("GetDebugMode")}, SV::num(1),
                   [](const Game& g, const HostRun&) {
                     EXPECT_EQ(g.debug_set, std::set<std::string>{"hostunit.esp"});
                   }});
  const std::uint16_t unbound = testing::NO_HANDLER_OPCODE;
  // A missing handler is no script error: the call answers 0 and the run goes on. The event is
  // what tells it from a real answer of 0, so its opcode text and unit are checked.
  cases.push_back({"a built-in with no handler yet is reported unhandled", nullptr,
                   {x::call(unbound, {}, x::ref(1))}, SV::num(0), [unbound](const Game& g, const HostRun&) {
                     const auto u = events_of<event::FunctionUnhandled>(g);
                     ASSERT_EQ(u.size(), 1u);
                     EXPECT_EQ(u[0].opcode, fmt::format("0x{:04X}", unbound));
                     EXPECT_EQ(u[0].unit, "HostUnit.esp");
                   }});
  // The target variable is never written, so it holds 0. The answer is 0 just as for an unhandled
  // call, and only the absence of the event shows that the call was dropped before a handler was
  // looked for.
  cases.push_back({"a call on a reference variable that holds 0 is skipped", nullptr,
                   {x::call(unbound, {}, host_var_expr(hv::TARGET, true))}, SV::num(0),
                   [](const Game& g, const HostRun&) {
                     EXPECT_TRUE(events_of<event::FunctionUnhandled>(g).empty());
                   }});
  cases.push_back({"GetModName names the plugin at a load-order place", nullptr,
                   {x::call("GetModName", {x::num(0)})}, SV::str("FalloutNV"), nullptr});
  cases.push_back({"GetModName keeps the extension when asked", nullptr,
                   {x::call("GetModName", {x::num(0), x::num(1)})}, SV::str("FalloutNV.esm"), nullptr});
  cases.push_back({"LNGetName gives a form's display name", nullptr,
                   {x::call("LNGetName", {x::num(sample::PISTOL)})}, SV::str("9mm Pistol"), nullptr});
  cases.push_back({"GetRandomInRange draws from the game's numbers", nullptr,
                   {x::call("GetRandomInRange", {x::num(5), x::num(6)})}, SV::num(5), nullptr});
  // The handle is a form id given out from LAMBDA_HANDLE_FIRST up, and lambda_handles leads from
  // it to the lambda's place in the game's list, here place 0.
  cases.push_back({"a lambda gets a handle that names no record", nullptr,
                   {XExpr(testing::sample_unit_lambda())}, SV::ref(LAMBDA_HANDLE_FIRST),
                   [](const Game& g, const HostRun&) {
                     ASSERT_EQ(g.lambdas.size(), 1u);
                     EXPECT_EQ(g.lambdas[0].unit, "HostUnit.esp");
                     EXPECT_EQ(g.lambda_handles.at(LAMBDA_HANDLE_FIRST), 0u);
                   }});
  // The list and the handle map are filled together, as they must agree. With the first handle
  // taken, the new lambda has to get the next one; sharing it would make a call of the saved
  // lambda run the new body.
  cases.push_back({"a lambda's handle passes over one a saved lambda holds",
                   [](Game& g) {
                     g.lambdas.push_back(LambdaEntry{});
                     g.lambdas.back().handle = LAMBDA_HANDLE_FIRST;
                     g.lambda_handles.emplace(LAMBDA_HANDLE_FIRST, 0);
                   },
                   {XExpr(testing::sample_unit_lambda())},
                   SV::ref(LAMBDA_HANDLE_FIRST + 1),
                   nullptr});
  // The two expressions come from separate calls of the helper, yet must be taken as one site.
  // Otherwise a lambda evaluated in a loop would add an entry on each pass.
  cases.push_back({"the same lambda site keeps its handle", nullptr,
                   {XExpr(testing::sample_unit_lambda()), XExpr(testing::sample_unit_lambda())},
                   SV::ref(LAMBDA_HANDLE_FIRST), [](const Game& g, const HostRun&) {
                     EXPECT_EQ(g.lambdas.size(), 1u);
                   }});
  return cases;
}

TEST(GameHost, AnswersTheInterpreterOverTheGame) {
  const auto cooked = testing::host_cooked_game();
  for (const HostCase& c : host_cases()) {
    SCOPED_TRACE(c.what);
    // A new game for each case keeps one case's globals, strings and lambdas from reaching the
    // next; the cooked data is made once and shared.
    Game game = cooked->new_game();
    if (c.before) c.before(game);
    HostRun run(game);
    script::VmResult<ScriptValue> last = ScriptValue::num(0);
    for (const XExpr& e : c.exprs) {
      last = run.eval(e);
      // The first failure ends the case and becomes its outcome, so an unexpected error in an
      // earlier expression is reported and not hidden by a later value.
      if (!last) break;
    }
    if (const auto* want = std::get_if<ScriptValue>(&c.outcome)) {
      // A failed ASSERT leaves the whole test, so the cases after this one do not run; the EXPECT
      // lines let the loop go on.
      ASSERT_TRUE(last) << last.error().display();
      EXPECT_EQ(*last, *want);
    } else {
      ASSERT_FALSE(last);
      EXPECT_EQ(last.error().text, std::get<std::string>(c.outcome));
    }
    if (c.after) c.after(game, run);
  }
}

// A reference set to a global keeps its whole form id, which a 32-bit float
// rounds from 2^24 up; a number is still narrowed to the global's float.
// The event carries what the global holds.
TEST(GameHost, AGlobalSetToAReferenceKeepsItsWholeFormId) {
  const auto cooked = testing::host_cooked_game();
  struct Case {
    Value written;  // through the reference variable for a reference
    double held;    // what the global holds, every reader gives and the event carries
  };
  // The first id is 16821197, an odd number above 2^24 where floats go in steps of 2, so a float
  // would give 16821196. The second lies where the steps are 256 and would become 4278192128.
  // Written as a plain number, 16777217 does become 16777216, and 2.7 becomes the nearest float.
  const Case cases[] = {
      {Value::ref(0x0100ABCD), 16821197.0},
      {Value::ref(0xFF000801), 4278192129.0},
      {Value::ref(sample::ROCK_REF), static_cast<double>(sample::ROCK_REF)},
      {Value::num(16777217), 16777216.0},
      {Value::num(2.7), static_cast<double>(2.7f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    Game game = cooked->new_game();
    HostRun run(game);
    XExpr value = x::num(c.written.number);
    // A reference takes the way a script would use: it is stored in the target variable, and slot
    // 2 then gives it back as a reference. A number is passed as a literal.
    if (c.written.is_ref()) {
      const VarRef target{std::nullopt, VarSlot::Local{hv::TARGET, script::VarLetter::Float}};
      ASSERT_TRUE(run.host.set_var(target, c.written));
      value = x::ref(2);  // the reference variable's reference
    }
    ASSERT_TRUE(run.eval(x::set(global_expr(4), value)));
    EXPECT_EQ(sim::global_value(game.sim, gs::CCC_GLOBAL), c.held);
    // The value is read back as a variable and then through the built-in function, which gets slot
    // 4 as its argument. Both must give the full number, so neither may pass a reference's id
    // through a float.
    EXPECT_EQ(run.eval(global_expr(4)), ScriptValue::num(c.held));
    constexpr std::uint16_t GET_GLOBAL_VALUE = 0x104A;
    auto got = run.eval(x::call(GET_GLOBAL_VALUE, {x::ref(4)}));
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, ScriptValue::num(c.held));
    EXPECT_EQ(events_of<event::GlobalSet>(game), (std::vector{event::GlobalSet{gs::CCC_GLOBAL, c.held}}));
  }
}

TEST(GameHost, PrintedLinesAndScriptErrorsReachTheConsole) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  ASSERT_TRUE(run.eval(x::call("PrintC", {x::str("hello %g"), x::num(3)})));
  // The second argument lacks the separator the function needs. The evaluation still succeeds: the
  // failure is told on the console and in the event log, and does not end the script.
  ASSERT_TRUE(run.eval(x::call("sv_RegexReplace", {x::str("a"), x::str("no separator")})));
  EXPECT_EQ(game.console_output,
            (std::vector<std::string>{"hello 3",
                                      "Script error in HostUnit.esp: sv_regexreplace needs \"replacement|pattern\""}));
  EXPECT_EQ(events_of<event::ScriptPrinted>(game), (std::vector{event::ScriptPrinted{"HostUnit.esp", "hello 3"}}));
  ASSERT_EQ(events_of<event::ScriptFailure>(game).size(), 1u);
}

// The tweaks' bModConsolePrintsIncludeName puts the plugin before a line
// that a plugin's script prints; a label without '|' names no plugin.
TEST(GameHost, PrintedLinesNameTheirPluginWhenTheTweakSaysSo) {
  const auto cooked = testing::host_cooked_game();
  struct Case {
    const char* label;
    bool tweak;
    const char* line;
  };
  for (const Case& c : {Case{"MyMod.esp|Script", true, "[MyMod.esp] hi"}, Case{"MyMod.esp|Script", false, "hi"},
                        Case{"HostUnit.esp", true, "hi"}}) {
    Game game = cooked->new_game();
    // Set on the game before the run is built. The unit's label decides the rest: what stands
    // before '|' is the plugin's name.
    game.tweaks.bModConsolePrintsIncludeName = c.tweak;
    HostRun run(game, testing::host_unit(c.label));
    ASSERT_TRUE(run.eval(x::call("PrintC", {x::str("hi")})));
    EXPECT_EQ(game.console_output, std::vector<std::string>{c.line}) << c.label << " " << c.tweak;
  }
}

// A message a script shows without buttons counts among the shown messages
// as ShowMessage's notices do; a box with buttons waits for the player.
TEST(GameHost, AMessageWithoutButtonsCountsAmongTheShownMessages) {
  const auto cooked = testing::host_cooked_game();
  struct Case {
    const char* function;
    const char* text;
    std::vector<ShownMessage> recorded;
  };
  // From time 10, the 2 in the recorded message gives the deadline 12. The second text has its
  // buttons after '|', so nothing is recorded, the count stays 0 and the deadline is left at 0.
  for (const Case& c : {Case{"MessageEx", "hi", {ShownMessage{"hi", "", 2}}},
                        Case{"MessageBoxEx", "Go on?|Yes|No", {}}}) {
    Game game = cooked->new_game();
    game.message_recording = 1;
    game.time = 10;
    HostRun run(game);
    ASSERT_TRUE(run.eval(x::call(c.function, {x::str(c.text)})));
    EXPECT_EQ(game.recorded_messages, c.recorded) << c.function;
    EXPECT_EQ(game.shown_message_count, c.recorded.size()) << c.function;
    EXPECT_EQ(game.message_deadline, c.recorded.empty() ? 0.0 : 12.0) << c.function;
  }
}

// A snippet's unit is dropped once it has run, but a lambda it defined can
// be called later: its body runs in that unit, and a later snippet must not
// take its handle.
TEST(GameHost, ALambdaOfAScriptSnippetRunsAfterTheSnippet) {
  const auto cooked = testing::cooked_game_with_scripts({});
  Game game = cooked->new_game();
  std::vector<FormId> handles;
  for (const char* word : {"first", "second"}) {
    // The doubled braces are fmt's way to write one pair, so the script reads "begin function {}".
    // The outer call runs the lambda at once, which prints the word while the snippet is still
    // running.
    const std::string text = fmt::format("call (begin function {{}}\n  PrintC \"{}\"\nend)\n", word);
    const script::CommandResult ran = call_function_by_name(
        game, CommandContext{}, "runscriptsnippet", false, 0, {ScriptValue::num(0), ScriptValue::str(text)});
    ASSERT_EQ(ran, script::CommandResult{ScriptValue::num(0)});
    ASSERT_EQ(game.console_output, std::vector<std::string>{word});
    // Emptied so that the last check sees only what the later calls print.
    game.console_output.clear();
    ASSERT_FALSE(game.lambdas.empty());
    // The newest lambda is the one this snippet just made; its handle is kept to be called after
    // both snippets have ended.
    handles.push_back(game.lambdas.back().handle);
  }
  EXPECT_NE(handles[0], handles[1]);
  for (FormId handle : handles) {
    // By now both snippets are over, so the call works only if the game still holds the unit the
    // body belongs to. Called in order, the handles must print "first" and then "second"; a handle
    // taken over would print one word twice.
    const auto called = call_function_nested(game, ScriptValue::ref(handle), {}, {}, std::nullopt, {});
    ASSERT_TRUE(called.has_value()) << called.error();
  }
  EXPECT_EQ(game.console_output, (std::vector<std::string>{"first", "second"}));
}

TEST(GameHost, AStopRequestEndsTheListAfterItsStatement) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  const std::vector<Stmt> body{
      Stmt::Eval{x::set(host_var_expr(hv::COUNT), x::num(1))},
      Stmt::Eval{x::set(host_var_expr(hv::SPEED, true), x::num(1))},
  };
  // Raised before the list starts, so the first statement still runs and the second does not: the
  // frame ends with the one local that was written. Taking the request also clears it, or the next
  // run in this game would stop early too.
  game.stop_requested = true;
  ASSERT_TRUE(script::exec_stmts(run.ctx, body));
  EXPECT_EQ(run.host.frame.as_own()->size(), 1u);
  EXPECT_FALSE(game.stop_requested);  // taken by the run
}

TEST(GameHost, RunsNestedInOneShareTheStepCount) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun outer(game);
  HostRun inner(game);
  // Both hosts point at one counter in the game, so a limit on steps covers a run together with
  // the runs nested in it.
  EXPECT_EQ(outer.host.shared_step_counter(), inner.host.shared_step_counter());
  const std::vector<Stmt> body{Stmt::Eval{x::num(1)}};
  ASSERT_TRUE(script::exec_stmts(outer.ctx, body));
  const std::uint64_t after_outer = game.run_steps;
  EXPECT_GT(after_outer, 0u);
  ASSERT_TRUE(script::exec_stmts(inner.ctx, body));
  // The same body takes the same number of steps, so the total is exactly doubled. A nested run
  // that began again from 0 would leave it at after_outer.
  EXPECT_EQ(game.run_steps, 2 * after_outer);
}

TEST(GameHost, VariableBindingsKeepTheirPlaces) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  // The frame is the rock's instance, which outlasts the run, so its variables can have a lasting
  // place.
  HostRun run(game, testing::host_unit(), LocalFrame::instance(InstanceOwner{OwnerKind::Ref, sample::ROCK_REF, 0}));
  const VarRef count{std::nullopt, VarSlot::Local{hv::COUNT, script::VarLetter::Short}};
  const VarRef speed{std::nullopt, VarSlot::Local{hv::SPEED, script::VarLetter::Float}};
  const VarRef global{std::nullopt, VarSlot::Global{4}};
  const auto a = run.host.var_binding_index(count);
  const auto b = run.host.var_binding_index(speed);
  const auto g = run.host.var_binding_index(global);
  ASSERT_TRUE(a && b && g);
  EXPECT_NE(*a, *b);
  EXPECT_NE(*b, *g);
  // A second host for the same owner asks for speed first, not count. Getting the same places back
  // shows that they are held by the game and do not depend on the order in which one host asks.
  HostRun again(game, testing::host_unit(), LocalFrame::instance(InstanceOwner{OwnerKind::Ref, sample::ROCK_REF, 0}));
  EXPECT_EQ(again.host.var_binding_index(speed), b);
  EXPECT_EQ(again.host.var_binding_index(global), g);
  // A run of its own locals has no lasting place for them.
  HostRun local(game);
  EXPECT_EQ(local.host.var_binding_index(count), std::nullopt);
}

TEST(GameHost, VariableKindsAndNamesComeFromTheDeclarations) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  // The letter is Short for every index on purpose: the kinds must come from the unit's
  // declarations, 1 for a string, 2 for an array and 0 for a number, whatever letter the reference
  // carries.
  auto local = [](std::uint16_t i) { return VarRef{std::nullopt, VarSlot::Local{i, script::VarLetter::Short}}; };
  EXPECT_EQ(run.host.var_kind(local(hv::TEXT)), 1u);
  EXPECT_EQ(run.host.var_kind(local(hv::LIST)), 2u);
  EXPECT_EQ(run.host.var_kind(local(hv::COUNT)), 0u);
  // The lookup ignores case, and an unknown name gives nothing, not index 0, which a caller could
  // mistake for a variable.
  EXPECT_EQ(run.host.local_var_index("SPEED"), hv::SPEED);
  EXPECT_EQ(run.host.local_var_index("nothing"), std::nullopt);
  EXPECT_EQ(run.host.local_var_name(local(hv::TARGET)), "target");
  EXPECT_EQ(run.host.unit_mod_key(), "hostunit.esp");
  HostRun console(game, testing::host_unit("console"));
  EXPECT_EQ(console.host.unit_mod_key(), std::nullopt);
}

TEST(GameHost, CallsInARunSeeItsVariablesAndTheRunSeesWhatTheyWrite) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  ASSERT_NE(run.ctx.frame, nullptr);  // the run's own locals are lent as a block
  // Speed goes 4, then 9, then 0 by the named call, so count becomes 0 + 1.5, held as 1. If the
  // block were not stored before the lambda is made, the copy would miss the 4. If it were not
  // read back after the named call, speed would still be 9 and count would end as 10.
  const std::vector<Stmt> body{
      Stmt::Eval{x::set(host_var_expr(hv::SPEED, true), x::num(4))},
      // A lambda takes a copy of the locals of the frame that makes it.
      Stmt::Eval{XExpr(testing::sample_unit_lambda())},
      Stmt::Eval{x::set(host_var_expr(hv::SPEED, true), x::num(9))},
      // JohnnyGuitar's old world-to-screen call writes 0 to the named local.
      Stmt::Eval{x::call("JGLegacyWorldToScreen", {x::str("speed")})},
      Stmt::Eval{x::set(host_var_expr(hv::COUNT), x::bin(script::XOp::Add, host_var_expr(hv::SPEED, true), x::num(1.5)))},
  };
  ASSERT_TRUE(script::exec_stmts(run.ctx, body));
  ASSERT_EQ(game.lambdas.size(), 1u);
  ASSERT_TRUE(game.lambdas[0].captured);
  EXPECT_EQ(game.lambdas[0].captured->at(hv::SPEED), Value::num(4));
  const LocalsMap& locals = *run.host.frame.as_own();
  EXPECT_EQ(locals.at(hv::SPEED), Value::num(0));
  EXPECT_EQ(locals.at(hv::COUNT), Value::num(1));  // an integer: 1.5 truncated
}

constexpr FormId LOCALS_LOOP = 0x4401;

// A script whose locals of every kind are written in a loop, then by a
// lambda it calls.
std::unique_ptr<testing::CookedGame> cooked_locals_loop() {
  // Count is an integer, so adding 1.75 moves it by 1: 0 becomes 1.75, held as 1, then 2.75, held
  // as 2. The loop thus makes ten passes with count 0 to 9. Total adds up to 45 * 0.5 = 22.5, text
  // gathers the ten digits, and the list gets the squares 0 to 81. The lambda then raises count
  // from 10 to 110, and the last line reads it back into seen.
  return testing::cooked_game_with_scripts(
      {{LOCALS_LOOP, "LocalsLoop",
        "scn LocalsLoop\nint count\nfloat total\nstring_var text\narray_var list\nref counter\nfloat seen\n"
        "Begin GameMode\n"
        "  let list := Ar_List\n"
        "  let text := \"\"\n"
        "  while count < 10\n"
        "    let total += count * 0.5\n"
        "    let text := text + $count\n"
        "    let seen := (Ar_Append list, count * count)\n"
        "    let count += 1.75\n"
        "  loop\n"
        "  let counter := (begin function {}\n    let count += 100\n  end)\n"
        "  let seen := (Call counter)\n"
        "  let seen := count\n"
        "End\n"}},
      [](snap::GameData& data) {
        // The source is compiled as a GameMode block and its event is changed afterwards, so the
        // test can start the block itself with BLOCK_ON_HIT. The name is registered along with it.
        data.scripts[data.script_index.at(LOCALS_LOOP)].body.blocks[0].event = BLOCK_ON_HIT;
        data.script_library.block_names[BLOCK_ON_HIT] = "OnHit";
      });
}

TEST(GameHost, AnInstancesLocalsWrittenInALoopAreWhatTheGameReadsAndSaves) {
  const auto cooked = cooked_locals_loop();
  const InstanceOwner owner = InstanceOwner::ref(sample::ROCK_REF);
  // With each write traced the run's locals go to the instance one by one:
  // the run without the trace must leave the same.
  auto run_once = [&](bool traced) {
    Game g = cooked->new_game();
    g.config.trace_var_writes = traced;
    EXPECT_TRUE(run_script_blocks(g, owner, LOCALS_LOOP, BLOCK_ON_HIT, BlockArg::none(),
                                  RunContext{sample::ROCK_REF, {}, {}}));
    EXPECT_TRUE(events_of<event::ScriptFailure>(g).empty());
    return g;
  };
  Game game = run_once(false);
  const snap::CompiledScript* unit = compiled_script(game, LOCALS_LOOP);
  ASSERT_NE(unit, nullptr);

  // Built after the run has ended, so what it reads comes from the instance and not from anything
  // the run still held. It keeps references to the game and the unit, which must both outlive it.
  GameHost host(game, *unit, LocalFrame::instance(owner));
  {
    script::VmContext ctx(host, game.data.script_library);
    EXPECT_NE(ctx.frame, nullptr);  // the instance's locals are lent as a block
  }
  auto local = [&](std::string_view name) {
    // An unknown name fails the check but does not stop the test; index 0 then merely keeps the
    // reference well formed.
    const std::optional<std::uint16_t> index = host.local_var_index(name);
    EXPECT_TRUE(index) << name;
    return VarRef{std::nullopt, VarSlot::Local{index.value_or(0), script::VarLetter::Float}};
  };
  EXPECT_EQ(*host.get_var(local("count")), Value::num(110));
  EXPECT_EQ(*host.get_var(local("total")), Value::num(22.5));
  EXPECT_EQ(*host.get_var(local("seen")), Value::num(110));
  // This reader turns the stored string id into its text, whereas get_var above hands out the
  // value as the variable holds it.
  EXPECT_EQ(script::read_var(host, local("text")), ScriptValue::str("0123456789"));
  const auto list = script::read_var(host, local("list"));
  ASSERT_TRUE(list && list->is_array());
  const script::ArrayEntry* entry = script::array_get(game.arrays, list->as_array()->id);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->entries.size(), 10u);
  EXPECT_EQ(entry->entries[9].second, ScriptValue::num(81));

  const ScriptInstance& instance = game.instances.at(owner);
  EXPECT_EQ(instance.vars.at(host.local_var_index("count").value_or(0)), Value::num(110));
  const auto saved = testing::save_game(game);
  ASSERT_TRUE(saved) << saved.error().message;
  // The saved instances are a sequence of pairs, so the owner is searched for by its first member.
  // The saved variables must equal the live ones, or values still in a block would be lost from
  // the save.
  const auto at = std::ranges::find(saved->instances, owner, &std::pair<InstanceOwner, ScriptInstance>::first);
  ASSERT_NE(at, saved->instances.end());
  EXPECT_EQ(at->second.vars, instance.vars);

  const Game traced = run_once(true);
  EXPECT_EQ(traced.instances.at(owner).vars, instance.vars);
  // String variables compare by id, so equal variables alone would not prove equal text. Comparing
  // the string tables as well does, and shows that both runs made and dropped the same entries.
  EXPECT_EQ(traced.arrays.strings, game.arrays.strings);
}

constexpr FormId REPLACED_SCRIPT = 0x4402;
constexpr FormId NEW_SCRIPT = 0x4403;

// The rock's instance runs a script; game code it calls drops that
// instance (as a respawn does) or gives the rock another script's
// instance. The run's writes after the call must land where each write
// lands when the game traces them one by one (no block): nothing the run
// held from before the call comes back into the new instance.
TEST(GameHost, WritesAfterGameCodeReplacedTheRunningInstanceGoWhereEachWriteGoes) {
  constexpr std::uint16_t game_code = testing::NO_HANDLER_OPCODE;
  const auto cooked = testing::cooked_game_with_scripts(
      {{REPLACED_SCRIPT, "ReplacedScript", "scn ReplacedScript\nint count\nfloat speed\nfloat kept\nBegin GameMode\nEnd\n"},
       {NEW_SCRIPT, "NewScript", "scn NewScript\nfloat other\nfloat more\nfloat third\nBegin GameMode\nEnd\n"}},
      [game_code](snap::GameData& data) {
        // Adds a library entry for the opcode under a name of its own; the fake machinery
        // installed in the run below is what acts on the call.
        script::FunctionEntry f;
        f.opcode = game_code;
        f.name = "ActedOut";
        data.script_library.functions.insert_or_assign(game_code, f);
      });
  const InstanceOwner owner = InstanceOwner::ref(sample::ROCK_REF);
  auto local = [](std::uint16_t index, bool float_letter) {
    return XExpr(XExpr::Var{
        VarRef{std::nullopt, VarSlot::Local{index, float_letter ? script::VarLetter::Float : script::VarLetter::Short}},
        false});
  };
  // count (1) and kept (3) are written before the call; speed (2) after it,
  // from count as the run then reads it.
  const std::vector<Stmt> body{
      Stmt::Eval{x::set(local(1, false), x::num(7))},
      Stmt::Eval{x::set(local(3, true), x::num(8))},
      Stmt::Eval{x::call(game_code, {}, x::num(sample::ROCK_REF))},
      Stmt::Eval{x::set(local(2, true), x::bin(script::XOp::Add, local(1, false), x::num(1)))},
      // A fraction into index 1: the script the instance runs now decides
      // whether it is kept.
      Stmt::Eval{x::set(local(1, false), x::num(7.5))},
  };
  // The instance is empty when the owner has none at the end, and lent_block tells which way the
  // run wrote its variables.
  struct Outcome {
    std::optional<ScriptInstance> instance;
    bool lent_block = false;
  };
  auto run = [&](bool rescript, bool traced) {
    Game g = cooked->new_game();
    g.config.trace_var_writes = traced;
    g.instances[owner].script = REPLACED_SCRIPT;
    // The starting values differ from what the body writes, 7 and 8, and from the new instance's
    // 40 and 50, so a stale value can be told by its number.
    g.instances[owner].vars = {{1, Value::num(3)}, {2, Value::num(0.5)}, {3, Value::num(4)}};
    testing::FakeRuns& runs = testing::install_fake_runs(g);
    runs.vanilla[game_code] = 0;
    runs.acted = [&](Game& game, const ScriptCall&, std::span<const snap::ArgValue>) -> std::optional<Result<double>> {
      // The instance goes away in the middle of the run that uses it. A pointer or reference to
      // its variables taken before the call is dead from here, so the host has to look the owner
      // up again.
      game.instances.erase(owner);
      if (rescript) game.instances[owner] = ScriptInstance{NEW_SCRIPT, {{1, Value::num(40)}, {2, Value::num(50)}}};
      return std::nullopt;
    };
    Outcome out;
    {
      // The inner scope matters: the host's destructor stores what the block still holds, so the
      // instance may only be copied out once the host is gone. The context is declared after the
      // host it uses and so is destroyed before it.
      GameHost host(g, *compiled_script(g, REPLACED_SCRIPT), LocalFrame::instance(owner));
      script::VmContext ctx(host, g.data.script_library);
      out.lent_block = ctx.frame != nullptr;
      EXPECT_TRUE(script::exec_stmts(ctx, body));
    }
    EXPECT_EQ(runs.function_calls.size(), 1u);
    if (auto it = g.instances.find(owner); it != g.instances.end()) out.instance = it->second;
    return out;
  };
  for (bool rescript : {false, true}) {
    SCOPED_TRACE(rescript ? "another script's instance" : "the instance dropped");
    const Outcome block = run(rescript, false);
    const Outcome traced = run(rescript, true);
    // Both are checked so the comparison means something: without them two runs of the same kind
    // would agree trivially.
    EXPECT_TRUE(block.lent_block);
    EXPECT_FALSE(traced.lent_block);
    ASSERT_TRUE(block.instance && traced.instance);
    // The traced run is the measure. In the dropped case this is also the only check on what 7.5
    // becomes at index 1, where no script says whether it is an integer.
    EXPECT_EQ(block.instance->vars, traced.instance->vars);
    EXPECT_EQ(block.instance->script, traced.instance->script);
    if (rescript) {
      // The new instance keeps its own values; only the write after the
      // call reaches it, computed from what it holds.
      EXPECT_EQ(block.instance->script, NEW_SCRIPT);
      // After the call the run reads index 1 as 40, so index 2 becomes 41. The 7.5 keeps its
      // fraction because the new script declares index 1 as a float. Index 3 must be absent: the 8
      // was written before the call and belongs to the instance that is gone.
      EXPECT_EQ(block.instance->vars,
                (std::map<std::uint16_t, Value>{{1, Value::num(7.5)}, {2, Value::num(41)}}));
    } else {
      // Of the dropped instance nothing comes back but the writes after,
      // kept for an owner with no script on record.
      EXPECT_EQ(block.instance->script, std::nullopt);
      // With the instance dropped, index 1 reads as 0, so index 2 becomes 0 + 1 = 1. A value of 8
      // here would mean that the 7 from before the call had survived in the block.
      ASSERT_TRUE(block.instance->vars.contains(2));
      EXPECT_EQ(block.instance->vars.at(2), Value::num(1));
      EXPECT_FALSE(block.instance->vars.contains(3));
    }
  }
}

}  // namespace
}  // namespace ziz::game
