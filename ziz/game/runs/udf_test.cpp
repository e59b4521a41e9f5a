/*
 * Runs small cooked scripts through the nested-call guard and checks what `call_udf` answers and
 * what it leaves behind. Besides the values and error texts, the tests look at the frame stack,
 * the nesting depth, the array store and the lambda entries, since a leak there would harm later
 * calls. One separate test covers the thread hooks that a worker thread uses.
 */
#include "ziz/game/runs/udf.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "testing/cpu_time.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

// The form ids the scripts below are cooked under. NO_FN and OBJECT have no Function block and so
// cannot be called as functions.
constexpr FormId FN_ADD = 0x4001, FN_NO_VALUE = 0x4002, FN_ZERO = 0x4003, NO_FN = 0x4004, FN_SELF = 0x4005,
                 FN_DEEP = 0x4006, FN_ARGS = 0x4007, FN_ARRAY = 0x4008, FN_COUNTER = 0x4009, OBJECT = 0x400A,
                 FN_FAILS = 0x400B, FN_GEN = 0x400C, FN_MAP_TO = 0x400D, FN_ARGS_HELD = 0x400E, FN_TRUE = 0x400F,
                 FN_SORT = 0x4010;

// Several scripts pack their results into decimal digits, so that a wrong part shows in the
// number: FnArgs turns 1, 2, 3 into 123, and a swapped pair would change it. FnDeep opens n frames
// and answers n. FnFails loops until the step limit stops it.
std::unique_ptr<testing::CookedGame> cooked_functions() {
  return testing::cooked_game_with_scripts({
      {FN_ADD, "FnAdd", "scn FnAdd\nint a\nint b\nBegin Function {a, b}\n  SetFunctionValue a + b\nEnd\n"},
      {FN_NO_VALUE, "FnNoValue", "scn FnNoValue\nint x\nBegin Function {}\n  let x := 1\nEnd\n"},
      {FN_ZERO, "FnZero", "scn FnZero\nBegin Function {}\n  SetFunctionValue 0\nEnd\n"},
      {NO_FN, "NoFn", "scn NoFn\nBegin GameMode\nEnd\n"},
      {FN_SELF, "FnSelf", "scn FnSelf\nBegin Function {}\n  SetFunctionValue GetBaseObject\nEnd\n"},
      {FN_DEEP, "FnDeep",
       "scn FnDeep\nint n\nBegin Function {n}\n  if n > 1\n    SetFunctionValue (Call FnDeep (n - 1)) + 1\n"
       "  else\n    SetFunctionValue 1\n  endif\nEnd\n"},
      {FN_ARGS, "FnArgs",
       "scn FnArgs\nint a\nint b\nint c\nBegin Function {a, b, c}\n  SetFunctionValue a * 100 + b * 10 + c\nEnd\n"},
      {FN_ARRAY, "FnArray",
       "scn FnArray\narray_var arr\nBegin Function {}\n  let arr := Ar_List 1, 2\n  SetFunctionValue arr\nEnd\n"},
      {FN_COUNTER, "FnCounter",
       "scn FnCounter\nint n\nref counter\nBegin Function {}\n"
       "  let counter := (begin function {}\n    let n += 1\n    SetFunctionValue n\n  end)\n"
       "  SetFunctionValue counter\nEnd\n"},
      {OBJECT, "ObjectScript",
       "scn ObjectScript\nint n\nref counter\nBegin GameMode\n"
       "  let counter := (begin function {}\n    let n += 1\n  end)\nEnd\n"},
      {FN_FAILS, "FnFails", "scn FnFails\nBegin Function {}\n  while 1\n  loop\nEnd\n"},
      // Arrays that FnArray returns, kept while other calls of the same
      // statement run.
      {FN_GEN, "FnGen",
       "scn FnGen\narray_var r\nfloat n\nBegin Function {}\n  let r := Ar_Generate 3, FnArray\n"
       "  let n := (Ar_Size r[0]) + (Ar_Size r[1]) * 10 + (Ar_Size r[2]) * 100 + r[0][1] * 1000\n"
       "  let r := Ar_Null\n  SetFunctionValue n\nEnd\n"},
      {FN_MAP_TO, "FnMapTo",
       "scn FnMapTo\narray_var r\narray_var e\narray_var t\nfloat n\nBegin Function {}\n"
       "  let r := Ar_MapTo (Ar_List 5, 6, 7), (begin function {e}\n    let t := Ar_List e[\"value\"]\n"
       "    SetFunctionValue t\n  end)\n"
       "  let n := r[0][0] + r[1][0] * 10 + r[2][0] * 100\n  let r := Ar_Null\n  SetFunctionValue n\nEnd\n"},
      {FN_ARGS_HELD, "FnArgsHeld",
       "scn FnArgsHeld\narray_var r\nfloat n\nBegin Function {}\n  let r := Ar_List (Call FnArray), (Call FnArray)\n"
       "  let n := (Ar_Size r[0]) * 10 + (Ar_Size r[1])\n  let r := Ar_Null\n  SetFunctionValue n\nEnd\n"},
      {FN_TRUE, "FnTrue", "scn FnTrue\nBegin Function {}\n  SetFunctionValue 1\nEnd\n"},
      // 450 texts of 16,384 characters sorted by a comparator that takes no
      // parameters and always says "before": n(n-1)/2 comparisons.
      {FN_SORT, "FnSort",
       "scn FnSort\narray_var r\nstring_var s\nint i\nBegin Function {}\n  let s := \"x\"\n"
       "  while i < 14\n    let s := s + s\n    let i += 1\n  loop\n  let r := Ar_Init 450, s\n"
       "  let r := Ar_CustomSort r, FnTrue\n  SetFunctionValue (Ar_Size r) * 100000 + Sv_Length r[449]\nEnd\n"},
  });
}

