#include "ziz/game/host/game_host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace {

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

template <class E>
std::vector<E> events_of(const Game& g) {
  std::vector<E> out;
  for (const LoggedEvent& e : g.event_log)
    if (const E* ev = e.event.as<E>()) out.push_back(*ev);
  return out;
}

XExpr global_expr(std::uint16_t slot) { return XExpr::Var{VarRef{std::nullopt, VarSlot::Global{slot}}, false}; }

// One script expression run over a fresh game: the value it gives (or the
// error text it ends with), and what it must leave in the game.
struct HostCase {
  const char* what;
  std::function<void(Game&)> before;
  std::vector<XExpr> exprs;  // run in order; the last one's value is checked
  std::variant<ScriptValue, std::string> outcome;
  std::function<void(const Game&, const HostRun&)> after;
};

std::vector<HostCase> host_cases() {
  using SV = ScriptValue;
  std::vector<HostCase> cases;
  cases.push_back({"an integer variable stores the truncated number", nullptr,
                   {x::set(host_var_expr(hv::COUNT), x::num(2.75)), host_var_expr(hv::COUNT)}, SV::num(2),
                   [](const Game&, const HostRun& run) {
                     EXPECT_EQ(run.host.frame.as_own()->at(hv::COUNT), Value::num(2));
                   }});
  cases.push_back({"a float variable keeps the fraction", nullptr,
                   {x::set(host_var_expr(hv::SPEED, true), x::num(2.75)), host_var_expr(hv::SPEED, true)},
                   SV::num(2.75), nullptr});
  cases.push_back({"an unwritten variable reads 0", nullptr, {host_var_expr(hv::SPEED, true)}, SV::num(0), nullptr});
  cases.push_back({"a string variable holds its text in the game's values", nullptr,
                   {x::set(host_var_expr(hv::TEXT), x::str("caps")), host_var_expr(hv::TEXT)}, SV::str("caps"),
                   [](const Game& g, const HostRun& run) {
                     const Value id = run.host.frame.as_own()->at(hv::TEXT);
                     EXPECT_TRUE(g.arrays.strings.contains(static_cast<std::uint32_t>(id.number)));
                   }});
  cases.push_back({"a global reads the game's global", nullptr, {global_expr(4)}, SV::num(7), nullptr});
  cases.push_back({"a global write reaches the world and is recorded", nullptr,
                   {x::set(global_expr(4), x::num(3))}, SV::num(3), [](const Game& g, const HostRun&) {
                     EXPECT_EQ(sim::global_value(g.sim, gs::CCC_GLOBAL).value_or(-1), 3.0f);
                     EXPECT_EQ(events_of<event::GlobalSet>(g), (std::vector{event::GlobalSet{gs::CCC_GLOBAL, 3}}));
                   }});
  cases.push_back({"a global slot that holds no form", nullptr, {global_expr(2)},
                   std::string("global slot 2 is Some(Local(5))"), nullptr});
  cases.push_back({"a form slot gives its reference", nullptr, {x::ref(1)}, SV::ref(sample::ROCK_REF), nullptr});
  cases.push_back({"a local slot gives the variable's reference",
                   nullptr,
                   {x::set(host_var_expr(hv::TARGET, true), x::ref(1)), x::ref(2)},
                   SV::ref(sample::ROCK_REF),
                   nullptr});
  cases.push_back({"an unmapped slot", nullptr, {x::ref(3)},
                   std::string("reference slot 3 holds unmapped FormID 0x0A000123"), nullptr});
  cases.push_back({"a slot past the list", nullptr, {x::ref(9)}, std::string("reference slot 9 is not in the list"),
                   nullptr});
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
  // A function of the table that the game does not answer yet.
  const std::uint16_t unbound = unbound_native_opcodes().front();
  cases.push_back({"a built-in with no handler yet is reported unhandled", nullptr,
                   {x::call(unbound, {}, x::ref(1))}, SV::num(0), [unbound](const Game& g, const HostRun&) {
                     const auto u = events_of<event::FunctionUnhandled>(g);
                     ASSERT_EQ(u.size(), 1u);
                     EXPECT_EQ(u[0].opcode, fmt::format("0x{:04X}", unbound));
                     EXPECT_EQ(u[0].unit, "HostUnit.esp");
                   }});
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
  cases.push_back({"a lambda gets a handle that names no record", nullptr,
                   {XExpr(testing::sample_unit_lambda())}, SV::ref(LAMBDA_HANDLE_FIRST),
                   [](const Game& g, const HostRun&) {
                     ASSERT_EQ(g.lambdas.size(), 1u);
                     EXPECT_EQ(g.lambdas[0].unit, "HostUnit.esp");
                     EXPECT_EQ(g.lambda_handles.at(LAMBDA_HANDLE_FIRST), 0u);
                   }});
  cases.push_back({"a lambda's handle passes over one a saved lambda holds",
                   [](Game& g) {
                     g.lambdas.push_back(LambdaEntry{});
                     g.lambdas.back().handle = LAMBDA_HANDLE_FIRST;
                     g.lambda_handles.emplace(LAMBDA_HANDLE_FIRST, 0);
                   },
                   {XExpr(testing::sample_unit_lambda())},
                   SV::ref(LAMBDA_HANDLE_FIRST + 1),
                   nullptr});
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
    Game game = cooked->new_game();
    if (c.before) c.before(game);
    HostRun run(game);
    script::VmResult<ScriptValue> last = ScriptValue::num(0);
    for (const XExpr& e : c.exprs) {
      last = run.eval(e);
      if (!last) break;
    }
    if (const auto* want = std::get_if<ScriptValue>(&c.outcome)) {
      ASSERT_TRUE(last) << last.error().display();
      EXPECT_EQ(*last, *want);
    } else {
      ASSERT_FALSE(last);
      EXPECT_EQ(last.error().text, std::get<std::string>(c.outcome));
    }
    if (c.after) c.after(game, run);
  }
}

