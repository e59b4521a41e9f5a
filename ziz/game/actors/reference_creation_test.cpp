/*
 * Places and drops things through the script functions, then checks the references that appear,
 * the events, the step budget and the errors. Short scripts run through the console; direct calls
 * by opcode are used where a test needs a particular caller, argument value or game state. Most
 * checks read the new references back through `created`, which relies on their ids starting at
 * FIRST. The save test goes further: it writes a snapshot, loads it into a second game and
 * compares the lists that a reference belongs to.
 */
#include "ziz/game/actors/reference_creation.hpp"

#include <cmath>
#include <functional>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/copying_save.hpp"
#include "testing/log_capture.hpp"
#include "testing/weapon_mods_fixture.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId BLAST = 0x6400;   // EXPL
constexpr FormId CLONE = 0x6401;   // a temporary clone of the rock
constexpr FormId CLONE2 = 0x6402;  // a temporary clone of that clone
constexpr FormId FIRST = 0xFF000000;

constexpr std::uint16_t PLACE_AT_ME = 0x1025, PLACE_AT_RETICLE = 0x1263, DROP = 0x1057, DROP_ME = 0x10a6,
                        MARK_FOR_DELETE = 0x11bb, DISABLE = 0x1022;

// Adds an explosion base and the placing functions to the sample data. Tests that need more, such
// as a terminal or a weapon that takes mods, extend `parts` before they build a game from it.
class ReferenceCreation : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  ReferenceCreation() {
    parts.add_script_library();
    parts.name_sample_items();
    // The explosion must be known in three places: as a base so that it can be placed, by its form
    // type, and by name and record type. Placing goes by the last of these when it decides whether
    // to queue an explosion.
    snap::BaseRecord blast;
    blast.form_id = BLAST;
    blast.signature = testing::sig("EXPL");
    blast.data = snap::BasePlain{};
    parts.sim.bases.insert_or_assign(BLAST, blast);
    parts.sim.form_types.insert_or_assign(BLAST, testing::sig("EXPL"));
    parts.name(BLAST, "Blast", "EXPL");
    parts.declare("PlaceAtMe", {"form", "Integer"});
    parts.declare("Drop", {"form", "Integer"});
    parts.declare("PlaceLeveledActorAtMe", {"form", "Integer"});
    parts.declare("PlaceAtReticle", {"form", "Integer", "Integer", "Float"});
    // All coordinates and angles differ, so a swapped or dropped component shows up in the
    // comparisons.
    parts.world.refs.at(SETTLER_REF).pos = {100, 200, 300};
    parts.world.refs.at(SETTLER_REF).rot = {0.5f, 0.25f, 1.5f};
  }

  // The created references, ascending, with their base and count.
  static std::vector<std::tuple<FormId, FormId, std::int32_t>> created(const Game& g) {
    std::vector<std::tuple<FormId, FormId, std::int32_t>> out;
    // References of the sample world have lower ids and are left out, as are created ones already
    // deleted.
    for (const auto& [id, s] : g.sim.live_refs)
      if (id >= FIRST && !s.deleted) out.emplace_back(id, s.base, s.count);
    // The order of the live map is not relied on; sorted ids let a test list what it expects from
    // FIRST upwards.
    std::ranges::sort(out);
    return out;
  }
  // Works on a copy of the ScriptCall, so the opcode it sets does not leak into a context that the
  // test uses again.
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    c.opcode = opcode;
    return vanilla_function_by_opcode(opcode)->handler(g, c, args);
  }
};

