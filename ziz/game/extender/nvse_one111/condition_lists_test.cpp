/*
 * Drives the condition-list commands through the module's dispatcher against a small made-up game.
 * parts() builds records that hold condition lists in different places, and the fixture loads them
 * and installs a fake function runner whose table supplies what each condition function returns.
 * Edits made by run() stay in that game, so within one test the lines depend on the ones before
 * them, while each test starts from a fresh fixture. Several tests also call the message and idle
 * code directly, to check that an edited list is what the rest of the game judges by.
 */
#include "ziz/game/extender/nvse_one111/condition_lists.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/extender/nvse_one111/one111.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// The two clone ids get no data or type in parts(); a test ties each to its source through
// instance_parents. NOTHING has no record at all and stands for the failing lookup.
constexpr FormId RECIPE = 0x6000, EMPTY_RECIPE = 0x6001, MESSAGE = 0x6100, QUEST = 0x6200, PERK = 0x6300,
                 GLOBAL = 0x6400, CLONE = 0xFE000010, NOTHING = 0x6500, IDLE_GROUP = 0x6600, IDLE = 0x6601,
                 IDLE_CLONE = 0xFE000011;
// Plain function numbers as the data holds them. The commands and the fake runner use the number
// plus 4096 (0x1000), so FN_B is 2 here and 4098 there.
constexpr std::uint16_t FN_A = 1, FN_B = 2, FN_C = 3, FN_TYPED = 72;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// Every condition built here asks whether its function returns exactly 1, so a fake result of 1
// passes and 0 fails until a test changes the operand or comparison.
snap::Condition cond(std::uint16_t function, bool or_next = false) {
  snap::Condition c;
  c.function = function;
  c.cmp = snap::Cmp::Equal;
  c.operand = 1.0;
  c.or_next = or_next;
  return c;
}

testing::DataParts parts() {
  testing::DataParts p;
  snap::RecipeData recipe;
  // C carries the OR flag although nothing follows it, so evaluation also has to close a run that
  // ends with the list.
  recipe.conditions = {cond(FN_A, true), cond(FN_B), cond(FN_C, true)};
  p.data.recipes[RECIPE] = recipe;
  p.set_type(RECIPE, "RCPE");
  p.data.recipes[EMPTY_RECIPE] = {};
  p.set_type(EMPTY_RECIPE, "RCPE");
  snap::MessageData message;
  message.buttons = {"a", "b"};
  // Button 0 has an empty list and button 1 a single condition, so a wrong button index shows up
  // as a different count.
  message.button_conditions = {{}, {cond(FN_A)}};
  p.data.messages[MESSAGE] = message;
  p.set_type(MESSAGE, "MESG");
  snap::QuestData quest;
  quest.conditions = {cond(FN_A)};
  snap::IndexedEntry objective;
  objective.targets.resize(2);
  objective.targets[1].conditions = {cond(FN_B), cond(FN_C)};
  quest.objectives[20] = objective;
  // Objective 10 is added after 20 but comes first by number. The tests address objectives by
  // position, so position 0 is objective 10, without targets, and position 1 is objective 20.
  quest.objectives[10] = snap::IndexedEntry{};
  p.data.quests[QUEST] = quest;
  p.set_type(QUEST, "QUST");
  snap::PerkData perk;
  snap::PerkEntryPoint point;
  snap::Condition typed = cond(FN_TYPED);
  typed.params = {snap::Value(std::uint32_t{0x14})};
  // The tab number, not the place in this vector, decides the list: tab 0 is A and B although tab
  // 1's condition stands between them.
  point.condition_tabs = std::vector<snap::PerkConditionTab>{{0, cond(FN_A)}, {1, typed}, {0, cond(FN_B)}};
  perk.entries.push_back(snap::PerkEntry{0, 0, point, 0});
  p.data.perks[PERK] = perk;
  p.set_type(PERK, "PERK");
  p.set_type(GLOBAL, "GLOB");
  snap::IdleData idle;
  idle.animation_file = "wave.kf";
  idle.conditions = snap::ConditionList{cond(FN_A)};
  p.data.idles[IDLE] = idle;
  p.data.idles[IDLE_GROUP] = {};
  p.data.idles_by_parent[IDLE_GROUP] = {IDLE};
  p.set_type(IDLE, "IDLE");
  p.set_type(IDLE_GROUP, "IDLE");
  // A function's parameter types decide which views and setters accept its parameters: FN_TYPED
  // takes one form, FN_B a code and an integer.
  p.data.condition_param_kinds[FN_TYPED] = {"ptReference"};
  p.data.condition_param_kinds[FN_B] = {"ptSex", "ptInteger"};
  return p;
}

