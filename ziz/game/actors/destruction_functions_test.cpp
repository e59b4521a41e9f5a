/*
 * Drives the destruction handlers in two ways: as script text through console cases, and directly
 * through the opcode table. Each test fills the fixture's parts first and then builds a game from
 * them, so destruction data has to be set with rock before the DataGame is made. Results are read
 * back from three places: the stage the getter reports, the actor entry's damage and flags, and
 * the change lists queued on the game.
 */
#include "ziz/game/actors/destruction_functions.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr std::uint16_t DAMAGE_OBJECT = 0x116c, GET_STAGE = 0x11d7, CLEAR = 0x11d8, SET_CRITICAL = 0x1212,
                        ATTACH_ASH_PILE = 0x1211, GET_PARENT_REF = 0x1113, ENABLE = 0x1021, DISABLE = 0x1022;
constexpr FormId BOOM = 0x6800, JUNK = 0x6801;

// The percentage is the health left, so at health 100 a stage of 75 is reached at 25 damage and
// one of 25 at 75 damage. Flag 0x01 caps damage, 0x02 disables and 0x04 destroys.
snap::DestructionStage stage(std::uint8_t percent, std::uint8_t index, std::uint8_t flags = 0) {
  snap::DestructionStage s;
  s.health_percent = percent;
  s.index = index;
  s.flags = flags;
  return s;
}

class DestructionFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  DestructionFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.declare("DamageObject", {"Float"});
    for (const char* f : {"SetCriticalStage", "IsInCriticalStage", "AttachAshPile"}) parts.declare(f, {"Integer"});
  }

  // The rock's base gets this destruction data.
  void rock(std::int32_t health, std::vector<snap::DestructionStage> stages) {
    // Starts from fresh data and replaces what an earlier call set, which lets a test call it
    // again in a loop.
    snap::DestructionData d;
    d.health = health;
    d.stages = std::move(stages);
    parts.data.destructibles.insert_or_assign(sample::ROCK, d);
  }
  // Finds the handler by opcode, so a wrong binding fails the tests as well. It acts on the rock
  // unless another reference is given.
  static CallResult call(Game& g, std::uint16_t opcode, std::vector<script::CallArg> args = {},
                         FormId on = sample::ROCK_REF) {
    ScriptCall c = testing::call_on(on, opcode);
    return vanilla_function_by_opcode(opcode)->handler(g, c, args);
  }
  static double stage_of(Game& g) { return call(g, GET_STAGE)->number; }
  // Needs an actor entry, so use it only after something has touched the rock. An entry whose
  // damage is empty gives -1, which keeps it apart from a stored 0.
  static double damage_of(const Game& g) { return actor_entry(g, sample::ROCK_REF)->damage.value_or(-1); }
};

TEST_F(DestructionFunctions, ScriptTextDamagesClearsAndMarksCriticalStages) {
  // Thresholds are 25 and 75 damage. 20 passes neither and gives 0. 30 passes the first, and 20
  // more makes 50, still the same stage, so one change is recorded and the getter gives 2. 500 is
  // held at 100, passes both and gives 3.
  rock(100, {stage(75, 1), stage(25, 2, 0x04)});
  using Case = testing::ConsoleCase;
  const Case cases[] = {
      {"set ActorsResult to RockRef.GetDestructionStage", -1},
      {"RockRef.DamageObject 20\nset ActorsResult to RockRef.GetDestructionStage", 0,
       {}, [](Game& g) {
         EXPECT_EQ(damage_of(g), 20);
         // Damaged at all, though no stage is passed yet.
         EXPECT_EQ(g.destruction_changes, (std::vector{DestructionChange{sample::ROCK_REF, -1, 0}}));
       }},
      {"RockRef.DamageObject 30\nRockRef.DamageObject 20\nset ActorsResult to RockRef.GetDestructionStage", 2,
       {}, [](Game& g) { EXPECT_EQ(g.destruction_changes.size(), 1u); }},
      {"RockRef.DamageObject 500\nset ActorsResult to RockRef.GetDestructionStage", 3,
       {}, [](Game& g) { EXPECT_TRUE(actor_entry(g, sample::ROCK_REF)->destroyed); }},
      {"RockRef.DamageObject 500\nRockRef.ClearDestruction\nset ActorsResult to RockRef.GetDestructionStage", -1,
       {}, [](Game& g) { EXPECT_FALSE(actor_entry(g, sample::ROCK_REF)->destroyed); }},
      {"SettlerRef.SetCriticalStage 4\nSettlerRef.SetCriticalStage 2\nset ActorsResult to SettlerRef.IsInCriticalStage 2",
       1, {}, [](Game& g) { EXPECT_EQ(g.critical_stage_changes, std::vector<FormId>{SETTLER_REF}); }},
      {"set ActorsResult to DogRef.IsInCriticalStage 1", 0},
  };
  for (const Case& c : cases) testing::run_console_case(parts, c);

  testing::run_console_error(parts, "DamageObject 5", "no calling reference");
  testing::run_console_error(parts, "ChestRef.DamageObject 5", "ChestRef has no destruction data");
  testing::run_console_error(parts, "DogRef.AttachAshPile -5", "unknown base form 0x0000001B");
}