TEST_F(ReferenceCreation, PlaceAtMeStacksItemsAndRepeatsEverythingElse) {
  struct Case {
    const char* source;
    std::vector<std::tuple<FormId, FormId, std::int32_t>> refs;
  };
  // Five of an item are one reference with count 5, while three rocks are three references with
  // count 1. Counts of 0 and -4, and a missing count, all place one.
  const Case cases[] = {
      {"SettlerRef.PlaceAtMe Stimpak 5", {{FIRST, sample::STIMPAK, 5}}},
      {"SettlerRef.PlaceAtMe Rock 3", {{FIRST, sample::ROCK, 1}, {FIRST + 1, sample::ROCK, 1}, {FIRST + 2, sample::ROCK, 1}}},
      {"SettlerRef.PlaceAtMe Rock 0", {{FIRST, sample::ROCK, 1}}},
      {"SettlerRef.PlaceAtMe Rock -4", {{FIRST, sample::ROCK, 1}}},
      {"SettlerRef.PlaceAtMe Rock", {{FIRST, sample::ROCK, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A new game for each row, so the ids start from FIRST again.
    testing::DataGame g(parts);
    const testing::ScriptOutcome out = testing::run_console(g.game, c.source);
    ASSERT_FALSE(out.error) << *out.error;
    // A failing function does not have to end the script, so its errors are checked apart from the
    // run's own.
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
    EXPECT_EQ(created(g.game), c.refs);
    // Each one registered once, with where it stands.
    std::size_t events = 0;
    for (const LoggedEvent& e : g.game.event_log)
      if (const auto* r = e.event.as<event::ReferenceCreated>()) {
        ++events;
        // `first` carries the cell and `third` the bits of the Z coordinate, 300 for the settler.
        EXPECT_EQ(r->first, sample::CELL);
        EXPECT_EQ(r->third, std::bit_cast<std::uint32_t>(300.0f));
      }
    // Events follow references, not units: the stack of five has one event.
    EXPECT_EQ(events, c.refs.size());
  }
}

TEST_F(ReferenceCreation, LeveledActorsAndReticlePlacementFromScriptText) {
  using Created = std::vector<std::tuple<FormId, FormId, std::int32_t>>;
  // Keeps its own copy of the expected list, because the returned check runs only after the table
  // is built.
  const auto made = [](Created refs) { return [refs](Game& g) { EXPECT_EQ(created(g), refs); }; };
  // The crosshair rests on something 100 units ahead of the camera.
  const auto aim = [](Game& g) {
    (*sim::ref_mut(g.sim, PLAYER_REF))->rot = {0.3f, 0.2f, 2.0f};
    g.crosshair = Crosshair{1, 100, {10, 20, 30}, {1, 0, 0}};
  };
  // Camera {10, 20, 30} plus 100 units along X is {110, 20, 30}. Of the player's angles only the
  // heading of 2.0 is left.
  const auto at_crosshair = [](Game& g) {
    for (const auto& [id, base, count] : created(g)) {
      EXPECT_EQ(g.sim.live_ref(id)->pos, (std::array<float, 3>{110, 20, 30}));
      EXPECT_EQ(g.sim.live_ref(id)->rot, (std::array<float, 3>{0, 0, 2.0f}));
    }
  };
  using Case = testing::ConsoleCase;
  // The leveled function places one although 3 or 4 is asked for. In the reticle rows the fourth
  // argument is the reach: 100 just includes the hit at 100 and 99 misses it. A miss is no error,
  // so the script still sets its result to 1.
  const Case cases[] = {
      // A leveled actor is always one, whatever follows the form.
      {"SettlerRef.PlaceLeveledActorAtMe Rock 3\nset ActorsResult to 1", 1, {}, made({{FIRST, sample::ROCK, 1}})},
      {"PlaceLeveledActorAtMe Stimpak 4\nset ActorsResult to 1", 1, {}, [](Game& g) {
         ASSERT_EQ(created(g), (Created{{FIRST, sample::STIMPAK, 1}}));
         // Without a calling reference the player is the receiver, so the new reference shares the
         // player's cell.
         EXPECT_EQ(g.sim.live_ref(FIRST)->cell, g.sim.live_ref(PLAYER_REF)->cell);  // at the player
       }},
      {"PlaceAtReticle Rock 2 0 100\nset ActorsResult to 1", 1, aim, [&](Game& g) {
         EXPECT_EQ(created(g), (Created{{FIRST, sample::ROCK, 1}, {FIRST + 1, sample::ROCK, 1}}));
         at_crosshair(g);
       }},
      {"PlaceAtReticle Stimpak 3\nset ActorsResult to 1", 1, aim, [&](Game& g) {
         EXPECT_EQ(created(g), (Created{{FIRST, sample::STIMPAK, 3}}));
         at_crosshair(g);
       }},
      {"PlaceAtReticle Rock 1 0 99\nset ActorsResult to 1", 1, aim, made({})},  // out of reach
      {"PlaceAtReticle Rock\nset ActorsResult to 1", 1, {}, made({})},          // aimed at nothing
  };
  for (const Case& c : cases) testing::run_console_case(parts, c);

  // The form is checked before the crosshair, so this fails even though nothing is aimed at.
  testing::run_console_error(parts, "PlaceAtReticle 0", "parameter 1 is not a form");
  testing::run_console_error(parts, "SettlerRef.PlaceLeveledActorAtMe 1.5", "parameter 1 is not a form");
}

TEST_F(ReferenceCreation, PlaceAtMeStandsAtTheReceiverOrThePlayer) {
  testing::DataGame g(parts);
  const CallResult at_settler = call(g.game, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(sample::ROCK)});
  ASSERT_TRUE(at_settler);
  ASSERT_TRUE(at_settler->is_ref);
  const sim::RefState* s = g.game.sim.live_ref(at_settler->id);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pos, (std::array<float, 3>{100, 200, 300}));
  // A receiver other than the player hands on all three of its angles.
  EXPECT_EQ(s->rot, (std::array<float, 3>{0.5f, 0.25f, 1.5f}));

  // No receiver: the player, with only its heading.
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->rot = {0.3f, 0.2f, 2.0f};
  const CallResult at_player = call(g.game, PLACE_AT_ME, {}, {testing::ref_arg(sample::ROCK)});
  ASSERT_TRUE(at_player);
  // The same call at the player drops the angles 0.3 and 0.2 and keeps 2.0.
  EXPECT_EQ(g.game.sim.live_ref(at_player->id)->rot, (std::array<float, 3>{0, 0, 2.0f}));
}

TEST_F(ReferenceCreation, FailuresAndExplosions) {
  testing::DataGame g(parts);
  // CLONE is one step away from a real base, CLONE2 two steps; only the second is refused for its
  // depth.
  g.game.instance_parents.insert_or_assign(CLONE, sample::ROCK);
  g.game.instance_parents.insert_or_assign(CLONE2, CLONE);
  struct Case {
    std::vector<script::CallArg> args;
    const char* error;
  };
  // A missing argument and 1.5 fail the form rule. The other rows pass it and fail later: at the
  // clone's depth, at the lookup of the base and at the bound on the count.
  const Case cases[] = {
      {{}, "parameter 1 is not a form"},
      {{testing::num_arg(1.5)}, "parameter 1 is not a form"},
      {{testing::ref_arg(CLONE2)}, "placing a clone of a temporary clone is not supported yet"},
      {{testing::ref_arg(0x6ABC)}, "unknown base form 0x00006ABC"},
      // A count past the bound is refused before anything is made.
      {{testing::ref_arg(sample::ROCK), testing::num_arg(1e9)},
       "PlaceAtMe: 1000000000 references of Rock are more than one call places (at most 65536)"},
  };
  for (const Case& c : cases) {
    const CallResult r = call(g.game, PLACE_AT_ME, testing::call_on(SETTLER_REF), c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.error);
  }
  // Checked once after all the rows, which share one game: none of the refusals may leave a
  // reference behind.
  EXPECT_TRUE(created(g.game).empty());

  // The script sits on the rock, not on the clone, so the refusal has to come from looking at the
  // clone's source.
  g.game.script_overrides.insert_or_assign(sample::ROCK, sample::ROCK);  // the source now runs a script
  const CallResult scripted = call(g.game, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(CLONE)});
  ASSERT_FALSE(scripted);
  EXPECT_EQ(scripted.error().message, "placing a temporary scene base with an attached script is not supported yet");

  ASSERT_TRUE(call(g.game, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(BLAST), testing::num_arg(2)}));
  // Both entries are equal: same base, the settler's position, and the settler as the reference it
  // was placed at.
  const PendingAction blast = ExplosionPlaced{BLAST, {100, 200, 300}, SETTLER_REF};
  EXPECT_EQ(g.game.pending_actions, (std::vector<PendingAction>(2, blast)));
}

