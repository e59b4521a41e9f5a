/*
 * Runs the weapon, HUD, message, reticle and compass commands by name against a small cooked game,
 * then checks both their answers and the state they leave. Since the reticle hit and the queued
 * messages have no command that sets them, tests write them into the game state directly. One
 * script function adds 1 to a global each time it runs, which shows how often unholster handlers
 * fired. Steps within a test share one game, so their order matters.
 */
#include "ziz/game/extender/hud_reticle/weapon_hud_compass.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/note_messages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::EventRequest;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;

ScriptValue n(double x) { return ScriptValue::num(x); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }

constexpr FormId FN_DRAWN = 0x4901;

class HudGame : public ::testing::Test {
 protected:
  // Declared before the game because members are initialized in order and the game is made from
  // this one.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_DRAWN, "FnDrawn", "scn FnDrawn\nref w\nBegin Function {w}\n  set RunsA to RunsA + 1\nEnd\n"},
  });
  Game g = [this] {
    Game game = cooked->new_game();
    game.config.step_limit = 1000;
    return game;
  }();
  // With no receiver given, the command is called on nothing, and the weapon commands then fall
  // back to the player.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  DataModuleState& state() { return data_modules_state(g); }
};

TEST_F(HudGame, SetWeaponOutRunsTheUnholsterHandlers) {
  // The handler is registered without a filter, so draws by the rock and by the player both reach
  // it.
  ASSERT_TRUE(event_command(g, EventRequest{EventRequest::SetHandler{"ShowOff:OnWeaponUnholster",
                                                                     ScriptValue::ref(FN_DRAWN), {}, false}},
                            "Test", nullptr));
  g.tick = 100;
  EXPECT_EQ(run("setweaponout", {}, sample::ROCK_REF), num(0));
  // The count is already 1 when the command returns, so the handler ran during the call and not 12
  // frames later.
  EXPECT_EQ(sim::global_value(g.sim, RUNS_A).value(), 1);
  EXPECT_TRUE(g.scripted_weapon_out.contains(sample::ROCK_REF));
  // The fields are the due tick, 100 + 12, then 1 for drawn, then 0 because a script asked for it
  // directly.
  EXPECT_EQ(state().weapon_state_changes.at(sample::ROCK_REF), (WeaponStateChange{112, 1, 0}));

  EXPECT_EQ(run("holsterweapon", {}, sample::ROCK_REF), num(0));
  EXPECT_FALSE(actor_entry(g, sample::ROCK_REF)->weapon_out);
  EXPECT_EQ(state().weapon_state_changes.at(sample::ROCK_REF), (WeaponStateChange{112, 1, 1}));  // drawn again

  // This ends the scripted draw itself, which the plain holster above left in place. That is why
  // the next holster schedules nothing.
  EXPECT_EQ(run("setweaponout", {n(0)}, sample::ROCK_REF), num(0));
  EXPECT_FALSE(g.scripted_weapon_out.contains(sample::ROCK_REF));
  EXPECT_FALSE(g.unholster_guard.contains(sample::ROCK_REF));
  EXPECT_EQ(state().weapon_state_changes.at(sample::ROCK_REF), (WeaponStateChange{112, 0, 0}));
  run("holsterweapon", {}, sample::ROCK_REF);
  EXPECT_FALSE(state().weapon_state_changes.contains(sample::ROCK_REF));  // nothing comes out again

  // 0.5 is not 0, so it counts as a draw.
  run("setweaponout", {n(0.5)});  // no caller: the player
  EXPECT_TRUE(g.scripted_weapon_out.contains(PLAYER_REF));
  EXPECT_EQ(sim::global_value(g.sim, RUNS_A).value(), 2);
  // Each of the five commands logs one line. The draw that the first holster scheduled is not
  // logged, so the rock has one 1 followed by three 0s.
  EXPECT_EQ(state().weapon_state_log,
            (std::vector<std::pair<FormId, std::uint8_t>>{
                {sample::ROCK_REF, 1}, {sample::ROCK_REF, 0}, {sample::ROCK_REF, 0}, {sample::ROCK_REF, 0},
                {PLAYER_REF, 1}}));
}

// A script that draws and holsters every frame keeps a log of bounded size
// that ends with its newest calls.
TEST_F(HudGame, TheDrawLogKeepsTheNewestCallsOnly) {
  // Odd turns draw and even turns holster, so the last two calls log 0 and then 1. With the
  // player's holster there are 20,001 entries; trims at the 8,192nd, 12,288th and 16,384th leave
  // 4,096 + 3,617 = 7,713.
  for (int i = 0; i < 20000; ++i) run("setweaponout", {n(i % 2)}, sample::ROCK_REF);
  // A different actor makes the newest entry recognizable, so a trim that dropped the wrong end
  // would show.
  run("holsterweapon", {}, PLAYER_REF);
  const auto& log = state().weapon_state_log;
  EXPECT_GE(log.size(), 4096u);
  EXPECT_LT(log.size(), 8192u);
  EXPECT_EQ(log.back(), (std::pair<FormId, std::uint8_t>{PLAYER_REF, 0}));
  EXPECT_EQ(log[log.size() - 2], (std::pair<FormId, std::uint8_t>{sample::ROCK_REF, 1}));
  EXPECT_EQ(log[log.size() - 3], (std::pair<FormId, std::uint8_t>{sample::ROCK_REF, 0}));
}

