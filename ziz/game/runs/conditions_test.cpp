/*
 * Checks condition evaluation from the grouping of results up to the hidden buttons of a message.
 * The fixture builds a game from sample data and installs fake runs, whose vanilla and extender
 * tables map opcodes to the values that calls return. Tests fill those tables or the game state,
 * evaluate, and compare values, references and the log of calls. The log also shows when a
 * condition was answered without any call.
 */
#include "ziz/game/state/conditions.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

// By default a condition runs on the subject and is joined to the next by "and".
snap::Condition cond(std::uint16_t function, snap::Cmp cmp, snap::Operand operand, bool or_next = false,
                     snap::RunOn run_on = snap::RunOnSubject{}) {
  snap::Condition c;
  c.function = function;
  c.cmp = cmp;
  c.operand = operand;
  c.or_next = or_next;
  c.run_on = run_on;
  return c;
}

// Only the two flags matter to conditions_pass, so the reference, value and comparand stay blank.
ConditionResult result(bool passed, bool or_next) { return ConditionResult{std::nullopt, 0, 0, passed, or_next}; }

TEST(ConditionsPass, OrGroups) {
  struct Case {
    std::vector<ConditionResult> results;
    bool pass;
  };
  // The or flag of a result ties it to the one after it. In the sixth case the first two form a
  // group that passes, but the third stands alone and fails, so the whole list fails.
  const Case cases[] = {
      {{}, true},
      {{result(true, true)}, true},
      {{result(false, true)}, false},
      {{result(false, true), result(true, false), result(true, false)}, true},   // (A or B) and C
      {{result(false, true), result(false, false), result(true, false)}, false},
      {{result(true, true), result(false, false), result(false, false)}, false},
      {{result(true, false), result(false, true), result(true, true)}, true},    // a trailing open group
      {{result(true, false), result(false, true), result(false, true)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(conditions_pass(c.results), c.pass);
}

// The members depend on their order: the game is made from the cooked data, and the fake runs are
// installed into that game.
class Conditions : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  testing::FakeRuns& runs = testing::install_fake_runs(g);
};

TEST_F(Conditions, ComparisonsAndComparands) {
  // The keys are opcodes, so function 1 returns 5 and function 2 returns NaN.
  runs.vanilla = {{0x1001, 5.0}, {0x1002, std::numeric_limits<double>::quiet_NaN()}};
  using snap::Cmp;
  const std::vector<snap::Condition> list{
      cond(1, Cmp::Equal, 5.0),
      cond(1, Cmp::Greater, snap::GlobalOperand{sample::GAME_HOUR}),  // 5 > 13.5
      cond(1, Cmp::Equal, snap::GlobalOperand{0x999999}),             // unknown global: 0
      cond(1, Cmp::Greater, snap::GlobalOperand{std::nullopt}),
      cond(2, Cmp::NotEqual, 1.0),
      cond(2, Cmp::Equal, 1.0),
  };
  // 0x50 is the subject, which these conditions run on by default, and 0x60 the target.
  const auto results = evaluate_conditions(g, list, 0x50, 0x60, "label");
  ASSERT_EQ(results.size(), 6u);
  EXPECT_TRUE(results[0].passed);
  EXPECT_EQ(results[1].comparand, 13.5);
  EXPECT_FALSE(results[1].passed);
  EXPECT_EQ(results[2].comparand, 0.0);
  // A global operand without a form compares as 0, and 5 > 0 holds.
  EXPECT_TRUE(results[3].passed);
  EXPECT_TRUE(results[4].passed);   // NaN != 1
  EXPECT_FALSE(results[5].passed);  // NaN == 1
  EXPECT_EQ(results[0].reference, 0x50u);
  EXPECT_FALSE(g.condition_target);  // put back after the evaluation
}

TEST_F(Conditions, RunOnReferences) {
  runs.vanilla = {{0x1001, 1.0}};
  using snap::Cmp;
  // Being in combat with 0x70 detected makes 0x70 the combat target of 0x50.
  g.awareness[0x50].state = AwarenessLevel::Combat;
  g.awareness[0x50].targets[0x70].band = DetectionBand::Detected;
  const std::vector<snap::Condition> list{
      cond(1, Cmp::Equal, 1.0, false, snap::RunOnTarget{}),
      cond(1, Cmp::Equal, 1.0, false, snap::RunOnReference{0x80}),
      cond(1, Cmp::Equal, 1.0, false, snap::RunOnCombatTarget{}),
      cond(1, Cmp::Equal, 1.0, false, snap::RunOnLinkedReference{}),
      cond(1, Cmp::Equal, 1.0, false, snap::RunOnId{9}),
  };
  auto results = evaluate_conditions(g, list, 0x50, 0x60, "x");
  // Each result records the reference it ran on, in list order: the target, the fixed reference,
  // then the combat target.
  EXPECT_EQ(results[0].reference, 0x60u);
  EXPECT_EQ(results[1].reference, 0x80u);
  EXPECT_EQ(results[2].reference, 0x70u);
  EXPECT_FALSE(results[3].reference);  // no placed reference
  EXPECT_FALSE(results[4].reference);
  // Without a subject there is nobody whose combat target or link could be looked up.
  results = evaluate_conditions(g, list, std::nullopt, 0x60, "x");
  EXPECT_FALSE(results[2].reference);
  EXPECT_FALSE(results[3].reference);
}

// SetLinkedReference changes the reference a condition on the linked
// reference runs on, and taking the link off again restores the placed one.
TEST_F(Conditions, TheLinkedReferenceSetInTheGameComesFirst) {
  runs.vanilla = {{0x1001, 1.0}};
  const std::vector<snap::Condition> list{cond(1, snap::Cmp::Equal, 1.0, false, snap::RunOnLinkedReference{})};
  // Evaluates afresh on each call, so it shows the link as it stands at that moment.
  const auto linked = [&] { return evaluate_conditions(g, list, sample::ROCK_REF, 0x60, "x")[0].reference; };
  const std::vector<script::ScriptValue> none;
  // The rock starts without a link, so the pistol seen later can only come from the script call.
  ASSERT_FALSE(linked());
  (void)call_function_by_name(g, CommandContext{}, "setlinkedreference", true, sample::ROCK_REF,
                              {script::ScriptValue::ref(sample::PISTOL_REF)});
  EXPECT_EQ(linked(), std::optional<FormId>(sample::PISTOL_REF));
  (void)call_function_by_name(g, CommandContext{}, "setlinkedreference", true, sample::ROCK_REF, none);
  // The call with no arguments took the link off, and no placed link stands behind it.
  EXPECT_FALSE(linked());
}

TEST_F(Conditions, FunctionsAnsweredByTheGameState) {
  using snap::Cmp;
  // 123: greets the player.
  g.speech.push_back(SpeechLine{.speaker = 0x50, .target = PLAYER_REF, .hello = true});
  // The speech line is a hello from 0x50 to the player, so 0x50 greets, while 0x51 and a missing
  // reference don't.
  EXPECT_EQ(condition_value(g, cond(123, Cmp::Equal, 1.0), 0x50, "x"), 1.0);
  EXPECT_EQ(condition_value(g, cond(123, Cmp::Equal, 1.0), 0x51, "x"), 0.0);
  EXPECT_EQ(condition_value(g, cond(123, Cmp::Equal, 1.0), std::nullopt, "x"), 0.0);
  // Function 258 is fixed at 0 whatever the game holds.
  EXPECT_EQ(condition_value(g, cond(258, Cmp::Equal, 1.0), 0x50, "x"), 0.0);
  // 451: the last hit came from the form.
  snap::Condition hit = cond(451, Cmp::Equal, 1.0);
  hit.params = {snap::Value{std::uint32_t{0x14}}};
  // The attacker is the player, the same form as the parameter 0x14.
  g.extra[0x50].last_hit = HitRecord{PLAYER_REF, std::nullopt, 0, false, false};
  EXPECT_EQ(condition_value(g, hit, 0x50, "x"), 1.0);
  // 0x51 has no hit on record, so nothing can match.
  EXPECT_EQ(condition_value(g, hit, 0x51, "x"), 0.0);
  hit.params.clear();
  // Without a parameter there is no form to compare the attacker with.
  EXPECT_EQ(condition_value(g, hit, 0x50, "x"), 0.0);
  // 518 to 521 and 525 to 528: the record of eight floats.
  EXPECT_EQ(condition_value(g, cond(519, Cmp::Equal, 0.0), 0x50, "x"), 0.0);
  // Until this record is set, these functions read as 0, as the line above checks.
  g.condition_floats = std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8};
  // 519 reads slot 1, which holds 2; 528 reads slot 4 + 3 = 7, which holds 8.
  EXPECT_EQ(condition_value(g, cond(519, Cmp::Equal, 0.0), 0x50, "x"), 2.0);
  EXPECT_EQ(condition_value(g, cond(528, Cmp::Equal, 0.0), 0x50, "x"), 8.0);
  // None of the functions above reached the call machinery.
  EXPECT_TRUE(runs.function_calls.empty());
}

TEST_F(Conditions, CallsOfTheRegistryAndTheExtender) {
  using snap::Cmp;
  runs.vanilla = {{0x1001, 3.0}};
  runs.extender = {{0x1500, 7.0}};
  // The vanilla table would answer 3 for this function, so a result of 0 shows that the zero form
  // stopped the call.
  snap::Condition zero_form = cond(1, Cmp::Equal, 0.0);
  zero_form.params = {snap::Value{std::uint32_t{0}}};
  EXPECT_EQ(condition_value(g, zero_form, 0x50, "x"), 0.0);
  EXPECT_TRUE(runs.function_calls.empty());
  EXPECT_EQ(condition_value(g, cond(1, Cmp::Equal, 0.0), 0x50, "x"), 3.0);
  // Function 0x500 becomes opcode 0x1500, which only the extender table holds.
  EXPECT_EQ(condition_value(g, cond(0x500, Cmp::Equal, 0.0), 0x50, "x"), 7.0);
  // The zero form left no entry, so the log holds just the vanilla call and the extender call, in
  // that order.
  ASSERT_EQ(runs.function_calls.size(), 2u);
  EXPECT_TRUE(runs.function_calls[0].is_condition);
  EXPECT_EQ(runs.function_calls[0].self_ref, 0x50u);
  EXPECT_EQ(runs.function_calls[1].opcode, 0x1500);
}

TEST_F(Conditions, HiddenMessageButtons) {
  // An unknown message hides nothing.
  EXPECT_TRUE(message_hidden_buttons(g, 0x9999, std::nullopt).empty());
  runs.vanilla = {{0x1001, 1.0}};
  snap::GameData data = testing::sample_game_data();
  snap::MessageData message;
  message.buttons = {"a", "b", "c"};
  // Function 1 returns 1: the first button has no conditions, the second wants 2 and fails, the
  // third wants 1 and passes.
  message.button_conditions = {{}, {cond(1, snap::Cmp::Equal, 2.0)}, {cond(1, snap::Cmp::Equal, 1.0)}};
  data.messages[0x7100] = message;
  auto other = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
  Game h = other->new_game();
  testing::FakeRuns& fake = testing::install_fake_runs(h);
  fake.vanilla = {{0x1001, 1.0}};
  EXPECT_EQ(message_hidden_buttons(h, 0x7100, std::nullopt), std::vector<std::uint32_t>{1});
  // The first call logged belongs to button 1, since the empty list of button 0 is skipped.
  EXPECT_EQ(*fake.function_calls[0].unit_name, "MESG 0x00007100 button 1");
  // An edit replaces a button's list.
  h.condition_edits[{1, 0x7100, 2}] = {cond(1, snap::Cmp::Equal, 5.0)};
  // The edit makes button 2 want 5, so it fails as well; hidden buttons are listed in rising
  // order.
  EXPECT_EQ(message_hidden_buttons(h, 0x7100, std::nullopt), (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
}  // namespace ziz::game
