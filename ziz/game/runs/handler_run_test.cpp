#include "ziz/game/runs/handler_run.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;

constexpr FormId FN_ONE = 0x4201, FN_THREE = 0x4202, FN_KILL = 0x4203, KILLS_TWO = 0x4204, KILL_THEN_FAIL = 0x4205,
                 RETURNS = 0x4206, FALLS_OFF = 0x4207, FN_DEEP = 0x4208, FN_DIED = 0x4209, RAIDER_DIES = 0x420A;

testing::ScriptSource digit(FormId id, const std::string& name, int d) {
  return {id, name, fmt::format("scn {}\nBegin Function {{}}\n  set RunsA to RunsA * 10 + {}\nEnd\n", name, d)};
}

std::unique_ptr<testing::CookedGame> cooked_runs() {
  return testing::cooked_game_with_scripts({
      digit(FN_ONE, "FnOne", 1),
      digit(FN_THREE, "FnThree", 3),
      {FN_DIED, "FnDied", "scn FnDied\nref dead\nBegin Function {dead}\n  set RunsA to RunsA * 10 + 7\nEnd\n"},
      // RunsB keeps what RunsA was right after the kills.
      {FN_KILL, "FnKill", "scn FnKill\nBegin Function {}\n  Kill\n  set RunsB to RunsA + 5\nEnd\n"},
      {KILLS_TWO, "KillsTwo", "scn KillsTwo\nBegin GameMode\n  Kill\n  Kill\n  set RunsB to RunsA + 5\nEnd\n"},
      {KILL_THEN_FAIL, "KillThenFail", "scn KillThenFail\nBegin GameMode\n  Kill\n  while 1\n  loop\nEnd\n"},
      {RETURNS, "Returns", "scn Returns\nBegin GameMode\n  set RunsA to 1\n  return\n  set RunsA to 2\nEnd\n"},
      {FALLS_OFF, "FallsOff", "scn FallsOff\nBegin GameMode\n  set RunsA to 1\nEnd\n"},
      {FN_DEEP, "FnDeep",
       "scn FnDeep\nint n\nBegin Function {n}\n  if n > 1\n    SetFunctionValue (Call FnDeep (n - 1)) + 1\n"
       "  else\n    SetFunctionValue 1\n  endif\nEnd\n"},
      // The raider's OnDeath blocks: any killer, then the player only.
      {RAIDER_DIES, "RaiderDies",
       "scn RaiderDies\nBegin GameMode\n  set RunsA to RunsA * 10 + 9\nEnd\n"
       "Begin GameMode\n  set RunsA to RunsA * 10 + 8\nEnd\n"},
  }, [](snap::GameData& d) {
    snap::CompiledScript& dies = d.scripts[d.script_index.at(RAIDER_DIES)];
    for (auto& b : dies.body.blocks) b.event = BLOCK_ON_DEATH;
    dies.body.blocks[1].params =
        std::vector<script::Arg>{script::Arg::Int{static_cast<std::int32_t>(PLAYER_REF)}};
    d.base_scripts[sample::RAIDER] = RAIDER_DIES;
    d.script_library.block_names[BLOCK_ON_DEATH] = "OnDeath";
  });
}

class Runs : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = cooked_runs();
  Game g = [this] {
    Game game = cooked->new_game();
    game.config.step_limit = 1000;
    return game;
  }();

  void SetUp() override {
    // OnDeath handlers that tell the two victims apart.
    g.event_handlers = {
        EventHandler{"ondeath", "OnDeath", {{1, ScriptValue::ref(sample::RAIDER_REF)}}, ScriptValue::ref(FN_ONE), 0,
                     1, 0},
        EventHandler{"ondeath", "OnDeath", {{1, ScriptValue::ref(sample::ROCK_REF)}}, ScriptValue::ref(FN_THREE), 1,
                     1, 0},
    };
  }

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  HandlerOutcome run_block(FormId script) {
    const snap::CompiledScript* unit = compiled_script(g, script);
    EXPECT_NE(unit, nullptr);
    return run_handler_nested(g, *unit, unit->body.blocks.at(0).body, LocalFrame::own(), RunContext{},
                              std::nullopt);
  }
  std::vector<event::ScriptFailure> failures() const {
    std::vector<event::ScriptFailure> out;
    for (const LoggedEvent& e : g.event_log)
      if (const auto* f = e.event.as<event::ScriptFailure>()) out.push_back(*f);
    return out;
  }
};