class Udf : public ::testing::Test {
 protected:
  // Must stay above `g`: members are initialised in the order they are declared, and the
  // initialiser of `g` uses this one.
  std::unique_ptr<testing::CookedGame> cooked = cooked_functions();
  Game g = [this] {
    Game game = cooked->new_game();
    // Low enough to end the endless loop of FnFails quickly; a test that needs more raises it.
    game.config.step_limit = 1000;
    return game;
  }();

  UdfResult call(const ScriptValue& callee, std::vector<ScriptValue> args = {},
                  script::CallReceiver receiver = {}, RunContext context = {}) {
    // Goes through the guard, as other callers do, and not straight to `call_udf`.
    return call_function_nested(g, callee, receiver, std::move(args), std::nullopt, NestedCallContext{context, {}});
  }
};

TEST_F(Udf, WhatIsCalled) {
  struct Case {
    ScriptValue callee;
    std::vector<ScriptValue> args;
    std::optional<double> value;  // else the error
    std::string error;
  };
  // The table covers the callee's kind, its lookup and the argument count. FnArgs with 5 alone
  // gives 5 * 100 + 0 * 10 + 0 = 500. The id 0xFE800123 lies in the range of lambda handles, so it
  // gets the lambda error and not the one about function scripts.
  const Case cases[] = {
      {ScriptValue::ref(FN_ADD), {ScriptValue::num(2), ScriptValue::num(3)}, 5, ""},
      {ScriptValue::num(FN_ADD + 0.7), {ScriptValue::num(2), ScriptValue::num(3)}, 5, ""},  // truncated
      {ScriptValue::str("FnAdd"), {}, std::nullopt, "Call needs a function script or a lambda"},
      {ScriptValue::array(1), {}, std::nullopt, "Call needs a function script or a lambda"},
      {ScriptValue::ref(0x99), {}, std::nullopt, "0x00000099 is not a function script"},
      {ScriptValue::ref(NO_FN), {}, std::nullopt, "NoFn has no Function block"},
      {ScriptValue::ref(0xFE800123), {}, std::nullopt, "an unknown lambda"},
      {ScriptValue::ref(FN_ARGS), {ScriptValue::num(5)}, 500, ""},  // unbound parameters keep 0
      {ScriptValue::ref(FN_ARGS),
       {ScriptValue::num(1), ScriptValue::num(2), ScriptValue::num(3), ScriptValue::num(4), ScriptValue::num(5)},
       123, ""},  // left-over arguments are dropped
      {ScriptValue::ref(FN_FAILS), {}, std::nullopt, "step budget of 1000 statements exceeded"},
  };
  // The cases share one game, so a frame left by one would also be there for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.callee));
    const UdfResult r = call(c.callee, c.args);
    if (c.value) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(*r, ScriptValue::num(*c.value));
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
    // Whatever happened, the frame stack and the run counters are back.
    EXPECT_TRUE(g.udf_frames.empty());
    EXPECT_EQ(g.nest_depth, 0u);
  }
}