// Only a base form is placed: a global, or a terminal that the sim data
// lists without its base record, makes nothing, by every placing function.
TEST_F(ReferenceCreation, OnlyABaseFormIsPlaced) {
  // Gets a name and a form type but no entry in the sim's bases, and the placing depends on that
  // entry.
  constexpr FormId TERMINAL = 0x6410;
  parts.name(TERMINAL, "Console", "TERM");
  parts.sim.form_types.insert_or_assign(TERMINAL, testing::sig("TERM"));
  const std::pair<const char*, FormId> cases[] = {{"player.PlaceAtMe ActorsResult", RESULT_GLOBAL},
                                                  {"SettlerRef.PlaceAtMe Console 2", TERMINAL},
                                                  {"PlaceLeveledActorAtMe Console", TERMINAL}};
  for (const auto& [source, form] : cases) {
    SCOPED_TRACE(source);
    testing::DataGame g(parts);
    const testing::ScriptOutcome out = testing::run_console(g.game, source);
    // The refusal belongs to the function, not to the run: the script ends without an error of its
    // own, and the text is found among the function errors.
    ASSERT_FALSE(out.error) << *out.error;
    ASSERT_EQ(out.function_errors.size(), 1u);
    EXPECT_EQ(out.function_errors[0], fmt::format("unknown base form 0x{:08X}", form));
    EXPECT_TRUE(created(g.game).empty());
  }
}

