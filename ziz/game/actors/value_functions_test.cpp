/*
 * Runs the actor-value script functions in two ways: through their opcodes with hand-made
 * arguments, and as console scripts. ValueFunctionsTest looks handlers up by opcode, so the
 * binding table is tested along with the code, and fake runs record the events and handler calls
 * that a change sets off. Its parts are adjusted first, then build() makes the game from them, and
 * game() may be used only after that. ValueScripts declares the functions to the script library
 * and gives each console case its script, expected result and optional setup and check.
 */
#include "ziz/game/actors/value_functions.hpp"

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::code_arg;
using testing::num_arg;
using testing::text_arg;
using Args = std::vector<script::CallArg>;

// These opcodes have to match the binding table, since call() finds its handler by them.
enum : std::uint16_t {
  GET_AV = 0x100e, SET_AV = 0x100f, MOD_AV = 0x1010, FORCE_AV = 0x110e, DAMAGE_AV = 0x1181, RESTORE_AV = 0x1182,
  GET_BASE_AV = 0x1115, GET_PERMANENT_AV = 0x11ef, HEALTH_PERCENT = 0x11af, FATIGUE_PERCENT = 0x1080,
  RESET_HEALTH = 0x1150, RADIATION = 0x11f7,
};

// An opcode without a handler fails the test and returns an error, so the null handler is not
// called. The unit name tells which script makes the call; the revision test depends on it.
CallResult call(Game& game, std::uint16_t opcode, std::optional<FormId> receiver, const Args& args = {},
                std::string_view unit = {}) {
  const FunctionImpl* impl = vanilla_function_by_opcode(opcode);
  EXPECT_TRUE(impl != nullptr && impl->handler != nullptr) << opcode_text(opcode);
  if (impl == nullptr || impl->handler == nullptr) return fail("unbound");
  ScriptCall c = testing::call_on(receiver, opcode);
  if (!unit.empty()) c.unit_name = std::make_shared<const std::string>(unit);
  return impl->handler(game, c, args);
}
// A failed call is reported here, and -999 is returned so that the caller's comparison fails as
// well. An ASSERT would not compile in a function that returns a double.
double value(Game& game, std::uint16_t opcode, std::optional<FormId> receiver, const Args& args = {}) {
  const CallResult r = call(game, opcode, receiver, args);
  EXPECT_TRUE(r) << opcode_text(opcode) << ": " << (r ? "" : r.error().message);
  return r ? r->number : -999;
}

// Settings and records go into `parts` before build(), because the game is made from them there.
// Changes for a running game go through game() afterwards.
struct ValueFunctionsTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  testing::FakeRuns* runs = nullptr;
  // May be called again for a fresh game, which also renews `runs`. The settler's Health base of
  // 100 is the starting point for most of the numbers in these tests. A failing ASSERT leaves
  // build() but not the test that called it.
  void build() {
    g.emplace(parts);
    runs = &testing::install_fake_runs(g->game);
    ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::HEALTH, 100));
  }
  Game& game() { return g->game; }
  double av(FormId ref, std::uint16_t code) { return value(game(), GET_AV, ref, {code_arg(code)}); }
};

// Errors come in the order receiver, code, amount, and parameters are counted from one. Text is
// not looked up as a value's name, so "Health" is refused although code 16 is Health.
TEST_F(ValueFunctionsTest, ArgumentErrors) {
  build();
  struct Case {
    std::uint16_t opcode;
    std::optional<FormId> receiver;
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {GET_AV, std::nullopt, {code_arg(16)}, "no calling reference"},
      {RESET_HEALTH, std::nullopt, {}, "no calling reference"},
      {GET_AV, SETTLER_REF, {text_arg("Health")}, "parameter 1 is not a code"},
      {DAMAGE_AV, SETTLER_REF, {}, "parameter 1 is not a code"},
      {DAMAGE_AV, SETTLER_REF, {code_arg(16)}, "parameter 2 is missing"},
  };
  for (const Case& c : cases) {
    const CallResult r = call(game(), c.opcode, c.receiver, c.args);
    ASSERT_FALSE(r) << opcode_text(c.opcode);
    EXPECT_EQ(r.error().message, c.error);
  }
  // A number is clamped and truncated to a code.
  EXPECT_EQ(value(game(), GET_AV, SETTLER_REF, {num_arg(16.8)}), 100);
}

