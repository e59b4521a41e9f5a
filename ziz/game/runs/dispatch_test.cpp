/*
 * Checks how events reach scripts: which handler filters match, how many parameters a callable
 * takes, how compiled units and item blocks run, and when a reference is queued for OnLoad. Most
 * tests set fields of a game directly, call one dispatch function, then read the event log and the
 * calls, block runs and reputation checks a fake recorded. Tests that need other game data change
 * a copy of the sample data, write a second cooked game from it and install a fake there as well.
 * One test goes without the fake, so that a real function script runs.
 */
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/dispatch.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

// Members are initialised in the order they are declared, and each needs the one before it: the
// game is made from the cooked data, and the fake is installed into that game. They are destroyed
// in reverse, so the cooked data outlives the game. A test that makes its own game must install a
// fake there too, because runs belongs to g.
class Dispatch : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  testing::FakeRuns& runs = testing::install_fake_runs(g);
};

// Each row gives a filter, the event's value, the flag and the expected answer. The rows pin these
// rules: a number never equals a reference with the same digits, a reference filter also matches
// through the value's base form or a form list holding that base, and text is compared whole but
// without regard to case.
TEST_F(Dispatch, FilterValues) {
  g.form_lists[0x7000] = {sample::PISTOL};
  // An array filter matches when one of its elements does, here the number 3 or the text "Rock",
  // and only with the flag set. Id 999 is not created by this test, and a filter naming it matches
  // nothing.
  const std::uint32_t list = script::new_array(g.arrays, script::ArrayKind::List,
                                               {{0.0, ScriptValue::num(3)}, {1.0, ScriptValue::str("Rock")}});
  struct Case {
    ScriptValue filter, value;
    std::uint8_t flag;
    bool match;
  };
  const Case cases[] = {
      {ScriptValue::num(2), ScriptValue::num(2), 0, true},
      {ScriptValue::num(2), ScriptValue::ref(2), 0, false},
      {ScriptValue::ref(sample::PISTOL_REF), ScriptValue::ref(sample::PISTOL_REF), 0, true},
      {ScriptValue::ref(sample::PISTOL), ScriptValue::ref(sample::PISTOL_REF), 0, true},  // its base
      {ScriptValue::ref(0x7000), ScriptValue::ref(sample::PISTOL_REF), 0, true},          // a list of its base
      {ScriptValue::ref(0x7000), ScriptValue::ref(sample::ROCK_REF), 0, false},
      {ScriptValue::ref(sample::PISTOL), ScriptValue::num(sample::PISTOL), 0, false},
      {ScriptValue::str("ROCK"), ScriptValue::str("rock"), 0, true},
      {ScriptValue::str("ROCK"), ScriptValue::str("rocks"), 0, false},
      {ScriptValue::array(list), ScriptValue::num(3), 1, true},
      {ScriptValue::array(list), ScriptValue::str("rock"), 1, true},
      {ScriptValue::array(list), ScriptValue::num(3), 0, false},  // the flag is clear
      {ScriptValue::array(999), ScriptValue::num(3), 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(event_filter_match(g, c.filter, c.value, c.flag), c.match);
}

// The number in front of each filter says which value it looks at: 1 and up count the event's
// arguments from one, and 0 stands for the reference passed separately as the last parameter. A
// handler with no filters accepts every event.
TEST_F(Dispatch, HandlerFilters) {
  EventHandler h;
  EXPECT_TRUE(event_filters_match(g, h, {}, std::nullopt));
  h.filters = {{2, ScriptValue::num(1)}};
  const ScriptValue one[] = {ScriptValue::num(1)};
  const ScriptValue two[] = {ScriptValue::num(0), ScriptValue::num(1)};
  // The filter asks for argument 2 and only one was given, so it fails even though that one
  // argument equals 1. With the arguments 0 and 1, the second is 1 and the filter passes.
  EXPECT_FALSE(event_filters_match(g, h, one, std::nullopt));
  EXPECT_TRUE(event_filters_match(g, h, two, std::nullopt));
  h.filters = {{0, ScriptValue::ref(0x50)}};
  // Position 0 does not fall back to the arguments: without a reference the filter fails, and with
  // 0x50 it passes on the same arguments.
  EXPECT_FALSE(event_filters_match(g, h, two, std::nullopt));
  EXPECT_TRUE(event_filters_match(g, h, two, 0x50u));
}

// A lambda's arity is its number of parameters, and a script's arity is the number its Function
// block declares. No answer is different from 0: it means the value is not something that can be
// called this way.
TEST_F(Dispatch, CallableArity) {
  XExpr::Lambda two;
  two.params.resize(2);
  g.lambdas.push_back(LambdaEntry{std::nullopt, "u", std::make_shared<const XExpr>(two), nullptr, std::nullopt, 0xFE800000});
  // The handle maps to a position in g.lambdas, so the values 0 and 1 must follow the order in
  // which the two entries are pushed.
  g.lambda_handles[0xFE800000] = 0;
  // This entry has a valid handle but its expression is a plain number, so its arity below is
  // empty.
  g.lambdas.push_back(LambdaEntry{std::nullopt, "u", std::make_shared<const XExpr>(XExpr::Num{1, "1"}), nullptr,
                                  std::nullopt, 0xFE800001});
  g.lambda_handles[0xFE800001] = 1;
  snap::CompiledScript function;
  function.body.blocks = {script::ScriptBlock{BLOCK_FUNCTION, std::nullopt, {}}};
  g.compiled_scripts[0xFE200000] = function;
  // The first script was stored as a copy, so giving the local one three parameters leaves
  // 0xFE200000 with none.
  function.body.blocks[0].params = std::vector<script::Arg>(3);
  g.compiled_scripts[0xFE200001] = function;
  EXPECT_EQ(callable_arity(g, ScriptValue::ref(0xFE800000)), 2u);
  // A plain number that equals a handle is accepted as the callable, unlike in the filters, where
  // numbers and references stay apart.
  EXPECT_EQ(callable_arity(g, ScriptValue::num(0xFE800000)), 2u);
  EXPECT_EQ(callable_arity(g, ScriptValue::ref(0xFE800001)), std::nullopt);
  EXPECT_EQ(callable_arity(g, ScriptValue::ref(0xFE200000)), 0u);  // no parameter list
  EXPECT_EQ(callable_arity(g, ScriptValue::ref(0xFE200001)), 3u);
  EXPECT_EQ(callable_arity(g, ScriptValue::ref(LAMBDA_SCRIPT)), std::nullopt);  // no Function block
  EXPECT_EQ(callable_arity(g, ScriptValue::str("x")), std::nullopt);
}

// A handler runs when its last field equals the event's kind and each of its filters accepts the
// value at the same position. An empty filter accepts anything, but a filter with a value fails
// when the event has no value there.
TEST_F(Dispatch, JohnnyGuitarHandlers) {
  g.jg_handlers = {
      JgHandler{{ScriptValue::num(0)}, ScriptValue::ref(1), 0, 7},             // kind 7: 0 matches anything
      JgHandler{{ScriptValue::ref(sample::PISTOL)}, ScriptValue::ref(2), 0, 7},
      JgHandler{{std::nullopt, ScriptValue::num(5)}, ScriptValue::ref(3), 0, 7},  // second value missing
      JgHandler{{}, ScriptValue::ref(4), 0, 3},                                 // another kind
  };
  runs.failing_callables[2] = "boom";
  // One filter value is passed. The first handler accepts it through its 0 and the second because
  // the reference's base is PISTOL. The third wants 5 as a second value, and the fourth is of
  // another kind, so two calls remain.
  dispatch_jg_event(g, 7, std::vector{ScriptValue::ref(sample::PISTOL_REF)}, {ScriptValue::num(1)});
  ASSERT_EQ(runs.calls.size(), 2u);
  EXPECT_EQ(runs.calls[0].callable, ScriptValue::ref(1));
  EXPECT_EQ(runs.calls[1].callable, ScriptValue::ref(2));
  // The failing callable is still recorded as a call, and its message ends up in the event log
  // instead of stopping the test.
  ASSERT_EQ(g.event_log.size(), 1u);
  EXPECT_EQ(g.event_log[0].event, GameEvent(event::ScriptFailure{"JohnnyGuitar event handler", "boom"}));

  runs.calls.clear();
  // The two handlers differ in the third field, 2 against 3. With 2 the number 2.75 arrives as 2,
  // with 3 it arrives unchanged, and the text is passed on as it is both times.
  g.jg_handlers = {JgHandler{{}, ScriptValue::ref(1), 2, 4}, JgHandler{{}, ScriptValue::ref(2), 3, 4}};
  dispatch_jg_event(g, 4, {}, {ScriptValue::num(2.75), ScriptValue::str("s")});
  ASSERT_EQ(runs.calls.size(), 2u);
  EXPECT_EQ(runs.calls[0].args, (std::vector{ScriptValue::num(2), ScriptValue::str("s")}));
  EXPECT_EQ(runs.calls[1].args, (std::vector{ScriptValue::num(2.75), ScriptValue::str("s")}));
}

TEST(DispatchRuns, JohnnyGuitarActorValuesAreWholeUnlessTheOptionIsOdd) {
  // The function keeps its first argument in the global, which the test reads.
  auto cooked = testing::cooked_game_with_scripts(
      {{0x4001, "FnKeep", "scn FnKeep\nfloat v\nstring_var s\nBegin Function {v, s}\n  set iJIPCCCModIndex to v\nEnd\n"}});
  Game g = cooked->new_game();
  // Assigning the whole list leaves one handler at a time, so the global read afterwards can only
  // come from that handler's option.
  g.jg_handlers = {JgHandler{{}, ScriptValue::ref(0x4001), 2, 4}};
  dispatch_jg_event(g, 4, {}, {ScriptValue::num(2.75), ScriptValue::str("s")});
  EXPECT_EQ(sim::global_value(g.sim, CCC_GLOBAL).value(), 2.0f);
  g.jg_handlers = {JgHandler{{}, ScriptValue::ref(0x4001), 3, 4}};
  dispatch_jg_event(g, 4, {}, {ScriptValue::num(2.75), ScriptValue::str("s")});
  // 2.75 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(sim::global_value(g.sim, CCC_GLOBAL).value(), 2.75f);
}

// The result is false when the run itself recorded a failure under the unit's own name. Older log
// entries must not count, because the log is kept across runs.
TEST_F(Dispatch, CompiledUnitsReportTheirFailures) {
  snap::CompiledScript unit;
  unit.header.unit_name = "Once";
  EXPECT_TRUE(run_compiled_unit(g, unit, RunContext{}));
  // A failure recorded before the run does not count, nor one of another unit.
  record_event(g, event::ScriptFailure{"Once", "earlier"});
  EXPECT_TRUE(run_compiled_unit(g, unit, RunContext{}));
  // A strict run fails at a call that cannot be made.
  g.config.stop_on_error = true;
  // The body becomes a single call statement whose target is the text "text". That is neither a
  // function script nor a lambda, so with stop_on_error set the unit logs the failure under its
  // name and reports false.
  unit.body.top = {script::Stmt::Eval{script::XExpr::Call{
      script::XCall{std::nullopt, script::FuncId::Name{"call"}, {script::XExpr(script::XExpr::Str{"text"})}}}}};
  EXPECT_FALSE(run_compiled_unit(g, unit, RunContext{}));
  EXPECT_EQ(g.event_log.back().event, GameEvent(event::ScriptFailure{"Once", "Call needs a function script or a lambda"}));
}

// The game data must be changed before the cooked game is written, since the new game is made from
// what was written. PISTOL gets a script with an OnAdd and an OnEquip block, while HAT stays
// without one.
TEST_F(Dispatch, ItemBlocksAndTheItemAddedEvent) {
  snap::GameData data = testing::sample_game_data();
  data.base_scripts[sample::PISTOL] = ROCK_SCRIPT;
  data.scripts[1].body.blocks = {script::ScriptBlock{BLOCK_ON_ADD, std::nullopt, {}},
                                 script::ScriptBlock{BLOCK_ON_EQUIP, std::nullopt, {}}};
  // Only OnAdd is given a name, which is why the equip run at the end is logged with "?" as its
  // block.
  data.script_library.block_names = {{BLOCK_ON_ADD, "OnAdd"}};
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game h = other->new_game();
  testing::FakeRuns& fake = testing::install_fake_runs(h);

  run_item_block(h, 0x50, sample::HAT, BLOCK_ON_ADD, {});  // no script: nothing
  run_item_block(h, 0x50, sample::PISTOL, BLOCK_ON_UNEQUIP, {});  // no such block
  EXPECT_TRUE(fake.block_runs.empty());

  // A handler filtered on the item and the container, whose callable is no
  // function script: its reported failure shows the event's values.
  h.event_handlers.push_back(EventHandler{"showoff:onadd", "ShowOff:OnAdd",
                                          {{1, ScriptValue::ref(sample::PISTOL)}, {2, ScriptValue::ref(0x50)}},
                                          ScriptValue::ref(0x99), 0, 1, 0});
  // Both filters match, as argument 1 is the item and argument 2 the container. The handler's
  // failure is the first log entry and the block run the last, so handlers are served before the
  // item's own block.
  on_item_added(h, 0x50, sample::PISTOL, {}, std::nullopt);
  ASSERT_FALSE(h.event_log.empty());
  EXPECT_EQ(h.event_log[0].event,
            GameEvent(event::ScriptFailure{"event handler for ShowOff:OnAdd", "0x00000099 is not a function script"}));
  // The pair of container and item is still listed after the call, while the current reference is
  // unset again.
  EXPECT_EQ(h.temp_inventory_refs, (std::vector<std::pair<FormId, FormId>>{{0x50, sample::PISTOL}}));
  EXPECT_FALSE(h.current_ref);
  ASSERT_EQ(fake.block_runs.size(), 1u);
  EXPECT_EQ(fake.block_runs[0].owner.kind, BlockOwner::Kind::Item);
  EXPECT_EQ(fake.block_runs[0].owner.container, 0x50u);
  EXPECT_EQ(h.event_log.back().event, GameEvent(event::ScriptBlockRun{"0x00003101", "OnAdd", 0x50u}));

  // The player's equip blocks hand the reputations before the run to the check.
  h.player.reputation[FACTION] = {1, 2};
  run_item_block(h, PLAYER_REF, sample::PISTOL, BLOCK_ON_EQUIP, {});
  // The earlier OnAdd run in container 0x50 asked for no reputation check, so this single one
  // comes from the player's equip block.
  ASSERT_EQ(fake.reputation_checks.size(), 1u);
  EXPECT_EQ(fake.reputation_checks[0].at(FACTION), (FloatPair{1, 2}));
  EXPECT_EQ(h.event_log.back().event, GameEvent(event::ScriptBlockRun{"0x00003101", "?", PLAYER_REF}));
}

// An item runs the script it has in this game: a script edit of the item
// first, else the script its record names, or the record of the item a
// temporary clone was made from.
TEST_F(Dispatch, ItemBlocksRunTheScriptTheItemHasInThisGame) {
  constexpr FormId PISTOL_CLONE = 0xFF000020, CLONE_OF_CLONE = 0xFF000021;
  snap::GameData data = testing::sample_game_data();
  data.base_scripts[sample::PISTOL] = ROCK_SCRIPT;
  data.scripts[1].body.blocks = {script::ScriptBlock{BLOCK_ON_ADD, std::nullopt, {}}};
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game h = other->new_game();
  testing::FakeRuns& fake = testing::install_fake_runs(h);
  h.instance_parents[PISTOL_CLONE] = sample::PISTOL;
  // The clone's parent is itself a clone, so finding the script takes two steps, from
  // CLONE_OF_CLONE to PISTOL_CLONE to PISTOL.
  h.instance_parents[CLONE_OF_CLONE] = PISTOL_CLONE;
  h.script_overrides[sample::HAT] = ROCK_SCRIPT;
  // Clearing the record first makes each answer depend on its own call alone. The owner must be
  // the item that was passed, even when the script comes from the form it was cloned from.
  const auto runs_its_script = [&](FormId item) {
    fake.block_runs.clear();
    run_item_block(h, 0x50, item, BLOCK_ON_ADD, {});
    return fake.block_runs.size() == 1 && fake.block_runs[0].owner.item == item;
  };
  EXPECT_TRUE(runs_its_script(PISTOL_CLONE));
  EXPECT_TRUE(runs_its_script(CLONE_OF_CLONE));
  EXPECT_TRUE(runs_its_script(sample::HAT));
  // A clone's own edit holds for the clone alone.
  h.script_overrides[PISTOL_CLONE] = std::nullopt;
  // An override that is present but empty means "no script" and hides the inherited one. A missing
  // override falls back to the source's script instead.
  EXPECT_FALSE(runs_its_script(PISTOL_CLONE));
  EXPECT_TRUE(runs_its_script(sample::PISTOL));
  // The record still names ROCK_SCRIPT, yet the empty edit wins over it.
  h.script_overrides[sample::PISTOL] = std::nullopt;
  EXPECT_FALSE(runs_its_script(sample::PISTOL));
}

// A reference is queued only when its cell is loaded and either its script has an OnLoad block or
// some handler listens for the event. Queueing it twice leaves one entry.
TEST_F(Dispatch, OnLoadQueue) {
  snap::GameData data = testing::sample_game_data();
  data.base_scripts[sample::ROCK] = ROCK_SCRIPT;
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game h = other->new_game();
  queue_on_load(h, sample::ROCK_REF);  // its cell is not loaded
  EXPECT_TRUE(h.pending_onload.empty());
  h.loaded_cells = {sample::CELL};
  queue_on_load(h, sample::ROCK_REF);
  queue_on_load(h, sample::ROCK_REF);
  queue_on_load(h, sample::CHEST_REF);  // no OnLoad block and no handler
  EXPECT_EQ(h.pending_onload, std::vector<std::uint32_t>{sample::ROCK_REF});
  // The handler has no callable, which does not matter here: queueing depends only on its being
  // registered, so the chest now joins the rock.
  h.event_handlers.push_back(EventHandler{"onload", "OnLoad", {}, {}, 0, 1, 0});
  queue_on_load(h, sample::CHEST_REF);
  EXPECT_EQ(h.pending_onload.size(), 2u);
}

// Queueing costs the same however many references are due.
TEST_F(Dispatch, QueueingAnOnLoadDoesNotWalkTheQueue) {
  snap::GameData data = testing::sample_game_data();
  data.base_scripts[sample::ROCK] = ROCK_SCRIPT;
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  // Measures one repeated queueing of the rock behind the given number of other references. The
  // rock is put at the very end, the slowest place to find for a search from the front.
  const auto per_call = [&](std::uint32_t due) {
    Game h = other->new_game();
    h.loaded_cells = {sample::CELL};
    std::vector<std::uint32_t> refs(due);
    std::iota(refs.begin(), refs.end(), 0x0A000000u);
    h.pending_onload = PendingOnLoad(std::move(refs));
    // This first call adds the rock before the clock starts. The timed calls then all meet a
    // duplicate, so the size stays at due + 1 however often they run.
    queue_on_load(h, sample::ROCK_REF);
    EXPECT_EQ(h.pending_onload.refs().back(), sample::ROCK_REF);
    const auto spent = testing::cpu_time_per_call([&] { queue_on_load(h, sample::ROCK_REF); });
    EXPECT_EQ(h.pending_onload.size(), due + 1);
    return spent;
  };
  const auto few = per_call(1);
  const auto many = per_call(500'000);
  // A walk would pass 500,001 entries instead of 2, far beyond a factor of ten, so the limit
  // leaves room for noise in the timing and still catches it.
  EXPECT_LT(many, 10 * few) << "a reference due after 500,000 others";
}

}  // namespace
}  // namespace ziz::game