TEST_F(Udf, TheReceiverIsTheRunsOwnReference) {
  using R = script::CallReceiver;
  const std::string none = "call called on no reference";
  // The four refusals: a number with a fraction, a number below 1, a number one past the 32-bit
  // range, and the null reference.
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Num{1.5}}).error(), none);
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Num{0}}).error(), none);
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Num{4294967296.0}}).error(), none);
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Ref{0}}).error(), none);
  // FnSelf answers the base object of its own reference, so getting ROCK shows that the run was
  // given ROCK_REF.
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Ref{sample::ROCK_REF}}).value(), ScriptValue::ref(sample::ROCK));
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{R::Num{double(sample::ROCK_REF)}}).value(),
            ScriptValue::ref(sample::ROCK));
  // None given: the caller's own reference, or none.
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{}, RunContext{sample::PISTOL_REF}).value(),
            ScriptValue::ref(sample::PISTOL));
  // A run without a reference is allowed when no receiver was named; the script then gets the null
  // reference from GetBaseObject.
  EXPECT_EQ(call(ScriptValue::ref(FN_SELF), {}, R{}, RunContext{}).value(), ScriptValue::ref(0));
}

TEST_F(Udf, SetValuesAndTheFlag) {
  EXPECT_EQ(call(ScriptValue::ref(FN_NO_VALUE)).value(), ScriptValue::num(0));
  // Both functions answer 0, and just the flag shows that the second one set it.
  EXPECT_FALSE(g.last_call_set_value);
  EXPECT_EQ(call(ScriptValue::ref(FN_ZERO)).value(), ScriptValue::num(0));
  EXPECT_TRUE(g.last_call_set_value);
}

TEST_F(Udf, ThirtyNestedCallsRunTheThirtyFirstFails) {
  // The innermost call answers 1 and each of the 29 around it adds 1, which makes 30. The empty
  // log shows that no statement was dropped on the way.
  EXPECT_EQ(call(ScriptValue::ref(FN_DEEP), {ScriptValue::num(30)}).value(), ScriptValue::num(30));
  ASSERT_TRUE(g.event_log.empty());
  // The 31st call fails; the statement of the 30th that made it is dropped
  // with a warning, so the 30th answers 0 and the chain two short.
  EXPECT_EQ(call(ScriptValue::ref(FN_DEEP), {ScriptValue::num(31)}).value(), ScriptValue::num(29));
  // The warning, then the host's trace of the statement it dropped.
  ASSERT_EQ(g.event_log.size(), 2u);
  // The refused call does not fail the whole chain: its error becomes a warning against the script
  // whose statement made the call. The 29 outer calls still add 1 each to the 0 below them.
  const auto* warning = g.event_log[0].event.as<event::ScriptWarning>();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->source, "FnDeep");
  EXPECT_EQ(warning->message, "more than 30 nested user-defined function calls");
  const auto* traced = g.event_log[1].event.as<event::StatementTraced>();
  ASSERT_NE(traced, nullptr);
  EXPECT_EQ(traced->unit, "FnDeep");
  EXPECT_TRUE(g.udf_frames.empty());
  EXPECT_EQ(g.nest_depth, 0u);
}