TEST_F(ValueFunctionsTest, DamageAndRestoreByCodeGroup) {
  build();
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(10)});
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(-10)});
  // The sign is ignored: 10 and -10 add up to 20, and both events report -10.
  EXPECT_EQ(damage_of(game(), SETTLER_REF, av::HEALTH), 20);
  ASSERT_EQ(runs->jip_events.size(), 2u);
  EXPECT_EQ(runs->jip_events[1].name, "healthdamage");
  EXPECT_EQ(runs->jip_events[1].values,
            (std::vector{ScriptValue::ref(SETTLER_REF), ScriptValue::num(-10), ScriptValue::ref(0)}));
  // Restoring more than the damage of 20 removes the entry altogether; no negative damage is left
  // behind to lift the value above 100.
  value(game(), RESTORE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(50)});
  EXPECT_FALSE(actor_entry(game(), SETTLER_REF)->av_damage.contains(av::HEALTH));

  // A need moves its base, never below 0.
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::DEHYDRATION, 5));
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::DEHYDRATION), num_arg(10)});
  // 5 + 10: damage makes a need grow where another value would fall.
  EXPECT_EQ(base_actor_value(game(), SETTLER_REF, av::DEHYDRATION).value(), 15);
  value(game(), RESTORE_AV, SETTLER_REF, {code_arg(av::DEHYDRATION), num_arg(-4)});
  EXPECT_EQ(av(SETTLER_REF, av::DEHYDRATION), 15);  // a negative restore restores nothing
  value(game(), RESTORE_AV, SETTLER_REF, {code_arg(av::DEHYDRATION), num_arg(1000)});
  EXPECT_EQ(av(SETTLER_REF, av::DEHYDRATION), 0);
}

// The first hit of 100 is capped at the 30 the limb has. The second starts from a value of 0, so
// the damage stays at 30 and no second event is sent.
TEST_F(ValueFunctionsTest, ALimbIsCrippledOnceAndNoFurther) {
  build();
  constexpr std::uint16_t PERCEPTION_CONDITION = 25;
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, PERCEPTION_CONDITION, 30));
  for (int i = 0; i < 2; ++i)
    value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(PERCEPTION_CONDITION), num_arg(100)});
  EXPECT_EQ(damage_of(game(), SETTLER_REF, PERCEPTION_CONDITION), 30);
  EXPECT_EQ(av(SETTLER_REF, PERCEPTION_CONDITION), 0);
  ASSERT_EQ(runs->jip_events.size(), 1u);
  EXPECT_EQ(runs->jip_events[0].name, "crippledlimb");
  // The second value is the limb's number counted from the perception condition, so 0 is that limb
  // itself.
  EXPECT_EQ(runs->jip_events[0].values, (std::vector{ScriptValue::ref(SETTLER_REF), ScriptValue::num(0)}));
  // The reset takes away the damage and leaves the base, hence 30 again.
  value(game(), RESET_HEALTH, SETTLER_REF);
  EXPECT_EQ(av(SETTLER_REF, PERCEPTION_CONDITION), 30);
}

