/*
 * Runs short console scripts against a sample game and checks the number they leave in
 * ActorsResult, the actor state afterwards, or both. A case row holds the source, the expected
 * number, an optional setup that runs on the game before the script, and an optional check that
 * runs after it. The setups are built by nesting: running() puts the settler on a package and then
 * applies a further change such as a seat, an awareness level or a met goal. A few tests call a
 * handler by opcode instead, to pass arguments such as text and NaN or to watch the log between
 * calls.
 */
#include "ziz/game/actors/package_functions.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// One package of each type; the one of type 5 offers services.
constexpr FormId PACKAGE_OF_TYPE = 0x6A00;  // + type
// 0x6A05, the one package whose flags the constructor sets.
constexpr FormId SERVICES = PACKAGE_OF_TYPE + 5;
// Gets a name but no entry in the package data, and lies outside the ids 0x6A00 to 0x6A10 that
// have one. An actor set to it has a current package that cannot be looked up.
constexpr FormId NO_RECORD = 0x6AFF;

// Opcodes for the tests that go through call() rather than a script.
constexpr std::uint16_t SET_ACTORS_AI = 0x118B, EVALUATE = 0x105E, LOOK = 0x105C;

// Fills the data parts once per test, since the framework builds a new fixture for each one. Games
// are made from the parts afterwards, so whatever a script names must be added here first.
class PackageFunctions : public ::testing::Test {
 protected:
  // Both the console cases and the directly built games start from these parts, so a change made
  // to one game does not reach the next case.
  testing::ActorParts parts;