// Inside a script's run each reference made costs a step of its budget: a
// count the run cannot pay for makes none, and the run ends at its next
// step; an item stacked into one reference costs one.
TEST_F(ReferenceCreation, EachReferenceMadePaysAStepOfTheRunsBudget) {
  testing::DataGame g(parts);
  g.game.config.step_limit = 2000;
  // Stands for being inside a script's run, where work is charged; the direct calls below would
  // otherwise have no run to pay from.
  g.game.nest_depth = 1;
  const auto place = [&](FormId base, double count) {
    return call(g.game, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(base), testing::num_arg(count)});
  };
  g.game.run_steps = 0;
  // 300 references of the 2000 steps allowed, so the count and the steps both rise by 300.
  ASSERT_TRUE(place(sample::ROCK, 300));
  EXPECT_EQ(created(g.game).size(), 300u);
  EXPECT_EQ(g.game.run_steps, 300u);
  // 5000 units are far beyond the budget, but they stack into one reference and cost one step,
  // which makes 301.
  ASSERT_TRUE(place(sample::STIMPAK, 5000));
  EXPECT_EQ(created(g.game).size(), 301u);
  EXPECT_EQ(g.game.run_steps, 301u);
  // 301 steps used and 3000 more would pass 2000. The call still succeeds, with a null reference,
  // and places nothing, not even the part that could be paid for.
  const CallResult refused = place(sample::ROCK, 3000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused, CallValue::ref(0));
  EXPECT_EQ(created(g.game).size(), 301u);
  // The counter is moved up to the limit, and that is what ends the run at its next step.
  EXPECT_EQ(g.game.run_steps, 2000u);
  // Takes back the depth set by hand above, since no real run is there to do it.
  g.game.nest_depth = 0;
}