TEST_F(ValueFunctionsTest, ForceModAndGodMode) {
  build();
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(20)});
  // Damage 20 leaves 80, so reaching 100 takes a modifier of 20. The damage remains: the permanent
  // value, which leaves damage out, is 100 + 20 = 120, and the base is still 100.
  value(game(), FORCE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(100)});
  EXPECT_EQ(permanent_of(game(), SETTLER_REF, av::HEALTH), 20);
  EXPECT_EQ(av(SETTLER_REF, av::HEALTH), 100);
  EXPECT_EQ(value(game(), GET_PERMANENT_AV, SETTLER_REF, {code_arg(av::HEALTH)}), 120);
  EXPECT_EQ(value(game(), GET_BASE_AV, SETTLER_REF, {code_arg(av::HEALTH)}), 100);

  ASSERT_TRUE(set_actor_value_base(game(), PLAYER_REF, av::HEALTH, 200));
  game().god_mode = true;
  // A lowering of Health and one of a limb code; god mode turns both into calls that succeed and
  // do nothing.
  const Args lowering[] = {{code_arg(av::HEALTH), num_arg(-50)}, {code_arg(27), num_arg(-50)}};
  for (const Args& a : lowering) value(game(), MOD_AV, PLAYER_REF, a);
  // Forcing 200 to 10 means a change of -190, so it is refused like the lowering above, and the
  // damage after it is refused too.
  value(game(), FORCE_AV, PLAYER_REF, {code_arg(av::HEALTH), num_arg(10)});
  value(game(), DAMAGE_AV, PLAYER_REF, {code_arg(av::HEALTH), num_arg(10)});
  EXPECT_EQ(av(PLAYER_REF, av::HEALTH), 200);
  // God mode blocks losses and not gains.
  value(game(), MOD_AV, PLAYER_REF, {code_arg(av::HEALTH), num_arg(50)});
  EXPECT_EQ(av(PLAYER_REF, av::HEALTH), 250);

  // God mode has to be off for this part, or its own check would already protect Health.
  // Invulnerable then stops the Health damage, while the Fatigue damage of 10 goes through.
  game().god_mode = false;
  game().immortal_mode = ImmortalMode::Invulnerable;
  value(game(), DAMAGE_AV, PLAYER_REF, {code_arg(av::HEALTH), num_arg(10)});
  EXPECT_EQ(av(PLAYER_REF, av::HEALTH), 250);
  value(game(), DAMAGE_AV, PLAYER_REF, {code_arg(av::FATIGUE), num_arg(10)});
  EXPECT_EQ(damage_of(game(), PLAYER_REF, av::FATIGUE), 10);
}

// Two calls in a row, 100 to 150 to 170: the saved base must be 100, from before the first call,
// and not the 150 that the second one finds.
TEST_F(ValueFunctionsTest, SetActorValueKeepsTheFirstPriorBase) {
  build();
  value(game(), SET_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(150)});
  value(game(), SET_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(170)});
  EXPECT_EQ(game().prior_base_values.at({SETTLER_REF, av::HEALTH}), 100);
  EXPECT_EQ(av(SETTLER_REF, av::HEALTH), 170);
}

TEST_F(ValueFunctionsTest, ThePlayersSkillsTakeTheirBonuses) {
  // The setting has to be in place before build().
  parts.set_setting("fAVDTagSkillBonus", 15);
  build();
  game().player.tag_skills = {av::BARTER};
  // The expected bonus is read from the rules function, so the test checks that it is added and
  // not how large it is.
  const double bonus = skill_bonus(game(), PLAYER_REF, av::BARTER);
  value(game(), SET_AV, PLAYER_REF, {code_arg(av::BARTER), num_arg(50)});
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::BARTER).value(), 50 + bonus + 15);
  // The next skill is not tagged, so it gets its skill bonus without the 15.
  value(game(), SET_AV, PLAYER_REF, {code_arg(av::BARTER + 1), num_arg(50)});
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::BARTER + 1).value(),
            50 + skill_bonus(game(), PLAYER_REF, av::BARTER + 1));

  // The revision script keeps skills and attributes as they are.
  ziz::testing::CapturingSink sink;
  const double strength = base_actor_value(game(), PLAYER_REF, av::STRENGTH).value();
  // The unit name marks the caller as the revision script. The calls succeed, yet the 1 they ask
  // for is not stored in either value.
  for (std::uint16_t code : {av::BARTER, av::STRENGTH})
    ASSERT_TRUE(call(game(), SET_AV, PLAYER_REF, {code_arg(code), num_arg(1)}, "FalloutNV.esm|scpt 0x001164a4"));
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::BARTER).value(), 50 + bonus + 15);
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::STRENGTH).value(), strength);
  const auto logs = sink.events("ziz_game::revision", log::Level::info);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].message, "revision: keeps the skill Barter (points spent stay)");
  EXPECT_EQ(logs[1].message, "revision: keeps the attribute Strength (points are moved on the attributes page)");
  // Another script of the same plugin is no revision.
  ASSERT_TRUE(call(game(), SET_AV, PLAYER_REF, {code_arg(av::STRENGTH), num_arg(3)}, "FalloutNV.esm|SCPT 0x001164A5"));
  // An attribute takes no bonus, so exactly 3 is stored.
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::STRENGTH).value(), 3);
}