  PackageFunctions() {
    parts.add_script_library();
    // The bound is inclusive: 17 packages, named Type0 to Type16.
    for (std::uint8_t t = 0; t <= 16; ++t) {
      snap::PackageData p;
      p.package_type.index = t;
      // Types 4 and 5 then differ in this bit as well as in type, which OffersServices relies on
      // for its plain yes and no rows.
      p.flags = t == 5 ? 0x1 : 0;
      parts.data.packages.insert_or_assign(PACKAGE_OF_TYPE + t, p);
      parts.name(PACKAGE_OF_TYPE + t, "Type" + std::to_string(t), "PACK");
    }
    parts.name(NO_RECORD, "NoRecord", "PACK");
    // These take a form and then a number, the next group a number alone. The cases also leave
    // trailing arguments out, as in Look DogRef with no flag.
    for (const char* f : {"AddScriptPackage", "GetIsCurrentPackage", "Look"}) parts.declare(f, {"form", "Integer"});
    for (const char* f : {"SetActorsAI", "SetPackDuration"}) parts.declare(f, {"Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  void run_error(const char* source, const char* error) const { testing::run_console_error(parts, source, error); }
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    return testing::call_handler(g, opcode, std::move(c), std::move(args));
  }
  // The settler running the package of the type, with what else the case sets.
  static std::function<void(Game&)> running(std::uint8_t type, std::function<void(Game&, ActorEntry&)> more = {}) {
    // Captures by copy, because the setup is called after running() has returned and its
    // parameters are gone.
    return [=](Game& g) {
      ActorEntry& e = actor_entry_mut(g, SETTLER_REF);
      e.current_package = PACKAGE_OF_TYPE + type;
      // Runs after the package is set and gets the same entry, so it can add to or override what
      // was just written. An empty function means there is nothing to add.
      if (more) more(g, e);
    };
  }
  // The chest merely stands in as the furniture reference; the cases vary the marker and the
  // state.
  static std::function<void(Game&, ActorEntry&)> sits(std::uint8_t marker, std::uint8_t state) {
    return [=](Game&, ActorEntry& e) { e.furniture = FurnitureUse{sample::CHEST_REF, marker, state}; };
  }
  static std::function<void(Game&, ActorEntry&)> activity(std::uint8_t code) {
    return [=](Game&, ActorEntry& e) { e.ai_procedure = code; };
  }
  static std::function<void(Game&, ActorEntry&)> fights(AwarenessLevel level) {
    // Indexing creates the settler's awareness record when there is none, so no case has to
    // prepare one.
    return [=](Game& g, ActorEntry&) { g.awareness[SETTLER_REF].state = level; };
  }
};

// The first rows give the code of a type with nothing overriding it: type 4 stays 4, while type 5
// becomes 13 and type 16 gives -1. No package and a package without a record both give 0. The
// later rows all run type 4, so a result other than 4 shows that dialogue, fleeing or awareness
// took precedence; Normal awareness does not.
TEST_F(PackageFunctions, CurrentPackageCodes) {
  const char* code = "set ActorsResult to SettlerRef.GetCurrentAIPackage";
  const Case cases[] = {
      {code, 0},
      {code, 4, running(4)},
      {code, 13, running(5)},
      {code, 18, running(10)},
      {code, 36, running(11)},
      {code, 33, running(15)},
      {code, -1, running(16)},
      {code, 0, [](Game& g) { actor_entry_mut(g, SETTLER_REF).current_package = NO_RECORD; }},
      {code, 6, running(4, [](Game& g, ActorEntry&) { g.dialogue = DialogueState{SETTLER_REF}; })},
      // A queued conversation line counts whether the settler speaks or listens.
      {code, 6, running(4, [](Game& g, ActorEntry&) {
         // The dog speaks and the settler is only the target, so this row covers the listening
         // side.
         SpeechLine line;
         line.speaker = DOG_REF;
         line.target = SETTLER_REF;
         line.conversation = 1;
         g.speech.push_back(line);
       })},
      {code, 5, running(4, [](Game& g, ActorEntry&) { g.flee_states[SETTLER_REF]; })},
      {code, 5, running(4, fights(AwarenessLevel::Lost))},
      {code, 29, running(4, fights(AwarenessLevel::Alert))},
      {code, 4, running(4, fights(AwarenessLevel::Normal))},
  };
  for (const Case& c : cases) run(c);
}

// Type 11 shows how the seat decides: in state 3, marker 2 gives 8 but marker 12 gives 48, and
// state 4 on marker 12 gives 21. Without furniture the activity counts, with 45 for none set, 46
// for activity 3 and 0 for activity 8. The last rows run type 15, whose own code is 42, so their
// results come from the overriding state.
TEST_F(PackageFunctions, CurrentProcedureCodes) {
  const char* code = "set ActorsResult to SettlerRef.GetCurrentAIProcedure";
  // A met goal changes the code only for some types: type 0 gives 17 with it, while type 3 gives
  // 10 with or without it.
  const auto goal_met = [](Game&, ActorEntry& e) { e.package_goal_met = true; };
  const Case cases[] = {
      {code, 0},
      {code, 8, running(11, sits(2, 3))},   // asleep in a bed
      {code, 48, running(11, sits(12, 3))},  // sitting
      {code, 45, running(11)},
      {code, 46, running(11, activity(3))},
      {code, 0, running(11, activity(8))},
      {code, 21, running(11, sits(12, 4))},
      {code, 10, running(3)},
      {code, 0, running(3, activity(8))},
      {code, 17, running(0, goal_met)},
      {code, 10, running(3, goal_met)},  // no goal procedure for type 3
      {code, -1, running(16, goal_met)},
      {code, 42, running(15)},
      {code, 13, running(15, fights(AwarenessLevel::Combat))},
      {code, 36, running(15, fights(AwarenessLevel::Alert))},
      {code, 4, running(15, [](Game& g, ActorEntry&) { g.dialogue = DialogueState{SETTLER_REF}; })},
      {code, 16, running(15, [](Game& g, ActorEntry&) { g.flee_states[SETTLER_REF]; })},
  };
  for (const Case& c : cases) run(c);
}

// Most rows start from type 5, which answers 1, and add a single thing that turns the answer to 0.
// Alert awareness is already enough for that; it need not be Combat.
TEST_F(PackageFunctions, OffersServices) {
  const char* code = "set ActorsResult to SettlerRef.GetOffersServicesNow";
  const Case cases[] = {
      {code, 1, running(5)},
      {code, 0, running(4)},
      {code, 0},
      {code, 0, running(5, [](Game&, ActorEntry& e) { e.dead = true; })},
      {code, 0, running(5, fights(AwarenessLevel::Alert))},
      {code, 0, running(5, activity(8))},
      {code, 1, running(5, [](Game&, ActorEntry& e) {
         // Activity 8 alone gave 0 in the row above; with the goal met as well, the answer is 1
         // again.
         e.ai_procedure = 8;
         e.package_goal_met = true;
       })},
      {"set ActorsResult to player.GetOffersServicesNow", 0,
       [](Game& g) { actor_entry_mut(g, PLAYER_REF).current_package = SERVICES; }},
  };
  for (const Case& c : cases) run(c);
}

// The first two rows run the same script and differ in the setup: ai_reset is set only where the
// settler was already on Type4. The SetActorsAI rows show that 0 turns the AI off and that 2, not
// just 1, turns it on again.
TEST_F(PackageFunctions, ScriptPackages) {
  const Case cases[] = {
      {"SettlerRef.AddScriptPackage Type4\nset ActorsResult to SettlerRef.GetIsCurrentPackage Type4", 1, {},
       [](Game& g) {
         // The script's own result of 1 shows that the package is current at once, without a game
         // step in between.
         EXPECT_EQ(actor_entry(g, SETTLER_REF)->script_package, PACKAGE_OF_TYPE + 4);
         EXPECT_FALSE(actor_entry(g, SETTLER_REF)->ai_reset);
       }},
      // The package again after its goal was met: it starts over.
      {"SettlerRef.AddScriptPackage Type4\nset ActorsResult to SettlerRef.GetIsCurrentPackage Type4", 1,
       running(4, [](Game&, ActorEntry& e) { e.package_goal_met = true; }), [](Game& g) {
         EXPECT_FALSE(actor_entry(g, SETTLER_REF)->package_goal_met);
         EXPECT_TRUE(actor_entry(g, SETTLER_REF)->ai_reset);
       }},
      {"SettlerRef.AddScriptPackage Type4\nSettlerRef.RemoveScriptPackage\nset ActorsResult to "
       "SettlerRef.GetCurrentAIPackage",
       0, {}, [](Game& g) { EXPECT_FALSE(actor_entry(g, SETTLER_REF)->script_package); }},
      {"DogRef.RemoveScriptPackage\nset ActorsResult to 1", 1, [](Game& g) { g.touched_actors.emplace(); },
       [](Game& g) {
         // Removing a package from an actor that has no entry must not create one, yet the dog is
         // still recorded as touched. The set of touched actors is optional, which is why the
         // setup emplaces it before the script runs.
         EXPECT_EQ(actor_entry(g, DOG_REF), nullptr);
         EXPECT_TRUE(g.touched_actors->contains(DOG_REF));
       }},
      {"SettlerRef.SetActorsAI 0\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(actor_entry(g, SETTLER_REF)->ai_off); }},
      {"SettlerRef.SetActorsAI 0\nSettlerRef.SetActorsAI 2\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_FALSE(actor_entry(g, SETTLER_REF)->ai_off); }},
      {"SettlerRef.ResetAI\nset ActorsResult to 1", 1, running(4, [](Game& g, ActorEntry& e) {
         // Gives the settler one of each thing that ResetAI has to clear, so that an empty result
         // afterwards means something.
         e.script_package = PACKAGE_OF_TYPE + 4;
         e.package_goal_met = true;
         e.package_blocked[PACKAGE_OF_TYPE + 3] = 1;
         g.look_targets[SETTLER_REF] = {DOG_REF, 1};
         g.look_targets[DOG_REF] = {SETTLER_REF, 0};
         g.use_weapon_orders[SETTLER_REF] = {};
       }),
       [](Game& g) {
         const ActorEntry& e = *actor_entry(g, SETTLER_REF);
         EXPECT_FALSE(e.script_package);
         EXPECT_FALSE(e.current_package);
         EXPECT_FALSE(e.package_goal_met);
         EXPECT_TRUE(e.package_blocked.empty());
         EXPECT_TRUE(e.ai_reset);
         // Two look orders went in. They are keyed by the actor that looks, so the dog's order,
         // which only aims at the settler, is the one to remain.
         EXPECT_EQ(g.look_targets.size(), 1u);
         EXPECT_TRUE(g.use_weapon_orders.empty());
       }},
  };
  for (const Case& c : cases) run(c);
}

// Durations are given in minutes and stored as an end time in days. A negative duration counts as
// 0 and ends the package now, and an actor without a package gets no entry at all.
TEST_F(PackageFunctions, PackageDurations) {
  const auto day = [](const Game& g) {
    const auto clock = sim::clock_globals(g.sim);
    return clock ? static_cast<double>(clock->days_passed) : 0.0;
  };
  // The inner lambda copies day and minutes, since the check runs after this call has returned.
  const auto ends = [&](double minutes) {
    return [=](Game& g) {
      const auto& e = actor_entry(g, SETTLER_REF)->package_ends;
      // Stops the check here when no end was stored, before the pointer-like access below.
      ASSERT_TRUE(e);
      EXPECT_EQ(e->first, PACKAGE_OF_TYPE + 4);
      // 720 minutes are 720 / 1440 = 0.5 days after the current day.
      EXPECT_DOUBLE_EQ(e->second, day(g) + minutes / 1440);
      EXPECT_FALSE(actor_entry(g, SETTLER_REF)->package_ends_by_schedule);
    };
  };
  // Set beforehand so that the row proves SetPackDuration clears it.
  const auto by_schedule = [](Game&, ActorEntry& e) { e.package_ends_by_schedule = true; };
  const Case cases[] = {
      {"SettlerRef.SetPackDuration 720\nset ActorsResult to 1", 1, running(4, by_schedule), ends(720)},
      {"SettlerRef.SetPackDuration -30\nset ActorsResult to 1", 1, running(4), ends(0)},
      {"SettlerRef.SetPackDuration 30\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(actor_entry(g, SETTLER_REF), nullptr); }},
  };
  for (const Case& c : cases) run(c);
}

// The flag is a test against zero, not a whole number: 0.5 gives 1, and a missing argument gives
// 0. A second Look replaces the first, and a StopLook with nothing to stop does no harm.
TEST_F(PackageFunctions, LookTargets) {
  const auto looks = [](FormId target, std::uint8_t flag) {
    return [=](Game& g) {
      ASSERT_TRUE(g.look_targets.contains(SETTLER_REF));
      EXPECT_EQ(g.look_targets.at(SETTLER_REF), (GameActors::LookTarget{target, flag}));
    };
  };
  const Case cases[] = {
      {"SettlerRef.Look DogRef 0.5\nset ActorsResult to 1", 1, {}, looks(DOG_REF, 1)},
      {"SettlerRef.Look player 1\nSettlerRef.Look DogRef\nset ActorsResult to 1", 1, {}, looks(DOG_REF, 0)},
      {"SettlerRef.Look DogRef 1\nSettlerRef.StopLook\nSettlerRef.StopLook\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.look_targets.empty()); }},
  };
  for (const Case& c : cases) run(c);

  // Text counts as no flag and gives 0, while NaN differs from zero and gives 1. Both calls act on
  // one game, so the second check also shows that the flag was overwritten.
  testing::DataGame g(parts);
  ASSERT_TRUE(call(g.game, LOOK, testing::call_on(SETTLER_REF), {testing::ref_arg(DOG_REF), testing::text_arg("x")}));
  looks(DOG_REF, 0)(g.game);
  ASSERT_TRUE(call(g.game, LOOK, testing::call_on(SETTLER_REF), {testing::ref_arg(DOG_REF), testing::num_arg(NAN)}));
  looks(DOG_REF, 1)(g.game);
  ASSERT_TRUE(call(g.game, SET_ACTORS_AI, testing::call_on(SETTLER_REF), {testing::num_arg(NAN)}));
  EXPECT_FALSE(actor_entry(g.game, SETTLER_REF)->ai_off);  // NaN leaves the AI on
}

TEST_F(PackageFunctions, EvaluatePackageDropsAWalkUp) {
  testing::DataGame g(parts);
  // Created before the first call, so that a message logged with nothing to drop would be seen.
  ziz::testing::CapturingSink sink;
  ASSERT_TRUE(call(g.game, EVALUATE, testing::call_on(SETTLER_REF), {}));
  EXPECT_TRUE(sink.events("ziz_game::functions::actor", log::Level::info).empty());
  // The key alone marks a pending walk-up; the empty value is enough for it to be dropped.
  g.game.pending_approaches[SETTLER_REF] = std::nullopt;
  ASSERT_TRUE(call(g.game, EVALUATE, testing::call_on(SETTLER_REF), {}));
  EXPECT_TRUE(g.game.pending_approaches.empty());
  const auto events = sink.events("ziz_game::functions::actor", log::Level::info);
  // Counts the events of both calls, the first of which logged none.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "dialogue: 0x00006100 EvaluatePackage drops its pending StartConversation walk-up (#4919)");
}

// A number in place of a form is refused, be it 0 or 2.5, and is not taken as a form id.
TEST_F(PackageFunctions, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"AddScriptPackage Type4", "no calling reference"},
      {"set ActorsResult to GetCurrentAIProcedure", "no calling reference"},
      {"SettlerRef.AddScriptPackage 0", "parameter 1 is not a form"},
      {"set ActorsResult to SettlerRef.GetIsCurrentPackage 2.5", "parameter 1 is not a form"},
      {"SettlerRef.Look 0", "parameter 1 is not a form"},
      {"SettlerRef.SetActorsAI", "parameter 1 is missing"},
      {"SettlerRef.SetPackDuration", "parameter 1 is missing"},
  };
  for (const auto& [source, error] : cases) run_error(source, error);
}

}  // namespace
}  // namespace ziz::game