TEST(GameHost, PrintedLinesAndScriptErrorsReachTheConsole) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  ASSERT_TRUE(run.eval(x::call("PrintC", {x::str("hello %g"), x::num(3)})));
  ASSERT_TRUE(run.eval(x::call("sv_RegexReplace", {x::str("a"), x::str("no separator")})));
  EXPECT_EQ(game.console_output,
            (std::vector<std::string>{"hello 3",
                                      "Script error in HostUnit.esp: sv_regexreplace needs \"replacement|pattern\""}));
  EXPECT_EQ(events_of<event::ScriptPrinted>(game), (std::vector{event::ScriptPrinted{"HostUnit.esp", "hello 3"}}));
  ASSERT_EQ(events_of<event::ScriptFailure>(game).size(), 1u);
}

TEST(GameHost, AStopRequestEndsTheListAfterItsStatement) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  const std::vector<Stmt> body{
      Stmt::Eval{x::set(host_var_expr(hv::COUNT), x::num(1))},
      Stmt::Eval{x::set(host_var_expr(hv::SPEED, true), x::num(1))},
  };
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
  EXPECT_EQ(outer.host.shared_step_counter(), inner.host.shared_step_counter());
  const std::vector<Stmt> body{Stmt::Eval{x::num(1)}};
  ASSERT_TRUE(script::exec_stmts(outer.ctx, body));
  const std::uint64_t after_outer = game.run_steps;
  EXPECT_GT(after_outer, 0u);
  ASSERT_TRUE(script::exec_stmts(inner.ctx, body));
  EXPECT_EQ(game.run_steps, 2 * after_outer);
}

TEST(GameHost, VariableBindingsKeepTheirPlaces) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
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
  auto local = [](std::uint16_t i) { return VarRef{std::nullopt, VarSlot::Local{i, script::VarLetter::Short}}; };
  EXPECT_EQ(run.host.var_kind(local(hv::TEXT)), 1u);
  EXPECT_EQ(run.host.var_kind(local(hv::LIST)), 2u);
  EXPECT_EQ(run.host.var_kind(local(hv::COUNT)), 0u);
  EXPECT_EQ(run.host.local_var_index("SPEED"), hv::SPEED);
  EXPECT_EQ(run.host.local_var_index("nothing"), std::nullopt);
  EXPECT_EQ(run.host.local_var_name(local(hv::TARGET)), "target");
  EXPECT_EQ(run.host.unit_mod_key(), "hostunit.esp");
  HostRun console(game, testing::host_unit("console"));
  EXPECT_EQ(console.host.unit_mod_key(), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
