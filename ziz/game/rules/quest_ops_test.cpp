/*
 * Runs the objective and quest-completion bookkeeping on a game whose handlers are small compiled
 * scripts, and checks both what the handlers did and what was logged. The display and completion
 * handlers add the objective's index to RunsA and RunsB, so the totals tell which objectives
 * raised an event and how often. objective_events() empties the log as it reads, so each check
 * sees only what came after the previous one. The quest-completed handler also writes to RunsA,
 * adding 1 per run.
 */
#include "ziz/game/rules/quest_ops.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;
constexpr FormId QUEST = testing::game_sample::SIDE_QUEST;
constexpr FormId ON_DISPLAY = 0x4401, ON_COMPLETE = 0x4402, ON_DONE = 0x4403;

class Objectives : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts(
      {{ON_DISPLAY, "OnDisplay", "scn OnDisplay\nref q\nint i\nBegin Function {q, i}\n  set RunsA to RunsA + i\nEnd\n"},
       {ON_COMPLETE, "OnComplete",
        "scn OnComplete\nref q\nint i\nBegin Function {q, i}\n  set RunsB to RunsB + i\nEnd\n"},
       {ON_DONE, "OnDone", "scn OnDone\nref q\nBegin Function {q}\n  set RunsA to RunsA + 1\nEnd\n"}},
      [](snap::GameData& data) {
        // set_objective_state refuses objectives the data lacks, so these have to be defined. The
        // numbers 11 and 25 stay undefined for the tests that need an unknown one.
        for (std::int32_t i : {10, 20, 30}) data.quests.at(QUEST).objectives[i] = snap::IndexedEntry{i, {}, {}};
      });
  // Made from cooked, so it must be declared after it: members are initialised in declaration
  // order and destroyed in reverse.
  Game g = cooked->new_game();

  void SetUp() override {
    // The first string is the lowercase event name, the form in which raise_completed asks whether
    // a handler exists.
    g.event_handlers = {
        EventHandler{"showoff:ondisplayobjective", "ShowOff:OnDisplayObjective", {}, ScriptValue::ref(ON_DISPLAY), 0,
                     1, 0},
        EventHandler{"showoff:oncompleteobjective", "ShowOff:OnCompleteObjective", {},
                     ScriptValue::ref(ON_COMPLETE), 1, 1, 0},
    };
  }
  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  // operator[] creates missing state, so merely reading flags can add an entry for the objective.
  ObjectiveState flags(std::int32_t objective) { return g.quests[QUEST].objectives[objective]; }
  // Returns the two objective event kinds but clears the whole log, other kinds included.
  std::vector<GameEvent> objective_events() {
    std::vector<GameEvent> out;
    for (const LoggedEvent& e : g.event_log)
      if (e.event.as<event::ObjectiveDisplayed>() || e.event.as<event::ObjectiveCompleted>()) out.push_back(e.event);
    g.event_log.clear();
    return out;
  }
};

TEST_F(Objectives, DisplayingStartsTheQuestAndRaisesTheEventOnce) {
  ASSERT_FALSE(g.quests[QUEST].running);
  EXPECT_TRUE(set_objective_state(g, QUEST, 10, 1, 2));
  EXPECT_TRUE(g.quests[QUEST].running);
  EXPECT_EQ(global(RUNS_A), 10.0f);
  EXPECT_EQ(objective_events(), (std::vector{GameEvent(event::ObjectiveDisplayed{QUEST, 10, true})}));
  EXPECT_TRUE(set_objective_state(g, QUEST, 10, 1, 2));  // already displayed
  // A second run of the handler would have brought the total to 20.
  EXPECT_EQ(global(RUNS_A), 10.0f);
  EXPECT_TRUE(objective_events().empty());
}

TEST_F(Objectives, Completing) {
  struct Step {
    std::int32_t objective;
    std::uint8_t displayed, completed;
    float completed_events;  // RunsB after the step
    std::vector<GameEvent> events;
  };
  // The steps build on each other and must stay in this order. RunsB is a running total: 20 once
  // objective 20 is completed in view, then 20 + 30 = 50.
  const Step steps[] = {
      // Completed while hidden: no ShowOff event, and the flag reads 1.
      {20, 2, 1, 0, {GameEvent(event::ObjectiveCompleted{QUEST, 20, true, true})}},
      // Coming into view clears the completed flag.
      {20, 1, 2, 0,
       {GameEvent(event::ObjectiveDisplayed{QUEST, 20, true}), GameEvent(event::ObjectiveCompleted{QUEST, 20, false, false})}},
      {20, 2, 1, 20, {GameEvent(event::ObjectiveCompleted{QUEST, 20, true, false})}},
      {20, 2, 1, 20, {}},  // again: nothing
      // Displayed and completed at once raises both events.
      {30, 1, 1, 50,
       {GameEvent(event::ObjectiveDisplayed{QUEST, 30, true}), GameEvent(event::ObjectiveCompleted{QUEST, 30, true, false})}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.objective << " " << int(s.displayed) << " " << int(s.completed));
    EXPECT_TRUE(set_objective_state(g, QUEST, s.objective, s.displayed, s.completed));
    EXPECT_EQ(global(RUNS_B), s.completed_events);
    EXPECT_EQ(objective_events(), s.events);
  }
}