// Takes one rock through its whole course: 20 damage stays under the first threshold of 25, 30
// more makes 50 and sets off the first stage with all its effects, and 500 reaches the destroying
// stage.
TEST_F(DestructionFunctions, DamagePassesStagesInTurn) {
  snap::DestructionStage first = stage(75, 1);
  first.explosion = BOOM;
  first.debris = JUNK;
  first.debris_count = 3;
  first.self_damage_per_second = 4;
  first.replacement_model = "rock_broken.nif";
  first.damage_stage = 2;
  rock(100, {first, stage(25, 2, 0x04)});
  testing::DataGame g(parts);
  EXPECT_EQ(stage_of(g.game), -1);  // never damaged

  ASSERT_EQ(call(g.game, DAMAGE_OBJECT, {testing::num_arg(20)}), CallValue::num(0));
  EXPECT_EQ(damage_of(g.game), 20);
  EXPECT_EQ(stage_of(g.game), 0);
  ASSERT_EQ(g.game.destruction_changes.size(), 1u);
  // The move from -1 to 0 is a change of its own: the rock is damaged, but no stage is passed, so
  // the record carries no effects.
  EXPECT_EQ(g.game.destruction_changes[0], (DestructionChange{sample::ROCK_REF, -1, 0}));

  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(30)}));
  EXPECT_EQ(stage_of(g.game), 2);
  ASSERT_EQ(g.game.destruction_changes.size(), 2u);
  // The record holds stage indexes, here 0 to 1, while the getter gives the index plus 1, which is
  // 2.
  EXPECT_EQ(g.game.destruction_changes[1],
            (DestructionChange{sample::ROCK_REF, 0, 1, {BOOM}, {{JUNK, 3}}, "rock_broken.nif", 2, false, false}));
  EXPECT_EQ(actor_entry(g.game, sample::ROCK_REF)->burning, 4);

  // Damage past everything: destroyed, no longer burning, then ignored.
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(500)}));
  EXPECT_EQ(damage_of(g.game), 100);
  EXPECT_TRUE(actor_entry(g.game, sample::ROCK_REF)->destroyed);
  EXPECT_FALSE(actor_entry(g.game, sample::ROCK_REF)->burning);
  EXPECT_TRUE(g.game.destruction_changes.back().destroyed);
  const std::size_t changes = g.game.destruction_changes.size();
  // The handler still succeeds on a destroyed rock but returns before it stores damage or queues a
  // change.
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(5)}));
  EXPECT_EQ(g.game.destruction_changes.size(), changes);

  ASSERT_TRUE(call(g.game, CLEAR));
  EXPECT_EQ(stage_of(g.game), -1);
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(5)}));
  // Damage counts from nothing again after the clear; had the old 100 remained, this would read
  // 100.
  EXPECT_EQ(damage_of(g.game), 5);
}

TEST_F(DestructionFunctions, ACapHoldsOnlyTheCallThatCrossesIt) {
  // The cap lies at 50 damage and the second stage at 90. The first 80 crosses the cap and is held
  // at 50. The second makes 130, is limited to the health of 100 and passes index 2, hence stage
  // 3.
  rock(100, {stage(50, 1, 0x01), stage(10, 2)});
  testing::DataGame g(parts);
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(80)}));
  EXPECT_EQ(damage_of(g.game), 50);
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(80)}));
  EXPECT_EQ(damage_of(g.game), 100);
  EXPECT_EQ(stage_of(g.game), 3);
}

TEST_F(DestructionFunctions, AmountsThatAddNothingAndZeroHealth) {
  struct Case {
    std::int32_t health;
    double amount;
    double damage;
    double stage;
  };
  // The first two amounts leave damage at 0, yet it is stored, so the stage is 0 and not -1. With
  // health 0 every stage counts as reached and damage is not limited: 1 stays 1, and index 2 gives
  // stage 3.
  for (const Case& c : {Case{100, -5, 0, 0}, Case{100, std::nan(""), 0, 0}, Case{0, 1, 1, 3}}) {
    SCOPED_TRACE(c.amount);
    rock(c.health, {stage(75, 1), stage(25, 2)});
    testing::DataGame g(parts);
    ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(c.amount)}));
    EXPECT_EQ(damage_of(g.game), c.damage);
    EXPECT_EQ(stage_of(g.game), c.stage);
  }
}

// A destruction health past 2^24 is no float: one damage short of it the
// last stage is not reached, by DamageObject as by GetDestructionStage.
TEST_F(DestructionFunctions, StagesOfAHealthPastFloatPrecision) {
  // A stage at 0 percent needs the full 16777217. As a float that health would round to 16777216,
  // equal to the damage dealt, and the rock would be wrongly disabled.
  rock(16777217, {stage(0, 1, 0x02)});
  testing::run_console_case(
      parts, {"RockRef.DamageObject 16777216\nset ActorsResult to RockRef.GetDestructionStage", 0, {}, [](Game& g) {
                EXPECT_EQ(g.destruction_changes, (std::vector{DestructionChange{sample::ROCK_REF, -1, 0}}));
                EXPECT_TRUE(ref_is_enabled(g, sample::ROCK_REF));
              }});
}