TEST_F(HudGame, HudMessageQueueReticleAndCompass) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // The visibility reads depend on the writes before them: 0 at first, 131071 after a call with no
  // number, and 4294967295 once -1 has wrapped to 32 bits.
  const Step steps[] = {
      {"gethudvisibilityoverride", {}, num(0)},
      {"sethudvisibilityoverride", {}, num(0)},
      {"gethudvisibilityoverride", {}, num(131071)},
      {"sethudvisibilityoverride", {n(-1)}, num(0)},
      {"gethudvisibilityoverride", {}, num(4294967295.0)},
      {"gethudshudderpower", {}, num(0)},
      {"getreticlepos", {}, CommandResult{ScriptValue::array(0)}},  // nothing aims yet
      {"getreticletargetlimb", {}, num(-1)},
      {"getnumcompasshostiles", {n(-5)}, num(0)},
      {"getnearestcompasshostile", {}, CommandResult{ScriptValue::ref(0)}},
      {"getnumqueuedcornermessages", {}, num(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args), step.answer) << step.name;

  // Both the counter and the pending notes are filled, since one clear has to empty the two of
  // them.
  state().queued_corner_messages = 3;
  note_messages(g).pending_note_messages = {7};
  EXPECT_EQ(run("getnumqueuedcornermessages"), num(3));
  run("clearmessagequeue");
  EXPECT_EQ(state().queued_corner_messages, 0u);
  EXPECT_EQ(state().message_queue_clears, 1u);
  EXPECT_EQ(state().message_queue_cleared_at, g.event_log.size());
  EXPECT_TRUE(note_messages(g).pending_note_messages.empty());

  // A hit reported by a host: the point along the ray, and the limb within reach.
  physics_state(g).reticle_state = ReticleState{.kind = 1, .distance = 10, .limb = 4, .origin = {1, 2, 3}, .direction = {1, 0, 0}};
  const CommandResult at = run("getreticlepos");
  const auto* pos = std::get<ScriptValue>(at.v).as_array();
  ASSERT_NE(pos, nullptr);
  std::vector<ScriptValue> xyz;
  for (const auto& [k, v] : script::array_get(g.arrays, pos->id)->entries) xyz.push_back(v);
  EXPECT_EQ(xyz, (std::vector<ScriptValue>{n(11), n(2), n(3)}));
  // The hit is at distance 10: a reach of 5 misses it, a reach of exactly 10 counts, and no
  // argument means no limit.
  EXPECT_EQ(run("getreticletargetlimb", {n(5)}), num(-1));
  EXPECT_EQ(run("getreticletargetlimb", {n(10)}), num(4));
  EXPECT_EQ(run("getreticletargetlimb", {}), num(4));
  // Kind 0 hides the position even though distance, origin and direction are still those of the
  // earlier hit.
  physics_state(g).reticle_state.kind = 0;
  EXPECT_EQ(run("getreticlepos"), CommandResult{ScriptValue::array(0)});

  // Unlike the refused reticle position, these answer with a real array in the store that has no
  // entries.
  for (const char* empty : {"getcompasstargets", "getcompasshostiles"}) {
    const CommandResult made = run(empty);
    const auto* a = std::get<ScriptValue>(made.v).as_array();
    ASSERT_NE(a, nullptr) << empty;
    EXPECT_TRUE(script::array_get(g.arrays, a->id)->entries.empty()) << empty;
  }
  EXPECT_EQ(WEAPON_HUD_COMPASS_NAMES.size(), 13u);
}

// A hostile whose distance is NaN (both it and the player at an infinity,
// whose difference is a NaN of the sign bit) comes after every number.
TEST_F(HudGame, CompassHostilesPutANaNDistanceLast) {
  // The assertion needs a lambda that returns nothing, and on failure it leaves only the lambda,
  // so the test itself goes on.
  const auto place = [&](FormId ref, std::array<float, 3> pos) {
    auto live = sim::ref_mut(g.sim, ref);
    ASSERT_TRUE(live);
    (*live)->pos = pos;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Infinity minus infinity is NaN, which gives the raider its distance. The other hostile, at the
  // origin, is infinitely far away, and infinity still orders as a number.
  place(PLAYER_REF, {inf, 0, 0});
  place(sample::RAIDER_REF, {inf, 0, 0});
  place(sample::SAFE_REF, {0, 0, 0});
  // Each is put in combat with the player among its targets, so that the compass lists it as
  // hostile.
  for (const FormId hostile : {sample::RAIDER_REF, sample::SAFE_REF}) {
    Awareness a;
    a.state = AwarenessLevel::Combat;
    a.targets[PLAYER_REF] = {};
    g.awareness[hostile] = a;
  }
  const CommandResult made = run("getcompasshostiles");
  const auto* a = std::get<ScriptValue>(made.v).as_array();
  ASSERT_NE(a, nullptr);
  std::vector<FormId> order;
  for (const auto& [key, value] : script::array_get(g.arrays, a->id)->entries)
    if (const auto* ref = value.as_ref()) order.push_back(ref->id);
  // The raider was set up first but must come last. A plain less-than cannot place a NaN, so the
  // sort needs a rule of its own for it.
  EXPECT_EQ(order, (std::vector<FormId>{sample::SAFE_REF, sample::RAIDER_REF}));
}

}  // namespace
}  // namespace ziz::game