TEST_F(Runs, AResumePositionPastThirtyTwoBitsResumesNothing) {
  // Returns: set RunsA to 1, return, set RunsA to 2. Position 1 resumes
  // after the return; 2^32 + 1 is no position and must not wrap onto it.
  const snap::CompiledScript* unit = compiled_script(g, RETURNS);
  ASSERT_NE(unit, nullptr);
  const std::span<const script::Stmt> body = unit->body.blocks.at(0).body;
  run_handler_nested(g, *unit, body, LocalFrame::own(), RunContext{}, ResumePath{{1, 0}});
  EXPECT_EQ(global(RUNS_A), 2.0f);
  ziz::ignore(sim::set_global(g.sim, RUNS_A, 0), "the fixture's game defines the global");
  run_handler_nested(g, *unit, body, LocalFrame::own(), RunContext{}, ResumePath{{(std::uint64_t{1} << 32) + 1, 0}});
  EXPECT_EQ(global(RUNS_A), 0.0f);
}

// Kills come from game code; a handler run under way is what defers them.
TEST_F(Runs, AKillWhileOnlyAFunctionRunsRaisesOnDeathAtOnce) {
  g.nest_depth = 1;  // a function called from game code, no handler open
  kill_actor(g, sample::RAIDER_REF, std::nullopt);
  EXPECT_EQ(global(RUNS_A), 19.0f);  // its OnDeath handler, then its OnDeath block
  EXPECT_TRUE(g.deferred_deaths.empty());
  EXPECT_TRUE(g.extra.at(sample::RAIDER_REF).dead);
}

TEST_F(Runs, TheOnDeathBlockGetsTheKiller) {
  struct Case {
    const char* what;
    std::optional<FormId> killer;
    bool deferred;
    float digits;  // the OnDeath handler, then the blocks that ran
  };
  const Case cases[] = {
      {"no killer", std::nullopt, false, 19},
      {"the player", PLAYER_REF, false, 198},
      {"another actor", sample::ROCK_REF, false, 19},
      {"the player, drained after a handler", PLAYER_REF, true, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
    actor_entry_mut(g, sample::RAIDER_REF).dead = false;
    if (c.deferred) g.handler_depth = 1;
    kill_actor(g, sample::RAIDER_REF, c.killer);
    if (c.deferred) {
      EXPECT_EQ(global(RUNS_A), 0.0f);
      g.handler_depth = 0;
      drain_deferred_deaths(g);
    }
    EXPECT_EQ(global(RUNS_A), c.digits);
    EXPECT_EQ(g.event_log.back().event, GameEvent(event::ScriptBlockRun{"RaiderDies", "OnDeath", sample::RAIDER_REF}));
  }
}

TEST_F(Runs, KillsInAHandlerWaitForTheOutermostEndAndRunInOrder) {
  // The JohnnyGuitar died handler counts each kill after its OnDeath handlers.
  g.form_event_handlers = {FormEventHandler{ScriptValue::ref(FN_DIED), 1, std::nullopt}};
  g.touched_actors.emplace();
  actor_entry_mut(g, sample::RAIDER_REF).teammate = true;
  g.handler_depth = 1;
  kill_actor(g, sample::ROCK_REF, std::nullopt);
  kill_actor(g, sample::RAIDER_REF, std::nullopt);
  EXPECT_EQ(global(RUNS_A), 0.0f);
  EXPECT_EQ(g.deferred_deaths.size(), 2u);
  EXPECT_TRUE(g.extra.at(sample::RAIDER_REF).teammate);  // kept until the deaths are drained

  // A nested handler run ends: the outer one is still open.
  (void)run_block(KILLS_TWO);
  EXPECT_EQ(g.deferred_deaths.size(), 2u);
  EXPECT_EQ(global(RUNS_B), 5.0f);

  // The outermost one ends: the rock's sequence, then the raider's.
  g.handler_depth = 0;
  (void)run_block(KILLS_TWO);
  EXPECT_EQ(global(RUNS_B), 5.0f);  // nothing ran while the handler did
  EXPECT_EQ(global(RUNS_A), 37179.0f);  // handler, kill statistics, OnDeath block
  EXPECT_TRUE(g.deferred_deaths.empty());
  EXPECT_FALSE(g.extra.at(sample::RAIDER_REF).teammate);
  EXPECT_TRUE(g.touched_actors->contains(sample::ROCK_REF));
  EXPECT_TRUE(g.touched_actors->contains(sample::RAIDER_REF));
  EXPECT_EQ(g.handler_depth, 0u);
  EXPECT_EQ(g.nest_depth, 0u);

  // The dead die once.
  ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
  kill_actor(g, sample::RAIDER_REF, std::nullopt);
  EXPECT_EQ(global(RUNS_A), 0.0f);
}

TEST_F(Runs, ADeathBeforeAFailureIsStillDrained) {
  g.handler_depth = 1;
  kill_actor(g, sample::RAIDER_REF, std::nullopt);
  g.handler_depth = 0;
  const HandlerOutcome out = run_block(KILL_THEN_FAIL);
  EXPECT_EQ(out, HandlerOutcome{});
  std::vector<event::ScriptFailure> failed = failures();
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back(), (event::ScriptFailure{"KillThenFail", "step budget of 1000 statements exceeded"}));
  EXPECT_EQ(global(RUNS_A), 19.0f);
}