TEST_F(ReferenceCreation, PlaceAtReticleNeedsAHitWithinReach) {
  testing::DataGame g(parts);
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->rot = {0.3f, 0.2f, 2.0f};
  g.game.crosshair = Crosshair{1, 100, {10, 20, 30}, {1, 0, 0}};
  struct Case {
    double reach;
    bool hits;
  };
  // The hit is at 100. A reach of 0 is raised to 1 and misses, and 1e9 is lowered to 50000 and
  // hits. The two rows around 100 show that the limit itself is still within reach.
  for (const Case& c : {Case{99, false}, Case{100, true}, Case{0, false}, Case{1e9, true}}) {
    SCOPED_TRACE(c.reach);
    // One sink for each row, so the single message expected after a miss cannot come from an
    // earlier row.
    ziz::testing::CapturingSink sink;
    const CallResult r = call(g.game, PLACE_AT_RETICLE, {},
                              {testing::ref_arg(sample::ROCK), testing::num_arg(1), testing::num_arg(0),
                               testing::num_arg(c.reach)});
    ASSERT_TRUE(r);
    if (!c.hits) {
      // A miss gives a null reference rather than an error, and the log entry names the base that
      // was not placed.
      EXPECT_EQ(*r, CallValue::ref(0));
      const auto logged = sink.events("ziz_game::functions::objects", log::Level::info);
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(ziz::testing::field_text(logged[0], "base"), "Rock");
      continue;
    }
    const sim::RefState* s = g.game.sim.live_ref(r->id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pos, (std::array<float, 3>{110, 20, 30}));
    EXPECT_EQ(s->rot, (std::array<float, 3>{0, 0, 2.0f}));
  }
  g.game.crosshair.kind = 2;  // hits nothing placeable
  EXPECT_EQ(call(g.game, PLACE_AT_RETICLE, {}, {testing::ref_arg(sample::ROCK)}), CallValue::ref(0));

  // Under a hit, a count of a base that does not stack is bounded; an item
  // stacks into one reference whatever its count.
  g.game.crosshair.kind = 1;
  struct Count {
    FormId base;
    double count;
    const char* error;  // none: one more reference
  };
  // 65537 is the first count that is refused. 1e12 does not fit the count's type and is cut to
  // 2147483647 first, which is why the message shows that number. The same 65537 of an item is
  // accepted.
  const Count counts[] = {
      {sample::ROCK, MAX_REFS_PER_PLACE + 1.0,
       "PlaceAtReticle: 65537 references of Rock are more than one call places (at most 65536)"},
      {sample::ROCK, 1e12, "PlaceAtReticle: 2147483647 references of Rock are more than one call places (at most 65536)"},
      {sample::STIMPAK, MAX_REFS_PER_PLACE + 1.0, nullptr},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.count);
    // The rows share one game in which earlier placements are still standing, so only the
    // difference counts.
    const std::size_t before = created(g.game).size();
    const CallResult r = call(g.game, PLACE_AT_RETICLE, {}, {testing::ref_arg(c.base), testing::num_arg(c.count)});
    if (c.error != nullptr) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, c.error);
      EXPECT_EQ(created(g.game).size(), before);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(created(g.game).size(), before + 1);
    // The whole count is in the one reference and is not cut to the bound.
    EXPECT_EQ(g.game.sim.live_ref(r->id)->count, MAX_REFS_PER_PLACE + 1);
  }
}