TEST_F(Objectives, ACompletedQuestRaisesNoCompletionEvent) {
  g.quests[QUEST].completed = true;
  EXPECT_TRUE(set_objective_state(g, QUEST, 10, 1, 2));
  // The flags are still written when the handler is held back, so objective 10 ends up displayed
  // and completed while RunsB stays 0.
  EXPECT_TRUE(set_objective_state(g, QUEST, 10, 2, 1));
  EXPECT_EQ(global(RUNS_B), 0.0f);
  EXPECT_EQ(flags(10), (ObjectiveState{true, true}));
}

TEST_F(Objectives, UnknownObjectivesChangeNothing) {
  EXPECT_FALSE(set_objective_state(g, QUEST, 11, 1, 1));
  EXPECT_FALSE(set_objective_state(g, 0x9999, 10, 1, 1));
  // Both calls asked for display, which starts a known quest, so this shows that the data check
  // comes first.
  EXPECT_FALSE(g.quests[QUEST].running);
  EXPECT_TRUE(objective_events().empty());
}

TEST_F(Objectives, TheCurrentObjectiveIsTheFirstOpenOne) {
  g.active_quest = QUEST;
  // No objective has the number 99, so the final value has to come from a refresh.
  g.current_objective = 99;
  for (std::int32_t i : {10, 20, 30}) ASSERT_TRUE(set_objective_state(g, QUEST, i, 1, 2));
  // Leaves 20 and 30 open, and the earlier one is taken.
  ASSERT_TRUE(set_objective_state(g, QUEST, 10, 2, 1));
  EXPECT_EQ(g.current_objective, 20);
}

TEST_F(Objectives, AQuestScopeWithoutAQuestTakesTheObjectivesQuest) {
  struct Case {
    const char* what;
    std::optional<RecorderQuestScope> before;
    bool known;  // the objective exists
    std::optional<RecorderQuestScope> after;
  };
  // The second member is the marker. With 2, set_objective_state fills in the quest and resets the
  // marker to 0; the remaining members must come through unchanged.
  const RecorderQuestScope no_quest{0, 2, 0, {0x77}};
  const RecorderQuestScope staged{0x99, 1, 5, {}};
  const Case cases[] = {
      {"no scope open", std::nullopt, true, std::nullopt},
      {"a scope without a quest", no_quest, true, RecorderQuestScope{QUEST, 0, 0, {0x77}}},
      {"a scope with its own quest", staged, true, staged},
      {"an unknown objective changes nothing", no_quest, false, no_quest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one game, so the scope is set anew each time. Objective 20 may already be
    // completed by then, which does not matter because the scope is handled before the flags.
    g.recorder_quest_scope = c.before;
    (void)set_objective_state(g, QUEST, c.known ? 20 : 25, 2, 1);
    EXPECT_EQ(g.recorder_quest_scope, c.after);
  }
}

TEST_F(Objectives, ACompletedQuestIsCountedAndHandled) {
  // Both handlers call the same script and differ in the second member. If both ran on the two
  // completions, RunsA would end at 4 instead of 2.
  g.form_event_handlers = {FormEventHandler{ScriptValue::ref(ON_DONE), 2, std::nullopt},
                           FormEventHandler{ScriptValue::ref(ON_DONE), 1, std::nullopt}};
  completed_quest_entry(g, QUEST);
  EXPECT_FALSE(g.changed_forms);  // not kept: nothing starts keeping it
  g.changed_forms.emplace();
  // Differs from the tick of the first call, so the entries in recent_events show that each stores
  // the tick of its own completion.
  g.tick = 41;
  completed_quest_entry(g, QUEST);
  EXPECT_EQ(g.changed_forms, FormSet{QUEST});
  EXPECT_EQ(g.recent_events, (std::vector<std::pair<std::uint64_t, FormId>>{{0, QUEST}, {41, QUEST}}));
  EXPECT_EQ(g.player.misc_stats.at(0), 2);
  EXPECT_EQ(global(RUNS_A), 2);  // the quest-completed handler, not the died one
  std::size_t completions = 0;
  for (const LoggedEvent& e : g.event_log) completions += e.event == GameEvent(event::QuestCompleted{QUEST});
  EXPECT_EQ(completions, 2u);
}

}  // namespace
}  // namespace ziz::game