// An integer tag bonus is read as the 32-bit float the game keeps it as.
TEST_F(ValueFunctionsTest, AnIntegerTagSkillBonusReadsAsA32BitFloat) {
  // The setting holds the integer alternative with 2^24 + 1, the first whole number that a 32-bit
  // float cannot represent. It rounds to 16777216, so the stored skill shows which type the bonus
  // passed through.
  parts.sim.settings.insert_or_assign("favdtagskillbonus", snap::Setting(std::in_place_index<1>, 16777217));
  parts.sim.setting_names.insert_or_assign("favdtagskillbonus", "fAVDTagSkillBonus");
  build();
  game().player.tag_skills = {av::BARTER};
  const double bonus = skill_bonus(game(), PLAYER_REF, av::BARTER);
  value(game(), SET_AV, PLAYER_REF, {code_arg(av::BARTER), num_arg(50)});
  EXPECT_EQ(base_actor_value(game(), PLAYER_REF, av::BARTER).value(), 50 + bonus + 16777216.0);
}

TEST_F(ValueFunctionsTest, Percentages) {
  build();
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(25)});
  // 75 of 100.
  EXPECT_EQ(value(game(), HEALTH_PERCENT, SETTLER_REF), 0.75);
  // From 75 up to 300 on a base of 100; the next line expects 300 / 100 = 3.
  value(game(), FORCE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(300)});
  EXPECT_EQ(value(game(), HEALTH_PERCENT, SETTLER_REF), 3);  // not capped at 1
  // The death flag alone decides: the settler's Health still stands at 300 when 0 is returned.
  actor_entry_mut(game(), SETTLER_REF).dead = true;
  EXPECT_EQ(value(game(), HEALTH_PERCENT, SETTLER_REF), 0);
  // A base of 0 would mean a division by zero, so it counts as full, here for Health and below for
  // Fatigue.
  ASSERT_TRUE(set_actor_value_base(game(), DOG_REF, av::HEALTH, 0));
  EXPECT_EQ(value(game(), HEALTH_PERCENT, DOG_REF), 1);

  ASSERT_TRUE(set_actor_value_base(game(), DOG_REF, av::FATIGUE, 0));
  EXPECT_EQ(value(game(), FATIGUE_PERCENT, DOG_REF), 1);
  ASSERT_TRUE(set_actor_value_base(game(), DOG_REF, av::FATIGUE, 200));
  // 200 - 250 = -50, and -50 / 200 = -0.25. The Health percentage has a floor at 0, this one has
  // not.
  damage_actor_value(game(), DOG_REF, av::FATIGUE, 250);
  EXPECT_EQ(value(game(), FATIGUE_PERCENT, DOG_REF), -0.25);  // no clamping

  game().player_radiation = 120;
  EXPECT_EQ(value(game(), RADIATION, PLAYER_REF), 120);
  // The radiation is kept for the player alone, so another actor reads 0 even while it stands at
  // 120.
  EXPECT_EQ(value(game(), RADIATION, SETTLER_REF), 0);
}