class ConditionLists : public ::testing::Test {
 protected:
  // Must stay ahead of the two references below: members are initialised in declaration order, and
  // both are bound from this one.
  testing::DataGame g{parts()};
  Game& game = g.game;
  testing::FakeRuns& runs = testing::install_fake_runs(game);
  void SetUp() override { game.instance_parents[CLONE] = RECIPE; }
  // Goes through the module's real entry point, so name decoding is tested along with the command.
  // The list commands are handed only the arguments, so the rest of the call can stay blank.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return nvse_one111_commands(game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, args});
  }
};

// Tries all 6 x 3 x 5 = 90 combinations and keeps those that decode: 4 get suffixes, 3 set
// suffixes and 4 bare operations, each for 3 kinds, make 12 + 9 + 12 = 33.
TEST_F(ConditionLists, ThirtyThreeComposedNames) {
  std::set<std::string> names;
  for (std::string op : {"get", "set", "add", "delete", "swap", "evalconditionlist"})
    for (std::string kind : {"one", "two", "three"})
      for (std::string suffix : {"", "int", "float", "form", "count"}) {
        const std::string name =
            (op == "evalconditionlist" ? op + "form" : op + "conditionform") + kind + suffix;
        const std::optional<ComposedConditionName> d = decode_condition_name(name);
        if (!d) continue;
        names.insert(name);
        EXPECT_EQ(d->kind, kind == "one" ? 0u : kind == "two" ? 1u : 2u) << name;
        const bool get = op == "get", set = op == "set";
        EXPECT_EQ(suffix.empty(), !get && !set) << name;
        if (set) { EXPECT_NE(suffix, "count") << name; }
      }
  EXPECT_EQ(names.size(), 33u);
  std::set<std::string> table;
  for (std::string_view name : ONE111_CONDITION_NAMES) table.emplace(name);
  // Equality of the sets catches both a name that decodes but is not in the table and a table
  // entry that does not decode.
  EXPECT_EQ(table, names);
  EXPECT_EQ(decode_condition_name("getconditionformthreecount")->op, ConditionOp::GetCount);
  EXPECT_EQ(decode_condition_name("swapconditionformtwo")->op, ConditionOp::Swap);
  // Near misses fall through to the plain names and are not taken.
  for (std::string_view name : {"getconditionformone", "addconditionformoneint", "setconditionformonecount",
                                "getconditionformfourint", "getconditionformoneints", "evalconditionlistone"})
    EXPECT_TRUE(not_mine(run(name))) << name;
}