TEST_F(ReferenceCreation, DropTakesWhatIsHeld) {
  struct Case {
    std::int32_t held;
    double asked;
    std::int32_t dropped;
  };
  // With 1 held and 3 asked, 1 is dropped; with none held, nothing happens and the call still
  // succeeds; with 5 held and 2 asked, 3 are left.
  for (const Case& c : {Case{1, 3, 1}, Case{0, 3, 0}, Case{5, 2, 2}}) {
    SCOPED_TRACE(c.held);
    testing::DataGame g(parts);
    if (c.held > 0) {
      ASSERT_TRUE(sim::add_item(g.game.sim, SETTLER_REF, sample::STIMPAK, c.held, sim::AddCondition::keep()));
    }
    const CallResult r = call(g.game, DROP, testing::call_on(SETTLER_REF),
                              {testing::ref_arg(sample::STIMPAK), testing::num_arg(c.asked)});
    ASSERT_EQ(r, CallValue::num(0));
    EXPECT_EQ(*sim::item_count(g.game.sim, SETTLER_REF, sample::STIMPAK), c.held - c.dropped);
    // Adds up the counts, not the references, so the check does not depend on how the dropped
    // units are split into stacks.
    std::int32_t on_ground = 0;
    for (const auto& [id, base, count] : created(g.game)) on_ground += count;
    EXPECT_EQ(on_ground, c.dropped);
    std::vector<event::ItemsRemoved> removed;
    for (const LoggedEvent& e : g.game.event_log)
      if (const auto* x = e.event.as<event::ItemsRemoved>()) removed.push_back(*x);
    // An empty drop must leave no removal event, not one with an amount of 0.
    if (c.dropped == 0) EXPECT_TRUE(removed.empty());
    else EXPECT_EQ(removed, (std::vector{event::ItemsRemoved{SETTLER_REF, sample::STIMPAK, c.dropped, false}}));
  }
  testing::DataGame g(parts);
  // Unlike the placing functions, Drop does not fall back to the player; without a caller it
  // fails.
  EXPECT_FALSE(call(g.game, DROP, {}, {testing::ref_arg(sample::STIMPAK)}));  // no calling reference
}

TEST_F(ReferenceCreation, DropMeOfTheLastItemEndsItsScript) {
  testing::DataGame g(parts);
  ASSERT_TRUE(sim::add_item(g.game.sim, SETTLER_REF, sample::STIMPAK, 1, sim::AddCondition::keep()));
  const InstanceOwner owner = InstanceOwner::held_item(SETTLER_REF, sample::STIMPAK);
  // Gives the item's script an instance, so that there is something to remove with the last item.
  g.game.instances[owner].vars[0] = script::Value::num(3);
  ScriptCall c;
  // The owner of the variables is all DropMe needs: both the holder and the item come from it, and
  // no calling reference is set.
  c.var_owner = owner;
  ASSERT_EQ(call(g.game, DROP_ME, c, {}), CallValue::num(0));
  EXPECT_EQ(*sim::item_count(g.game.sim, SETTLER_REF, sample::STIMPAK), 0);
  EXPECT_EQ(created(g.game).size(), 1u);
  EXPECT_FALSE(g.game.instances.contains(owner));
  // The script that ran DropMe is asked to stop, since the item it ran for is no longer held.
  EXPECT_TRUE(g.game.stop_requested);

  // A calling reference does not help here: without an inventory item as owner the function
  // refuses.
  const CallResult outside = call(g.game, DROP_ME, testing::call_on(SETTLER_REF), {});
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message, "DropMe outside the script of an inventory item");
}