TEST_F(Runs, ADrainedDeathMakesNoEntryForAnActorThatLostIt) {
  g.handler_depth = 1;
  kill_actor(g, sample::RAIDER_REF, std::nullopt);
  g.extra.erase(sample::RAIDER_REF);  // as a respawn of its cell does before the handler ends
  g.handler_depth = 0;
  drain_deferred_deaths(g);
  EXPECT_EQ(global(RUNS_A), 19.0f);  // its handler and OnDeath block still ran
  EXPECT_FALSE(g.extra.contains(sample::RAIDER_REF));
}

TEST_F(Runs, ReturnedIsTheReturnFlow) {
  EXPECT_TRUE(run_block(RETURNS).returned);
  EXPECT_EQ(global(RUNS_A), 1.0f);
  EXPECT_FALSE(run_block(FALLS_OFF).returned);
}

TEST_F(Runs, TheNestingLimit) {
  g.handler_depth = MAX_HANDLER_NESTING - 1;  // this run is the 256th
  (void)run_block(FALLS_OFF);
  EXPECT_EQ(global(RUNS_A), 1.0f);
  EXPECT_TRUE(failures().empty());
  EXPECT_EQ(g.handler_depth, MAX_HANDLER_NESTING - 1);

  ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
  g.handler_depth = MAX_HANDLER_NESTING;  // the 257th
  (void)run_block(FALLS_OFF);
  EXPECT_EQ(global(RUNS_A), 0.0f);
  EXPECT_EQ(failures(), (std::vector{event::ScriptFailure{"FallsOff", "nesting deeper than 256"}}));
  EXPECT_EQ(g.handler_depth, MAX_HANDLER_NESTING);
  EXPECT_EQ(g.nest_depth, 0u);
}

// Threads that count the workers asked for, and run them here or refuse.
struct CountingThreads final : NestThreads {
  bool refuse = false;
  std::vector<std::string> names;
  std::vector<std::size_t> stacks;
  bool run_scoped(std::string_view name, std::size_t stack_bytes, const std::function<void()>& body) override {
    names.emplace_back(name);
    stacks.push_back(stack_bytes);
    if (refuse) return false;
    body();
    return true;
  }
};

TEST_F(Runs, DeepRunsMoveToAWorker) {
  CountingThreads threads;
  ScopedNestThreads installed(threads);
  // The outermost call stays on this thread however small the limit.
  g.nest_stack_limit = 0;
  EXPECT_EQ(call_function_nested(g, ScriptValue::ref(FN_DEEP), {}, {ScriptValue::num(1)}, std::nullopt, {}).value(),
            ScriptValue::num(1));
  EXPECT_TRUE(threads.names.empty());
  // Each nested call past the limit runs on a worker with the same result.
  EXPECT_EQ(call_function_nested(g, ScriptValue::ref(FN_DEEP), {}, {ScriptValue::num(4)}, std::nullopt, {}).value(),
            ScriptValue::num(4));
  EXPECT_EQ(threads.names, (std::vector<std::string>(3, "tmr-script-nest")));
  EXPECT_EQ(threads.stacks, (std::vector<std::size_t>(3, 0x100000)));
  EXPECT_EQ(g.nest_depth, 0u);
}

TEST_F(Runs, ARunThatNeedsAWorkerAndCannotHaveOneFails) {
  CountingThreads threads;
  threads.refuse = true;
  ScopedNestThreads installed(threads);
  g.nest_stack_limit = 0;
  // The inner call fails; its caller's statement is dropped with a warning.
  EXPECT_EQ(call_function_nested(g, ScriptValue::ref(FN_DEEP), {}, {ScriptValue::num(2)}, std::nullopt, {}).value(),
            ScriptValue::num(0));
  bool warned = false;
  for (const LoggedEvent& e : g.event_log)
    if (const auto* w = e.event.as<event::ScriptWarning>()) warned |= w->message == NEST_THREAD_REFUSED;
  EXPECT_TRUE(warned);
  EXPECT_TRUE(g.udf_frames.empty());
}

TEST_F(Runs, TheWorkerThreadMeasuresItsOwnStack) {
  // Real threads: every nested call crosses the limit, so each runs on a
  // worker started by the one before it.
  g.nest_stack_limit = 0;
  EXPECT_EQ(call_function_nested(g, ScriptValue::ref(FN_DEEP), {}, {ScriptValue::num(6)}, std::nullopt, {}).value(),
            ScriptValue::num(6));
  EXPECT_EQ(g.nest_depth, 0u);
}

TEST_F(Runs, SecondsPassedOfACall) {
  g.config.frame_seconds = 1.0 / 60;
  EXPECT_EQ(call_seconds(g), 1.0 / 60);
  g.time_frozen = true;
  EXPECT_EQ(call_seconds(g), 0);
  g.time_frozen = false;
  g.menu_hold = true;
  EXPECT_EQ(call_seconds(g), 0);
}

}  // namespace
}  // namespace ziz::game