TEST_F(ConditionLists, CountsAddsDeletesAndSwaps) {
  EXPECT_EQ(run("getconditionformonecount", {r(RECIPE)}), num(3));
  // A form without a list answers -1, which keeps it apart from a list that exists and is empty,
  // which counts 0.
  EXPECT_EQ(run("getconditionformonecount", {r(NOTHING)}), num(-1));
  EXPECT_EQ(run("getconditionformonecount"), num(-1));
  EXPECT_EQ(run("getconditionformtwocount", {r(MESSAGE), n(1)}), num(1));
  EXPECT_EQ(run("getconditionformtwocount", {r(MESSAGE), n(2)}), num(-1));
  // A missing button index is not read as 0: button 0 has an empty list and would have answered 0.
  EXPECT_EQ(run("getconditionformtwocount", {r(MESSAGE)}), num(-1));
  // Index -1 selects the quest's own conditions instead of an objective's.
  EXPECT_EQ(run("getconditionformthreecount", {r(QUEST), n(-1)}), num(1));
  EXPECT_EQ(run("getconditionformthreecount", {r(QUEST), n(1), n(1)}), num(2));  // objective 20, target 1
  EXPECT_EQ(run("getconditionformthreecount", {r(QUEST), n(1), n(2)}), num(-1));
  EXPECT_EQ(run("getconditionformthreecount", {r(PERK), n(0), n(0)}), num(2));
  EXPECT_EQ(run("getconditionformthreecount", {r(PERK), n(0), n(3)}), num(-1));
  EXPECT_EQ(run("getconditionformthreecount", {r(PERK), n(0), n(-1)}), num(0));  // no such tab: an empty list
  EXPECT_EQ(run("getconditionformthreecount", {r(PERK), n(0), n(-3e9)}), num(-1));  // no 32-bit index
  EXPECT_EQ(run("getconditionformthreeint", {r(PERK), n(0), n(3), n(0), n(0)}), num(-2147483648.0));
  EXPECT_EQ(run("getconditionformthreecount", {r(QUEST), n(3e9)}), num(-1));  // no 32-bit index

  // Position 3 is one past the end of a list of three and is refused; appending is done by leaving
  // the position out, as the next line does.
  EXPECT_EQ(run("addconditionformone", {r(RECIPE), n(3)}), num(0));
  EXPECT_EQ(run("addconditionformone", {r(RECIPE)}), num(1));
  EXPECT_EQ(run("getconditionformonecount", {r(RECIPE)}), num(4));
  // 4136 is 4096 + 40, the function a newly added condition starts with.
  EXPECT_EQ(run("getconditionformoneint", {r(RECIPE), n(3), n(0)}), num(4136));
  EXPECT_EQ(run("addconditionformone", {r(RECIPE), n(0)}), num(1));
  // Adding at 0 inserts in front, so A has moved from index 0 to 1 and the list is now five long.
  // That makes 4 the last index the swap and the delete below accept.
  EXPECT_EQ(run("getconditionformoneint", {r(RECIPE), n(1), n(0)}), num(4096 + FN_A));
  EXPECT_EQ(run("swapconditionformone", {r(RECIPE), n(0), n(4)}), num(1));
  EXPECT_EQ(run("getconditionformoneint", {r(RECIPE), n(0), n(0)}), num(4136));
  EXPECT_EQ(run("swapconditionformone", {r(RECIPE), n(0), n(5)}), num(0));
  EXPECT_EQ(run("deleteconditionformone", {r(RECIPE), n(5)}), num(0));
  EXPECT_EQ(run("deleteconditionformone", {r(RECIPE), n(0)}), num(1));
  EXPECT_EQ(run("getconditionformonecount", {r(RECIPE)}), num(4));
  // The override sits under the id as given: a clone's edit leaves the source alone.
  EXPECT_EQ(run("deleteconditionformone", {r(CLONE), n(0)}), num(1));
  // The clone's first edit started from the game data's three conditions, not from the recipe's
  // edited four: 3 - 1 = 2.
  EXPECT_EQ(run("getconditionformonecount", {r(CLONE)}), num(2));
  EXPECT_EQ(run("getconditionformonecount", {r(RECIPE)}), num(4));
  EXPECT_EQ(conditions_of(game, ConditionKey{0, CLONE, 0, 0})->size(), 2u);
}

TEST_F(ConditionLists, EvaluationJoinsOrRuns) {
  // A (OR), B, C (OR): (A or B) and the trailing run of C alone.
  struct Case {
    // What the fake functions return for A, B and C. Each condition tests for 1, so these also
    // serve as the truth values.
    double a, b, c;
    double want;
  };
  // For 0, 1, 0 the first run passes through B but C fails, so the list fails; for 0, 0, 1 C
  // passes but neither A nor B does.
  for (const Case k : {Case{0, 1, 0, 0}, Case{0, 1, 1, 1}, Case{1, 0, 1, 1}, Case{0, 0, 1, 0}}) {
    runs.vanilla = {{0x1000 + FN_A, k.a}, {0x1000 + FN_B, k.b}, {0x1000 + FN_C, k.c}};
    EXPECT_EQ(run("evalconditionlistformone", {r(RECIPE)}), num(k.want)) << k.a << k.b << k.c;
  }
  // An empty list passes, while a form with no list at all answers 0.
  EXPECT_EQ(run("evalconditionlistformone", {r(EMPTY_RECIPE)}), num(1));
  EXPECT_EQ(run("evalconditionlistformone", {r(NOTHING)}), num(0));
  // An edited message button list is what the message's buttons then test.
  runs.vanilla = {{0x1000 + FN_A, 1}};
  EXPECT_TRUE(message_hidden_buttons(game, MESSAGE, std::nullopt).empty());
  // Sets the operand of button 1's condition 0 to 5. The function still returns 1, which no longer
  // equals it, so the button becomes hidden.
  EXPECT_EQ(run("setconditionformtwofloat", {r(MESSAGE), n(1), n(0), n(0), n(5)}), num(1));
  EXPECT_EQ(message_hidden_buttons(game, MESSAGE, std::nullopt), std::vector<std::uint32_t>{1});
}