TEST_F(ReferenceCreation, CreatedReferencesSurviveASaveAndADeletedOneIsGone) {
  const auto cooked = testing::written_cooked_game(parts.sim, parts.world, parts.data, parts.records);
  Game g = cooked->new_game();
  g.loaded_cells.insert(sample::CELL);
  // Gives 0 when the placing fails, so the test goes on with an id that the later checks will not
  // find.
  const auto place = [&](FormId base) {
    const CallResult r = call(g, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(base)});
    EXPECT_TRUE(r && r->is_ref);
    return r ? r->id : 0;
  };
  // An object and an actor of each kind: one kept, one taken out of the
  // world the way a script does it, disabled and then marked for deletion.
  const FormId rock = place(sample::ROCK), npc = place(SETTLER);
  // The ids are handed out in the order of these calls, so `gone_npc` has the highest; the last
  // check of this test relies on that.
  const FormId gone_rock = place(sample::ROCK), gone_npc = place(SETTLER);
  for (FormId r : {gone_rock, gone_npc}) {
    ASSERT_TRUE(call(g, DISABLE, testing::call_on(r), {}));
    ASSERT_TRUE(call(g, MARK_FOR_DELETE, testing::call_on(r), {}));
  }

  const GameSnapshot saved = testing::snapshot_game(g);
  // Loading takes two steps: the world is built from the cooked data and the saved sim part, then
  // moved into the game along with the rest of the snapshot.
  auto world = testing::build_world(cooked->sim, cooked->world, saved.sim);
  ASSERT_TRUE(world) << world.error().message;
  auto loaded = load_game(cooked->data, std::move(*world), GameConfig::verification(), saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  // The world now belongs to the loaded game, and the local one has been moved from, so everything
  // below reads it here.
  const sim::World& w = loaded->sim;

  for (const auto& [r, base] : {std::pair{rock, sample::ROCK}, std::pair{npc, SETTLER}}) {
    SCOPED_TRACE(r);
    const sim::RefState* s = w.live_ref(r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->base, base);
    EXPECT_EQ(s->cell, sample::CELL);
    EXPECT_EQ(s->pos, (std::array<float, 3>{100, 200, 300}));
    EXPECT_TRUE(s->enabled && !s->deleted);
    EXPECT_TRUE(ref_is_enabled(*loaded, r));
  }
  // Besides its current position, the actor must still know the cell and the place where it was
  // made.
  EXPECT_EQ(w.live_ref(npc)->rare->made_at, (sim::MadeAt{sample::CELL, {100, 200, 300}}));

  // Every index of the world and of the game a created reference enters:
  // the kept ones stay where they belong, the gone ones are in none.
  std::vector<FormId> in_cell;
  sim::live_refs_in_cell(w, sample::CELL, in_cell);
  const std::set<FormId> actors_here = loaded_actors(*loaded);
  // A second snapshot, taken from the loaded game, shows that nothing is lost by saving again
  // after a load.
  const GameSnapshot resaved = testing::snapshot_game(*loaded);
  // One list to look in: `holds` asks it for an id, and `kept` names the ids it must have. An id
  // that is absent from `kept` must be absent from the list.
  struct Index {
    const char* name;
    std::function<bool(FormId)> holds;
    std::set<FormId> kept;  // of the kept ones, those it holds
  };
  const Index indexes[] = {
      {"live map", [&](FormId r) { return w.live_ref(r) != nullptr; }, {rock, npc}},
      {"live ids", [&](FormId r) { return w.live_ids.contains(r); }, {rock, npc}},
      {"cell index", [&](FormId r) { return std::ranges::find(in_cell, r) != in_cell.end(); }, {rock, npc}},
      {"created objects", [&](FormId r) { return w.dynamic_object_refs.contains(r); }, {rock}},
      {"loaded actors", [&](FormId r) { return actors_here.contains(r); }, {npc}},
      {"saved references", [&](FormId r) { return resaved.sim.refs.contains(r); }, {rock, npc}},
      {"changeable", [&](FormId r) { return sim::ref_mut(loaded->sim, r).has_value(); }, {rock, npc}},
      {"enabled", [&](FormId r) { return ref_is_enabled(*loaded, r); }, {rock, npc}},
      // Neither base runs a script, and neither reference waits on a cell unload.
      {"scripted references", [&](FormId r) { return loaded->scripted_refs.contains(r); }, {}},
      {"purge on unload", [&](FormId r) { return loaded->purge_on_unload.contains(r); }, {}},
  };
  // Every list is asked for all four ids. "created objects", for example, must hold the rock, but
  // neither the actor nor the two deleted references.
  for (const Index& index : indexes) {
    SCOPED_TRACE(index.name);
    for (FormId r : {rock, npc, gone_rock, gone_npc}) EXPECT_EQ(index.holds(r), index.kept.contains(r)) << r;
  }
  // The gone ones are remembered as deleted with their bases, so their ids
  // are never handed out again; a runtime record that travels with the save
  // still says the reference was deleted.
  EXPECT_EQ(w.deleted_created, (std::map<FormId, FormId>{{gone_rock, sample::ROCK}, {gone_npc, SETTLER}}));
  EXPECT_EQ(resaved.sim.deleted_created, w.deleted_created);
  for (FormId r : {gone_rock, gone_npc}) {
    SCOPED_TRACE(r);
    const auto refused = sim::ref_mut(loaded->sim, r);
    ASSERT_FALSE(refused);
    // The kind tells a deleted reference apart from an id that never existed.
    EXPECT_EQ(refused.error().kind, sim::SimErrorKind::Deleted);
    // The entry may be gone altogether; if there is one, it must still carry the deletion mark.
    const ActorEntry* entry = actor_entry(*loaded, r);
    EXPECT_TRUE(entry == nullptr || entry->marked_for_delete);
  }

  // A reference made after the load takes a fresh id.
  const CallResult next = call(*loaded, PLACE_AT_ME, testing::call_on(SETTLER_REF), {testing::ref_arg(sample::ROCK)});
  ASSERT_TRUE(next);
  // `gone_npc` had the highest id before the save, so anything above it is new, and the ids of the
  // deleted references are not used again.
  EXPECT_GT(next->id, gone_npc);
}