// The handlers registered for NPC actor-value changes hear of the actor, the
// code and the values before and after a change a function made, as their
// filters allow; the player's changes and calls that change nothing or fail
// are not told.
TEST_F(ValueFunctionsTest, NpcValueChangesReachTheirHandlers) {
  // This has to be the id under which the changes are sent, or the handler would not be found and
  // the cases that expect a call would fail.
  constexpr std::uint8_t NPC_VALUE_CHANGE = 4;
  // The arguments in the order the handler receives them; the first two are also what filters are
  // matched against.
  const auto told = [](FormId actor, std::uint16_t code, double before, double after) {
    return std::vector{ScriptValue::ref(actor), ScriptValue::num(code), ScriptValue::num(before), ScriptValue::num(after)};
  };
  using Filters = std::vector<std::optional<ScriptValue>>;
  // An empty filter list accepts every actor and code, and an empty place in the list accepts
  // whatever stands there: {nullopt, 22} takes any actor but only code 22.
  struct Case {
    const char* what;
    Filters filters;
    std::uint16_t opcode;
    FormId receiver;
    Args args;
    std::vector<std::vector<ScriptValue>> calls;
  };
  // In "whole numbers" the value goes from 100 to 100.5, which is a change and is told, but the
  // handler gets whole numbers and so sees 100 twice. In "no change" there is no damage to
  // restore.
  const Case cases[] = {
      {"damage", {}, DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(10)}, {told(SETTLER_REF, 16, 100, 90)}},
      {"set", {}, SET_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(150)}, {told(SETTLER_REF, 16, 100, 150)}},
      {"mod", {}, MOD_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(-5)}, {told(SETTLER_REF, 16, 100, 95)}},
      {"force", {}, FORCE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(120)}, {told(SETTLER_REF, 16, 100, 120)}},
      {"whole numbers", {}, MOD_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(0.5)}, {told(SETTLER_REF, 16, 100, 100)}},
      {"actor and code filters", {ScriptValue::ref(SETTLER_REF), ScriptValue::num(16)}, DAMAGE_AV, SETTLER_REF,
       {code_arg(av::HEALTH), num_arg(10)}, {told(SETTLER_REF, 16, 100, 90)}},
      {"another actor's", {ScriptValue::ref(DOG_REF)}, DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(10)}, {}},
      {"another code's", {std::nullopt, ScriptValue::num(22)}, DAMAGE_AV, SETTLER_REF,
       {code_arg(av::HEALTH), num_arg(10)}, {}},
      {"the player", {}, DAMAGE_AV, PLAYER_REF, {code_arg(av::HEALTH), num_arg(10)}, {}},
      {"no change", {}, RESTORE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(10)}, {}},
      {"a failing call", {}, DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own game, so a case starts from Health 100 and finds no handler calls
    // left from the one before.
    build();
    // Gives the player a Health value to lose, so that the damage case for the player is a real
    // change that goes untold.
    ASSERT_TRUE(set_actor_value_base(game(), PLAYER_REF, av::HEALTH, 100));
    game().jg_handlers.push_back(JgHandler{c.filters, ScriptValue::ref(0x7001), 0, NPC_VALUE_CHANGE});
    ziz::ignore(call(game(), c.opcode, c.receiver, c.args), "the test reads the handler runs the change starts");
    std::vector<std::vector<ScriptValue>> calls;
    for (const auto& run : runs->calls) calls.push_back(run.args);
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// Health damaged to nothing kills the actor, but not an essential one.
TEST_F(ValueFunctionsTest, HealthDamageToNothingKills) {
  // 60 of 100 leaves the settler at 40 and alive; the second 60 brings the damage to 120 and
  // kills. The dog takes 150 of 100 in one hit, and its essential flag is what keeps it alive.
  build();
  ASSERT_TRUE(set_actor_value_base(game(), DOG_REF, av::HEALTH, 100));
  actor_entry_mut(game(), DOG_REF).essential = true;
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(60)});
  EXPECT_FALSE(actor_entry(game(), SETTLER_REF)->dead);
  value(game(), DAMAGE_AV, SETTLER_REF, {code_arg(av::HEALTH), num_arg(60)});
  EXPECT_TRUE(actor_entry(game(), SETTLER_REF)->dead);
  value(game(), DAMAGE_AV, DOG_REF, {code_arg(av::HEALTH), num_arg(150)});
  EXPECT_FALSE(actor_entry(game(), DOG_REF)->dead);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// Declares the functions with their parameter types, so that script text can name a value such as
// Fatigue. The declared order has to be the one the handlers read: the code first, then the
// amount.
class ValueScripts : public ::testing::Test {
 protected:
  testing::ActorParts parts;
  ValueScripts() {
    parts.add_script_library();
    for (const char* f : {"GetActorValue", "GetBaseActorValue", "GetPermanentActorValue"}) parts.declare(f, {"actor_value"});
    for (const char* f : {"DamageActorValue", "SetActorValue"}) parts.declare(f, {"actor_value", "Float"});
  }
};