TEST_F(ConditionLists, AnEditedIdleListIsWhatTheIdleIsJudgedBy) {
  // FN_A fails: the idle may not be played, nor picked from its group.
  runs.vanilla = {{0x1000 + FN_A, 0}};
  game.instance_parents[IDLE_CLONE] = IDLE;
  EXPECT_FALSE(idle_conditions_pass(game, PLAYER_REF, IDLE));
  EXPECT_EQ(pick_idle_from_tree(game, PLAYER_REF, IDLE_GROUP), std::nullopt);
  // The clone's own list is edited apart from its source's.
  EXPECT_EQ(run("deleteconditionformone", {r(IDLE_CLONE), n(0)}), num(1));
  // Deleting its only condition leaves the clone an empty list, which passes, while the source
  // still fails on A.
  EXPECT_TRUE(idle_conditions_pass(game, PLAYER_REF, IDLE_CLONE));
  EXPECT_FALSE(idle_conditions_pass(game, PLAYER_REF, IDLE));
  EXPECT_EQ(run("deleteconditionformone", {r(IDLE), n(0)}), num(1));
  EXPECT_TRUE(idle_conditions_pass(game, PLAYER_REF, IDLE));
  EXPECT_EQ(pick_idle_from_tree(game, PLAYER_REF, IDLE_GROUP), IDLE);
  // A condition added to the edited list, failing, is judged too.
  EXPECT_EQ(run("addconditionformone", {r(IDLE)}), num(1));
  // 40 is the function of the condition just added; returning 0 makes it fail.
  runs.vanilla = {{0x1000 + 40, 0}};
  EXPECT_FALSE(idle_conditions_pass(game, PLAYER_REF, IDLE));
}