TEST_F(ReferenceCreation, ANewNpcHasItsWeaponRolledForMods) {
  testing::arm_settler_with_moddable_pistol(parts);
  testing::DataGame g(parts);
  // Has to be on before the actor is placed, as the roll happens during its creation.
  g.game.npc_weapon_mods_switch = true;
  const auto level = static_cast<std::int32_t>(std::round(actor_level(g.game, SETTLER_REF)));  // same base, no record
  // The roll depends on the seed, the reference's id, the weapon and the level. FIRST is the id
  // the new actor will get, so a seed that gives mods can be picked before it exists.
  g.game.sim.config.seed = testing::seed_giving_mods(FIRST, 0, level);
  const testing::ScriptOutcome out = testing::run_console(g.game, "SettlerRef.PlaceAtMe Settler");
  ASSERT_FALSE(out.error) << *out.error;
  ASSERT_TRUE(out.function_errors.empty()) << out.function_errors.front();
  const sim::RefState* made = g.game.sim.live_ref(FIRST);
  ASSERT_TRUE(made != nullptr && made->inventory);
  // Compares the mods on the equipped pistol with a roll made directly from the same inputs.
  EXPECT_EQ(sim::equipped_mods(*made->inventory, sample::PISTOL),
            weapon_mod_roll(g.game.sim.config.seed, FIRST, sample::PISTOL, 0, level, testing::PISTOL_MOD_SLOTS));
  // Without this, equality would also hold if both sides had no mods at all.
  EXPECT_NE(sim::equipped_mods(*made->inventory, sample::PISTOL), 0);
  EXPECT_TRUE(actor_entry(g.game, FIRST)->npc_weapon_mods_rolled);
}

TEST_F(ReferenceCreation, RegisteringAnIdThatIsNotLiveDoesNothing) {
  testing::DataGame g(parts);
  const std::size_t events = g.game.event_log.size();
  // The id lies in the range of created references, but nothing was placed under it, so
  // registration returns before it records an event.
  on_reference_created(g.game, 0xFF00ABCD);
  EXPECT_EQ(g.game.event_log.size(), events);
}

}  // namespace
}  // namespace ziz::game