TEST_F(ValueScripts, FatigueRadiationAndResetHealth) {
  // With this base, damage of 50 leaves 150 / 200 = 0.75 in the first case; the second runs
  // without it and gets 1 for a base of 0.
  const auto fatigue_200 = [](Game& g) { ASSERT_TRUE(set_actor_value_base(g, SETTLER_REF, av::FATIGUE, 200)); };
  const testing::ConsoleCase cases[] = {
      {"SettlerRef.DamageActorValue Fatigue 50\nset ActorsResult to SettlerRef.GetFatiguePercentage", 0.75f, fatigue_200},
      {"set ActorsResult to SettlerRef.GetFatiguePercentage", 1},  // no base Fatigue
      {"set ActorsResult to player.GetRadiationLevel", 320, [](Game& g) { g.player_radiation = 320; }},
      {"set ActorsResult to SettlerRef.GetRadiationLevel", 0, [](Game& g) { g.player_radiation = 320; }},
      // Health and the limbs heal; other damage stays.
      {"SettlerRef.SetActorValue Health 100\nSettlerRef.DamageActorValue Health 40\n"
       "SettlerRef.DamageActorValue Fatigue 10\nSettlerRef.ResetHealth\n"
       "set ActorsResult to SettlerRef.GetActorValue Health",
       100,
       [&](Game& g) {
         fatigue_200(g);
         // One limb from inside the reset range and, with the brain condition, the last one, so a
         // loop that stops short would be noticed.
         damage_actor_value(g, SETTLER_REF, av::PERCEPTION_CONDITION + 2, 30);
         damage_actor_value(g, SETTLER_REF, av::BRAIN_CONDITION, 5);
       },
       [](Game& g) {
         EXPECT_EQ(damage_of(g, SETTLER_REF, av::PERCEPTION_CONDITION + 2), 0);
         EXPECT_EQ(damage_of(g, SETTLER_REF, av::BRAIN_CONDITION), 0);
         // The counterpart to the healed values: Fatigue lies outside what the reset covers.
         EXPECT_EQ(damage_of(g, SETTLER_REF, av::FATIGUE), 10);
       }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
  testing::DataGame g(parts);
  // No reference stands before the function and the console has none to lend, so the call has no
  // receiver to heal.
  testing::expect_console_run(g.game, "ResetHealth", 0, "no calling reference");
}

// A script reads the values of an actor whose derived state was brought up
// to date first: here the world's carry-weight bonus of an NPC about in the
// world, left stale on purpose.
TEST_F(ValueScripts, ReadingAValueRefreshesTheActorFirst) {
  // A marker that tells whether a refresh ran: the refresh overwrites it with the computed bonus,
  // and if it is still there, none took place.
  static constexpr double STALE = 999;
  parts.set_setting("fAVDCarryWeightsBase", 150);
  parts.set_setting("fAVDCarryWeightMult", 10);
  const auto stale = [](Game& g) {
    ASSERT_TRUE(sim::ref_mut(g.sim, SETTLER_REF));  // about in the world
    g.sim.carry_bonus[SETTLER_REF] = STALE;
  };
  const auto refreshed = [](Game& g) {
    // The expected bonus is derived and not fixed: the actor's carry weight less what the world
    // computes for the same reference.
    const double carry = actor_value(g, SETTLER_REF, av::CARRY_WEIGHT).value();
    const auto weight = sim::carry_weight(g.sim, SETTLER_REF);
    ASSERT_TRUE(weight);
    EXPECT_EQ(g.sim.carry_bonus[SETTLER_REF], carry - *weight);
  };
  const auto kept = [](Game& g) { EXPECT_EQ(g.sim.carry_bonus.at(SETTLER_REF), STALE); };
  // Luck has nothing to do with carry weight. That the bonus changes all the same shows that the
  // whole actor is refreshed and not just the value asked for; a read of the base leaves the stale
  // bonus alone.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.GetActorValue Luck", 5, stale, refreshed},
      {"set ActorsResult to SettlerRef.GetPermanentActorValue Luck", 5, stale, refreshed},
      {"set ActorsResult to SettlerRef.GetBaseActorValue Luck", 5, stale, kept},
      // A read from inside a refresh does not start another.
      {"set ActorsResult to SettlerRef.GetActorValue Luck", 5,
       [&](Game& g) {
         stale(g);
         // Stands in for being inside a refresh. The read must still return 5, with the stale
         // bonus untouched.
         g.refresh_in_progress = true;
       },
       kept},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