// A thread that ends after using its hooks ends cleanly (a worker of the
// nested-run guard does so after every deep run).
TEST(ThreadHooks, AThreadUsesTheProcesssHooksUntilItInstallsItsOwn) {
  // A provider that hits nothing; the test needs its identity and not its answers.
  struct NoHits : RayCastProvider {
    std::optional<RayHit> cast_ray(const std::array<float, 3>&, const std::array<float, 3>&, std::uint8_t) override {
      return std::nullopt;
    }
  };
  const auto provider = std::make_shared<NoHits>();
  const auto marker = std::make_shared<int>(1);
  thread_hooks().ray_cast = provider;
  // The lambda captures locals by reference, which holds because the join below waits for the
  // thread before they go.
  std::thread([&] {
    EXPECT_EQ(thread_hooks().ray_cast, provider);
    ThreadHooks own;
    {
      const ScopedThreadHooks installed(own);
      // The installed set replaces the process's hooks as a whole: `ray_cast` is empty here and
      // does not fall back to the provider.
      EXPECT_EQ(thread_hooks().ray_cast, nullptr);
      thread_hooks().second = marker;
    }
    // What was set while the hooks were installed is found in `own` after the scope ends, and the
    // thread no longer sees it.
    EXPECT_EQ(own.second, marker);
    EXPECT_EQ(thread_hooks().second, nullptr);
  }).join();
  // Clears the hooks so that the provider does not reach later tests.
  thread_hooks() = {};
}

TEST_F(Udf, AReturnedArrayIsLeftForTheCallerToKeep) {
  const UdfResult r = call(ScriptValue::ref(FN_ARRAY));
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_TRUE(r->is_array());
  const std::uint32_t id = r->as_array()->id;
  const script::ArrayEntry* entry = script::array_get(g.arrays, id);
  ASSERT_NE(entry, nullptr);
  // With no references left the array is still in the store. It goes at the next sweep unless the
  // caller takes a reference first.
  EXPECT_EQ(entry->refs, 0u);  // the function's variable and its frame both let go
  // The sweep has to be told of the array, or an unused result would stay for good.
  EXPECT_NE(std::ranges::find(g.arrays.new_ids, id), g.arrays.new_ids.end());
}

TEST_F(Udf, ReturnedArraysLiveUntilTheStatementThatAskedForThemEnds) {
  struct Case {
    FormId fn;
    double value;
    std::size_t left;  // arrays in the store after the call
  };
  // FnGen: three arrays of size 2 give 2 + 20 + 200, and the second element of the first, 2, adds
  // 2000. FnMapTo: 5 + 60 + 700. FnArgsHeld: 2 * 10 + 2. An array freed too early would change the
  // number.
  const Case cases[] = {
      {FN_GEN, 2222, 0},
      {FN_MAP_TO, 765, 0},
      {FN_ARGS_HELD, 22, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    // A new store for each case, so the count below belongs to this call alone.
    g.arrays = script::ArrayStore{};
    const UdfResult r = call(ScriptValue::ref(c.fn));
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, ScriptValue::num(c.value));
    // A script error inside a call can end as a warning and not as a failed result, so the log is
    // checked too.
    EXPECT_TRUE(g.event_log.empty());
    EXPECT_EQ(g.arrays.arrays.size(), c.left);
    EXPECT_EQ(g.arrays.open_lists, 0u);
  }
}