TEST_F(DestructionFunctions, ADisablingStageDisablesTheObject) {
  rock(100, {stage(50, 1, 0x02)});
  testing::DataGame g(parts);
  // 60 passes the threshold of 50. The stage disables without a fade, so the rock is off as soon
  // as the call returns.
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(60)}));
  EXPECT_FALSE(ref_is_enabled(g.game, sample::ROCK_REF));
  EXPECT_TRUE(g.game.destruction_changes.back().disabled);
}

TEST_F(DestructionFunctions, ADisablingStageReleasesTheObjectFromItsParent) {
  // The door follows the rock, inverted; released, it keeps the link.
  rock(100, {stage(50, 1, 0x02)});
  testing::DataGame g(parts);
  ASSERT_TRUE(call(g.game, DAMAGE_OBJECT, {testing::num_arg(60)}, sample::DOOR_REF));
  EXPECT_FALSE(ref_is_enabled(g.game, sample::DOOR_REF));
  EXPECT_EQ(call(g.game, GET_PARENT_REF, {}, sample::DOOR_REF), CallValue::ref(sample::ROCK_REF));
  // An inverted follower would be enabled when its parent is disabled, so a door that stays
  // disabled shows that the link has lost its effect.
  ASSERT_TRUE(call(g.game, DISABLE, {}, sample::ROCK_REF));
  EXPECT_FALSE(ref_is_enabled(g.game, sample::DOOR_REF));  // the parent no longer decides
  // Enable does nothing for a reference that follows its parent, so its success here proves the
  // release too.
  ASSERT_TRUE(call(g.game, ENABLE, {testing::num_arg(0)}, sample::DOOR_REF));
  EXPECT_TRUE(ref_is_enabled(g.game, sample::DOOR_REF));
}

TEST_F(DestructionFunctions, Errors) {
  testing::DataGame g(parts);
  // The rock gets no destruction data in this test. Damaging it is then an error, while asking for
  // its stage simply gives -1.
  const CallResult none = call(g.game, DAMAGE_OBJECT, {testing::num_arg(5)});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "RockRef has no destruction data");
  EXPECT_EQ(stage_of(g.game), -1);
  const CallResult no_code = call(g.game, SET_CRITICAL, {});
  ASSERT_FALSE(no_code);
  EXPECT_EQ(no_code.error().message, "parameter 1 is not a code");
  // A missing amount fails before the destruction data is looked up.
  EXPECT_FALSE(call(g.game, DAMAGE_OBJECT, {}));
}

TEST_F(DestructionFunctions, CriticalStagesReportEnteringAndLeaving) {
  testing::DataGame g(parts);
  // Going to 2 enters the critical stages, 2 to 4 stays within them and 4 to 1 leaves, so three
  // calls give two reports.
  for (double s : {2.0, 4.0, 1.0}) ASSERT_TRUE(call(g.game, SET_CRITICAL, {testing::num_arg(s)}, SETTLER_REF));
  EXPECT_EQ(g.game.critical_stage_changes, (std::vector<FormId>{SETTLER_REF, SETTLER_REF}));
  EXPECT_EQ(call(g.game, 0x1213, {testing::num_arg(1)}, SETTLER_REF), CallValue::num(1));
  // The dog was never given a stage, so it matches 0, and the question leaves no entry behind.
  EXPECT_EQ(call(g.game, 0x1213, {testing::num_arg(0)}, DOG_REF), CallValue::num(1));
  EXPECT_EQ(actor_entry(g.game, DOG_REF), nullptr);
}

TEST_F(DestructionFunctions, AshPilesByKind) {
  // Naming the rock's base this way lets it stand in as the pile of kind 2, and it has to happen
  // before the game is built.
  parts.name(sample::ROCK, "DefaultAshPile2", "STAT");
  testing::DataGame g(parts);
  // Kind 2 finds its pile by editor id; the first kind's is missing, so it
  // falls back to the game's own form, which this world does not hold.
  ASSERT_TRUE(call(g.game, ATTACH_ASH_PILE, {testing::num_arg(2)}, SETTLER_REF));
  const std::optional<FormId> pile = actor_entry(g.game, SETTLER_REF)->ash_pile;
  ASSERT_TRUE(pile);
  EXPECT_EQ(g.game.sim.live_ref(*pile)->base, sample::ROCK);
  // The link runs both ways: the settler's entry names the pile and the pile's entry names the
  // settler.
  EXPECT_EQ(actor_entry(g.game, *pile)->ash_pile_source, SETTLER_REF);
  // Asking again with another kind succeeds but keeps the first pile.
  ASSERT_TRUE(call(g.game, ATTACH_ASH_PILE, {testing::num_arg(1)}, SETTLER_REF));  // one pile is enough
  EXPECT_EQ(actor_entry(g.game, SETTLER_REF)->ash_pile, pile);
  const CallResult missing = call(g.game, ATTACH_ASH_PILE, {testing::num_arg(-5)}, DOG_REF);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "unknown base form 0x0000001B");
}

}  // namespace
}  // namespace ziz::game