TEST_F(ConditionLists, FieldViewsAndSetters) {
  // The arguments are the condition's index and a field number. In the integer view field 0 is the
  // function, 1 and 2 the parameters, 3 the flags, 4 the comparison and 5 the run-on code.
  const auto geti = [&](double c, double f) { return run("getconditionformoneint", {r(RECIPE), n(c), n(f)}); };
  const auto seti = [&](double c, double f, double v) {
    return run("setconditionformoneint", {r(RECIPE), n(c), n(f), n(v)});
  };
  EXPECT_EQ(geti(0, 3), num(1));   // OR, number comparison
  EXPECT_EQ(geti(1, 4), num(0));   // equal
  EXPECT_EQ(geti(1, 5), num(0));   // subject
  // A field number past the last and, below, a condition index past the end both answer the
  // missing number instead of 0, which is a valid field value.
  EXPECT_EQ(geti(1, 6), num(-2147483648.0));
  EXPECT_EQ(geti(7, 0), num(-2147483648.0));
  EXPECT_EQ(seti(1, 4, 6), num(0));
  EXPECT_EQ(seti(1, 4, 5), num(1));
  EXPECT_EQ(geti(1, 4), num(5));
  EXPECT_EQ(seti(1, 3, 5), num(1));  // OR and a global comparison without a form
  // The flags add up: 1 for OR and 4 for a comparison with a global make 5.
  EXPECT_EQ(geti(1, 3), num(5));
  // While the condition compares with a global there is no number operand to read, and of the two
  // writes below only 0 is accepted.
  EXPECT_EQ(run("getconditionformonefloat", {r(RECIPE), n(1), n(0)}), num(-2147483648.0));
  EXPECT_EQ(run("setconditionformonefloat", {r(RECIPE), n(1), n(0), n(1)}), num(0));
  EXPECT_EQ(run("setconditionformonefloat", {r(RECIPE), n(1), n(0), n(0)}), num(1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(1), n(0)}), ref(0));
  // The compared form must be a global, so a recipe is refused and the slot stays empty.
  EXPECT_EQ(run("setconditionformoneform", {r(RECIPE), n(1), n(0), r(RECIPE)}), num(0));
  EXPECT_EQ(run("setconditionformoneform", {r(RECIPE), n(1), n(0), r(GLOBAL)}), num(1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(1), n(0)}), ref(GLOBAL));
  EXPECT_EQ(seti(1, 3, 0), num(1));  // back to a number comparison, 0
  EXPECT_EQ(run("getconditionformonefloat", {r(RECIPE), n(1), n(0)}), num(0));

  // Run-on codes: a reference keeps its form.
  EXPECT_EQ(seti(0, 5, 2), num(1));
  EXPECT_EQ(run("setconditionformoneform", {r(RECIPE), n(0), n(3), r(0x14)}), num(1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(0), n(3)}), ref(0x14));
  // Setting the run-on code it already has must not clear the reference stored with it.
  EXPECT_EQ(seti(0, 5, 2), num(1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(0), n(3)}), ref(0x14));
  EXPECT_EQ(seti(0, 5, 5), num(0));
  EXPECT_EQ(geti(0, 5), num(2));

  // Parameters follow the function's parameter types.
  EXPECT_EQ(geti(1, 1), num(0));  // FN_B: ptSex, class 0
  EXPECT_EQ(geti(1, 2), num(0));  // ptInteger
  // For a parameter, the integer view answers its class: 0 for FN_B's two, 2 for a form, -1 for
  // none. Its value goes through the float or form view.
  EXPECT_EQ(run("setconditionformonefloat", {r(RECIPE), n(1), n(1), n(70000)}), num(1));  // a code, clamped
  EXPECT_EQ(run("getconditionformonefloat", {r(RECIPE), n(1), n(1)}), num(65535));
  // Unlike the code parameter, the integer one keeps the number as given, fraction included.
  EXPECT_EQ(run("setconditionformonefloat", {r(RECIPE), n(1), n(2), n(2.5)}), num(1));
  EXPECT_EQ(run("getconditionformonefloat", {r(RECIPE), n(1), n(2)}), num(2.5));
  EXPECT_EQ(run("setconditionformoneform", {r(RECIPE), n(1), n(1), r(QUEST)}), num(0));  // not a form type
  EXPECT_EQ(seti(1, 0, 4096 + FN_TYPED), num(1));  // the code parameter gives way to a form
  EXPECT_EQ(geti(1, 1), num(2));
  EXPECT_EQ(geti(1, 2), num(-1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(1), n(1)}), ref(0));
  EXPECT_EQ(run("setconditionformoneform", {r(RECIPE), n(1), n(1), r(QUEST)}), num(1));
  EXPECT_EQ(run("getconditionformoneform", {r(RECIPE), n(1), n(1)}), ref(QUEST));
  EXPECT_EQ(seti(1, 0, 4096 + 999), num(0));  // no parameter types known
  EXPECT_EQ(seti(1, 0, 9000), num(0));
  EXPECT_EQ(seti(1, 0, 4136), num(1));
  EXPECT_EQ(geti(1, 1), num(-1));  // a function of its own without parameters
  EXPECT_EQ(seti(1, 1, 1), num(0));
  // A refused set leaves the game data's list unedited.
  EXPECT_EQ(run("setconditionformtwoint", {r(MESSAGE), n(1), n(0), n(4), n(9)}), num(0));
  // The override appears only once a set succeeds; the refused comparison code 9 must not leave a
  // copy behind.
  EXPECT_FALSE(condition_overrides(game).contains(ConditionKey{1, MESSAGE, 1, 0}));
  // A perk entry's tab list: the typed condition of tab 1.
  EXPECT_EQ(run("getconditionformthreeform", {r(PERK), n(0), n(1), n(0), n(1)}), ref(0x14));
}

}  // namespace
}  // namespace ziz::game