TEST_F(Udf, ACustomSortOfLongTextsFreesEachComparison) {
  // The comparator runs 450 * 449 / 2 = 101,025 times with a statement each, far beyond the
  // fixture's limit of 1000.
  g.config.step_limit = 1000000;
  // Processor time and not wall time, so that waiting for other processes does not count against
  // the bound.
  const auto start = ziz::testing::process_cpu_time();
  const UdfResult r = call(ScriptValue::ref(FN_SORT));
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_TRUE(r.has_value()) << r.error();
  // The text "x" doubled 14 times has 16,384 characters. The sum, 45,016,384, checks both that 450
  // items are left and that the last one kept its length.
  EXPECT_EQ(*r, ScriptValue::num(450 * 100000 + 16384));
  EXPECT_TRUE(g.arrays.arrays.empty());
  // 101,025 calls of the comparator; the checked build runs them many times
  // slower than the shipped one, but two lists of 16 KB kept per comparison
  // (3.3 GB) would not finish at all.
  EXPECT_LT(took, std::chrono::seconds(60));
}

TEST_F(Udf, ALambdaOfAFunctionKeepsItsOwnFrame) {
  const UdfResult handle = call(ScriptValue::ref(FN_COUNTER));
  ASSERT_TRUE(handle.has_value()) << handle.error();
  ASSERT_TRUE(handle->is_ref());
  EXPECT_GE(handle->as_ref()->id, LAMBDA_HANDLE_FIRST);
  // The calls answer 1, 2 and 3 because the lambda's variables are written back to its entry after
  // each run. FnCounter's own frame is gone by then.
  for (double expected : {1.0, 2.0, 3.0}) EXPECT_EQ(call(*handle).value(), ScriptValue::num(expected));
}

TEST_F(Udf, ALambdaOfAnObjectScriptChangesItsInstance) {
  const snap::CompiledScript* object = compiled_script(g, OBJECT);
  ASSERT_NE(object, nullptr);
  // Running the GameMode block on an instance frame ties the lambda it makes to the rock's
  // instance.
  const InstanceOwner owner = InstanceOwner::ref(sample::ROCK_REF);
  (void)run_handler_nested(g, *object, object->body.blocks[0].body, LocalFrame::instance(owner),
                           RunContext{sample::ROCK_REF}, std::nullopt);
  // Variables count from 1 in the order they are declared: `n` is 1 and `counter` is 2.
  const script::Value counter = find_script_var(g, owner, 2);
  ASSERT_TRUE(counter.is_ref() || counter.number != 0);
  const ScriptValue handle = ScriptValue::ref(script::stored_id(counter));
  ASSERT_TRUE(call(handle).has_value());
  ASSERT_TRUE(call(handle).has_value());
  // Each of the two calls added 1 to the instance's own `n`, with no writing back by the call.
  EXPECT_EQ(find_script_var(g, owner, 1), script::Value::num(2));
  // An instance frame has no locals of its own to hand back, so the entry captures nothing.
  EXPECT_FALSE(g.lambdas[g.lambda_handles.at(handle.as_ref()->id)].captured);
}

TEST_F(Udf, LambdaEntriesThatCannotRun) {
  // The first entry is a real lambda whose script is null, and the second has a script but a
  // number where the lambda should be. Each one reaches a different check in `resolve_callee`.
  g.lambdas.push_back(LambdaEntry{std::nullopt, "GoneUnit", std::make_shared<const XExpr>(XExpr::Lambda{}), nullptr,
                                  std::nullopt, 0xFE800100});
  // A handle maps to a place in the list, so the entry has to be pushed before its index is taken.
  g.lambda_handles[0xFE800100] = g.lambdas.size() - 1;
  g.lambdas.push_back(LambdaEntry{std::nullopt, "NoLambda", std::make_shared<const XExpr>(XExpr::Num{1, "1"}),
                                  compiled_script(g, FN_ADD), std::nullopt, 0xFE800101});
  g.lambda_handles[0xFE800101] = g.lambdas.size() - 1;
  EXPECT_EQ(call(ScriptValue::ref(0xFE800100)).error(), "the lambda's script GoneUnit is gone");
  EXPECT_EQ(call(ScriptValue::ref(0xFE800101)).error(), "an unknown lambda");
}

}  // namespace
}  // namespace ziz::game
