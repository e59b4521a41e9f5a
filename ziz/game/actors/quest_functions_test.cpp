/*
 * Checks what the quest functions return, which quest state they leave and which events they log.
 * Tables of script text go through the console runner, with an optional setup before the run and
 * an optional check after it. The other tests look a handler up by its opcode and call it
 * directly, which lets them choose who the calling script is. Both ways start from the parts that
 * the fixture fills in, and each direct test builds its own game from them, so progress written
 * into one game does not reach another test.
 */
#include "ziz/game/actors/quest_functions.hpp"

#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

constexpr FormId QUEST = 0x6300;        // stages 10 and 20, objectives 1 and 2, record order 2, 1, 2
constexpr FormId GAME_QUEST = 0x6301;   // starts with the game
constexpr FormId PLAIN_QUEST = 0x6302;  // no objective order: objectives 5, 3

constexpr std::uint16_t GET_STAGE = 0x103a, GET_QUEST_COMPLETED = 0x1222, RESET_QUEST = 0x11db,
                        GET_QUEST_VARIABLE = 0x104f, COMPLETE_ALL = 0x11ad, START_QUEST = 0x1036,
                        GET_SECONDS_PASSED = 0x100c;

// The constructor only describes data; a test gets a live game when it builds one from `parts`.
// Anything a test wants in every game it builds must therefore go into `parts` first.
class QuestFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  QuestFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    snap::QuestData q;
    q.form_id = QUEST;
    q.stages[10] = {snap::QuestStageEntry{}};
    q.stages[20] = {snap::QuestStageEntry{}};
    q.objectives[1] = snap::IndexedEntry{1};
    q.objectives[2] = snap::IndexedEntry{2};
    // Objective 2 stands twice in this list, and the list is not ascending. That lets the order
    // test tell a walk over it from a walk over the objective map, and shows whether the repeat
    // completes anything a second time.
    q.numbers = {2, 1, 2};
    parts.data.quests.insert_or_assign(QUEST, q);
    // A copy of QUEST with another id and flag, so when the two behave differently after a reset,
    // stages and objectives are not the cause.
    snap::QuestData g = q;
    g.form_id = GAME_QUEST;
    g.flags = 0x01;
    parts.data.quests.insert_or_assign(GAME_QUEST, g);
    snap::QuestData p;
    p.form_id = PLAIN_QUEST;
    // `numbers` stays empty here, and the keys go in as 5, then 3, so an ascending result cannot
    // come from the order of insertion.
    p.objectives[5] = snap::IndexedEntry{5};
    p.objectives[3] = snap::IndexedEntry{3};
    parts.data.quests.insert_or_assign(PLAIN_QUEST, p);
    parts.name(QUEST, "SampleQuest", "QUST");
    parts.name(GAME_QUEST, "GameQuest", "QUST");
    parts.name(PLAIN_QUEST, "PlainQuest", "QUST");
    // The parameter lists decide how the console reads a call. GetQuestCompleted is listed with a
    // form, yet one case leaves it out to reach the "no quest" error.
    for (const char* f : {"GetStage", "StartQuest", "StopQuest", "GetQuestRunning", "GetQuestCompleted",
                          "CompleteQuest", "ResetQuest", "CompleteAllObjectives"})
      parts.declare(f, {"form"});
    for (const char* f : {"SetStage", "GetStageDone", "SetQuestDelay", "GetObjectiveDisplayed",
                          "GetObjectiveCompleted", "GetQuestVariable", "GetScriptVariable"})
      parts.declare(f, {"form", "Integer"});
    // The last Integer may be left out: SetObjectiveDisplayed with two arguments shows the
    // objective, and with a final 0 it hides it again.
    parts.declare("SetObjectiveDisplayed", {"form", "Integer", "Integer"});
    parts.declare("SetObjectiveCompleted", {"form", "Integer", "Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  void run_error(const char* source, const char* error) const { testing::run_console_error(parts, source, error); }

  // Gives a setup step that replaces the whole progress of QUEST. It captures `p` by value because
  // the step runs later, when the argument of the table entry is gone.
  static std::function<void(Game&)> progress(QuestProgress p) {
    return [p](Game& g) { g.quests.insert_or_assign(QUEST, p); };
  }
  // A run of consecutive stages: first 40 and count 32 give 40 to 71.
  static std::set<std::int32_t> stages_from(std::int32_t first, std::int32_t count) {
    std::set<std::int32_t> done;
    for (std::int32_t i = 0; i < count; ++i) done.insert(first + i);
    return done;
  }
  // Counts the logged events that `pick` accepts, so a case can tell one event from a repeated
  // one.
  static std::size_t events_of(const Game& g, auto pick) {
    std::size_t n = 0;
    for (const LoggedEvent& e : g.event_log) n += pick(e) ? 1 : 0;
    return n;
  }
  // Takes the ScriptCall by value, so setting the opcode leaves the caller's copy alone and one
  // call context can serve several functions. The opcode must belong to a registered function,
  // since the lookup's result is used directly.
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    c.opcode = opcode;
    return vanilla_function_by_opcode(opcode)->handler(g, c, args);
  }
};

TEST_F(QuestFunctions, StagesAndRunning) {
  // The GetStage rows show the order of precedence. A current stage wins outright: 5, although 20
  // is done and the override is 30. Without one the larger of the highest done stage and the
  // override counts: 20 against 15 gives 20, 20 against 30 gives 30. The sum of 11 is stage 10
  // plus 1 for running, so SetStage also starts the quest. Where a function should answer 0, a
  // leading "1 +" tells that answer from a result that was never assigned.
  const Case cases[] = {
      {"set ActorsResult to GetStage SampleQuest", 0},
      {"set ActorsResult to GetStage SampleQuest", 20, progress({.stages_done = {10, 20}, .stage_override = 15})},
      {"set ActorsResult to GetStage SampleQuest", 30, progress({.stages_done = {10, 20}, .stage_override = 30})},
      {"set ActorsResult to GetStage SampleQuest", 5,
       progress({.stages_done = {10, 20}, .stage_override = 30, .current_stage = 5})},
      {"set ActorsResult to GetStage SampleQuest", 15, progress({.stage_override = 15})},
      {"SetStage SampleQuest 10\nset ActorsResult to GetStage SampleQuest + GetQuestRunning SampleQuest", 11},
      {"SetStage SampleQuest 10\nset ActorsResult to GetStageDone SampleQuest 10", 1},
      {"set ActorsResult to 1 + GetStageDone SampleQuest 10", 1},  // no state
      {"set ActorsResult to 1 + GetStageDone SampleQuest 15", 1, progress({.stages_done = {10, 20}})},
      // However many stages are done, only those are: the quest keeps them
      // all, so a stage below the first was never set.
      {"set ActorsResult to GetStageDone SampleQuest 40", 1, progress({.stages_done = stages_from(40, 32)})},
      {"set ActorsResult to 1 + GetStageDone SampleQuest 15", 1, progress({.stages_done = stages_from(40, 32)})},
      {"set ActorsResult to 1 + GetStageDone SampleQuest 39", 1, progress({.stages_done = stages_from(40, 40)})},
      {"set ActorsResult to 1 + GetStageDone SampleQuest 80", 1, progress({.stages_done = stages_from(40, 40)})},
      // An undefined stage is refused and the script goes on.
      {"SetStage SampleQuest 15\nset ActorsResult to 1 + GetQuestRunning SampleQuest", 1, {},
       [](Game& g) { EXPECT_FALSE(g.quests.contains(QUEST)); }},
      {"StartQuest SampleQuest\nset ActorsResult to GetQuestRunning SampleQuest", 1},
      {"StartQuest SampleQuest\nStopQuest SampleQuest\nset ActorsResult to 1 + GetQuestRunning SampleQuest", 1, {},
       [](Game& g) {
         // StartQuest alone logs no stop, so the single event belongs to the StopQuest that ended
         // a running quest.
         EXPECT_EQ(events_of(g, [](const LoggedEvent& e) { return e.event.as<event::QuestStopped>() != nullptr; }), 1u);
       }},
      // Stopping a quest that does not run records nothing.
      {"StopQuest SampleQuest\nset ActorsResult to 1", 1, {}, [](Game& g) {
         EXPECT_EQ(events_of(g, [](const LoggedEvent& e) { return e.event.as<event::QuestStopped>() != nullptr; }), 0u);
       }},
      {"set ActorsResult to GetQuestCompleted SampleQuest", 1, progress({.failed = true})},
      {"CompleteQuest SampleQuest\nCompleteQuest SampleQuest\nset ActorsResult to GetQuestCompleted SampleQuest", 1,
       {}, [](Game& g) {
         // The script completes the quest twice, but only the first call changes anything and is
         // logged.
         EXPECT_EQ(events_of(g, [](const LoggedEvent& e) { return e.event.as<event::QuestCompleted>() != nullptr; }),
                   1u);
         // Nothing started this quest, so CompleteQuest, unlike SetStage, must not set it running.
         EXPECT_FALSE(g.quests.at(QUEST).running);
       }},
      {"SetQuestDelay SampleQuest 2.5\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.quests.at(QUEST).delay, 2.5); }},
  };
  for (const Case& c : cases) run(c);
}

// Two checks run in order. 1.5, 0 and -3 fail the form rule; ChestRef passes it, being a form, and
// then fails as something other than a quest.
TEST_F(QuestFunctions, ArgumentErrors) {
  run_error("StopQuest 1.5", "parameter 1 is not a form");
  run_error("StopQuest 0", "parameter 1 is not a form");
  // The empty quest map shows that the refusal comes before any progress entry is made for the
  // wrong form.
  run({"StartQuest ChestRef", 0, {}, [](Game& g) { EXPECT_TRUE(g.quests.empty()); }, "ChestRef is not a quest"});
  run_error("set ActorsResult to GetStage -3", "parameter 1 is not a form");
  // With no argument the function turns to the quest of the calling script, and console text has
  // none.
  run_error("set ActorsResult to GetQuestCompleted", "no quest");
  run_error("set ActorsResult to GetQuestCompleted ChestRef", "ChestRef is not a quest");
  run_error("set ActorsResult to GetScriptVariable ChestRef 0", "ChestRef runs no script");
}

TEST_F(QuestFunctions, Objectives) {
  // The first row adds displayed and running and expects 2, so showing an objective starts the
  // quest as well. The last row uses objective 9, which the record does not define: setting it is
  // no error, but it reads back as 0.
  const Case cases[] = {
      {"SetObjectiveDisplayed SampleQuest 1\nset ActorsResult to GetObjectiveDisplayed SampleQuest 1 + "
       "GetQuestRunning SampleQuest",
       2},
      {"SetObjectiveDisplayed SampleQuest 1\nSetObjectiveDisplayed SampleQuest 1 0\n"
       "set ActorsResult to GetObjectiveDisplayed SampleQuest 1",
       0},
      {"SetObjectiveDisplayed SampleQuest 1\nSetObjectiveCompleted SampleQuest 1\n"
       "set ActorsResult to GetObjectiveCompleted SampleQuest 1",
       1},
      // A completed quest keeps its objectives as they are ...
      {"SetObjectiveCompleted SampleQuest 2\nset ActorsResult to 1 + GetObjectiveCompleted SampleQuest 2", 1,
       progress({.completed = true})},
      // ... but completing all of them still reaches every objective.
      {"CompleteAllObjectives SampleQuest\nset ActorsResult to GetObjectiveCompleted SampleQuest 2 + "
       "GetObjectiveCompleted SampleQuest 1",
       2, progress({.completed = true})},
      {"SetObjectiveDisplayed SampleQuest 9\nset ActorsResult to 1 + GetObjectiveDisplayed SampleQuest 9", 1},
  };
  for (const Case& c : cases) run(c);
}

// QUEST lists 2, 1, 2 and must complete 2 and then 1, each once. PLAIN_QUEST has no list, so its
// objectives come in ascending order, 3 before 5.
TEST_F(QuestFunctions, CompleteAllObjectivesFollowsTheRecordOrderOnce) {
  for (const auto& [quest, expected] :
       {std::pair{QUEST, std::vector<std::uint32_t>{2, 1}}, std::pair{PLAIN_QUEST, std::vector<std::uint32_t>{3, 5}}}) {
    testing::DataGame g(parts);
    ASSERT_TRUE(call(g.game, COMPLETE_ALL, {}, {testing::ref_arg(quest)}));
    std::vector<std::uint32_t> completed;
    for (const LoggedEvent& e : g.game.event_log)
      if (const auto* o = e.event.as<event::ObjectiveCompleted>()) completed.push_back(o->objective);
    EXPECT_EQ(completed, expected) << quest;
  }
}

TEST_F(QuestFunctions, OwnQuestAndConditions) {
  testing::DataGame g(parts);
  g.game.quests[QUEST].completed = true;
  // With no argument, the quest of the calling script is the one that is asked.
  ScriptCall own;
  own.quest = QUEST;
  EXPECT_EQ(call(g.game, GET_QUEST_COMPLETED, own, {}), CallValue::num(1));
  // A null reference falls back to the own quest too.
  EXPECT_EQ(call(g.game, GET_QUEST_COMPLETED, own, {testing::ref_arg(0)}), CallValue::num(1));

  // A condition has no quest to fall back on, so a null quest reads as 0 for it. The same
  // arguments from a plain call are an error, as the last line of this test checks.
  ScriptCall condition;
  condition.is_condition = true;
  EXPECT_EQ(call(g.game, GET_QUEST_VARIABLE, condition, {testing::ref_arg(0), testing::num_arg(0)}),
            CallValue::num(0));
  EXPECT_FALSE(call(g.game, GET_QUEST_VARIABLE, {}, {testing::ref_arg(0), testing::num_arg(0)}));
}

TEST_F(QuestFunctions, ResetQuestKeepsDelayAndRunningOnlyFromItsOwnScript) {
  struct ResetCase {
    FormId quest;
    std::optional<FormId> caller;
    bool running;
  };
  // The quest still runs after the reset in two rows: when the caller is the quest's own script,
  // and for GAME_QUEST, which starts with the game, even with no calling quest. A reset of QUEST
  // by another quest's script or by no quest leaves it stopped.
  for (const ResetCase& c : {ResetCase{QUEST, QUEST, true}, ResetCase{QUEST, std::nullopt, false},
                             ResetCase{QUEST, GAME_QUEST, false}, ResetCase{GAME_QUEST, std::nullopt, true}}) {
    SCOPED_TRACE(c.quest);
    testing::DataGame g(parts);
    // Every value here differs from a fresh quest's, so a field that the reset failed to clear
    // would show up in the comparison below.
    g.game.quests[c.quest] = QuestProgress{.running = true, .completed = true, .stages_done = {10},
                                           .objectives = {{1, ObjectiveState{true, true}}}, .delay = 4,
                                           .current_stage = 10};
    g.game.instances[InstanceOwner::quest(c.quest)].vars[3] = script::Value::num(7);
    ScriptCall call_from;
    call_from.quest = c.caller;
    ASSERT_EQ(call(g.game, RESET_QUEST, call_from, {testing::ref_arg(c.quest)}), CallValue::num(0));
    // Compares the whole progress: apart from `running` and the delay of 4, everything must be
    // back at its default, the completed mark, stage and objectives included.
    EXPECT_EQ(g.game.quests.at(c.quest), (QuestProgress{.running = c.running, .delay = 4}));
    // Variable 3 held 7 before the reset and reads 0 now, so the script's variables went with the
    // progress.
    EXPECT_EQ(call(g.game, GET_QUEST_VARIABLE, {}, {testing::ref_arg(c.quest), testing::num_arg(3)}),
              CallValue::num(0));
  }
}

// A reset quest's script starts over: its first run counts GetSecondsPassed
// from zero, and starting the quest again is a first start, not a restart.
TEST_F(QuestFunctions, ResetQuestDropsTheScriptsRunStamps) {
  testing::DataGame g(parts);
  const InstanceOwner owner = InstanceOwner::quest(QUEST);
  g.game.quests[QUEST].running = true;
  g.game.instances[owner] = ScriptInstance{.vars = {{3, script::Value::num(7)}}, .run_last = 3.0, .run_prev = 2.0};
  g.game.time = 10.0;
  ScriptCall in_script;
  in_script.var_owner = owner;
  in_script.quest = QUEST;
  // Time 10 less the last run at 3 gives 7; the older stamp of 2 has no part in it.
  EXPECT_EQ(call(g.game, GET_SECONDS_PASSED, in_script, {}), CallValue::num(7));

  ASSERT_EQ(call(g.game, RESET_QUEST, {}, {testing::ref_arg(QUEST)}), CallValue::num(0));
  EXPECT_EQ(call(g.game, GET_SECONDS_PASSED, in_script, {}), CallValue::num(0));
  // Created right before the start, so it holds only what that call logs.
  ziz::testing::CapturingSink sink;
  ASSERT_EQ(call(g.game, START_QUEST, {}, {testing::ref_arg(QUEST)}), CallValue::num(0));
  EXPECT_TRUE(g.game.quests.at(QUEST).running);
  EXPECT_TRUE(sink.events("ziz_game::quests", log::Level::warn).empty());
  // The reset removed the script's instance, and neither the reads nor the start put an empty one
  // back.
  EXPECT_FALSE(g.game.instances.contains(owner));
}

TEST_F(QuestFunctions, QuestVariablesAndDelays) {
  const Case cases[] = {
      {"set ActorsResult to GetQuestVariable SampleQuest 3", 7,
       [](Game& g) { g.instances[InstanceOwner::quest(QUEST)].vars[3] = script::Value::num(7); }},
      {"set ActorsResult to 1 + GetQuestVariable SampleQuest 3", 1},
  };
  for (const Case& c : cases) run(c);

  testing::DataGame g(parts);
  g.game.quests[QUEST].delay = 3;
  // Neither value is a usable delay. The call still answers 0 without an error, and the delay of 3
  // stays as it was.
  for (double seconds : {std::numeric_limits<double>::infinity(), std::nan("")})
    ASSERT_EQ(call(g.game, 0x11dc, {}, {testing::ref_arg(QUEST), testing::num_arg(seconds)}), CallValue::num(0));
  EXPECT_EQ(g.game.quests.at(QUEST).delay, 3);
}

// A restarted quest waits its delay from the start, whatever delay its
// earlier run had set and however much of it had passed.
TEST_F(QuestFunctions, ARestartedQuestWaitsItsWholeDelayAgain) {
  // The first pass uses the default delay, the second one set by script, and both must end in the
  // same state after the restart.
  for (const char* delay : {"", "SetQuestDelay SampleQuest 10\n"}) {
    SCOPED_TRACE(delay);
    testing::DataGame g(parts);
    testing::expect_console_run(g.game, ("StartQuest SampleQuest\n" + std::string(delay) + "set ActorsResult to 1").c_str(),
                                1);
    // Despite the function's name the value acts as time still to wait: 2 is read back as 2 here,
    // and a fresh start below reads the whole delay, 5.
    ASSERT_EQ(testing::call_by_name(g.game, "setdelayelapsed", {script::ScriptValue::ref(QUEST),
                                                                script::ScriptValue::num(2)}),
              script::CommandResult{script::ScriptValue::num(0)});
    g.game.quests.at(QUEST).since_menu_run = 1.5;
    EXPECT_EQ(testing::call_by_name(g.game, "getdelayelapsed", {script::ScriptValue::ref(QUEST)}),
              script::CommandResult{script::ScriptValue::num(2)});
    testing::expect_console_run(g.game, "StopQuest SampleQuest\nStartQuest SampleQuest\nset ActorsResult to 1", 1);
    // The delay SetQuestDelay gave is dropped too: the default 5 s.
    EXPECT_EQ(testing::call_by_name(g.game, "getdelayelapsed", {script::ScriptValue::ref(QUEST)}),
              script::CommandResult{script::ScriptValue::num(5)});
    // The 1.5 gathered before the restart must not count towards the new wait.
    EXPECT_EQ(g.game.quests.at(QUEST).since_menu_run, 0);
  }
}

TEST_F(QuestFunctions, ACoopGuestReadsItsOwnProgressInAReferencesScript) {
  testing::DataGame g(parts);
  g.game.quests[QUEST] = QuestProgress{.completed = false, .stages_done = {10}};
  // The guest's view differs from the quest's own state in every value read below: stage 20
  // instead of 10, and completed instead of not.
  g.game.coop_quest_view[QUEST] = CoopQuestView{{20}, 20, true};
  const std::vector<script::CallArg> quest{testing::ref_arg(QUEST)};
  ScriptCall object_script;
  object_script.self_ref = DOG_REF;
  // The variable owner marks this as the script of a reference. Together with `coop_guest` it
  // selects the guest's view; `self_ref` alone does not, as the effect script below shows.
  object_script.var_owner = InstanceOwner::ref(DOG_REF);
  EXPECT_EQ(call(g.game, GET_STAGE, object_script, quest), CallValue::num(10));  // not a guest's game
  g.game.coop_guest = true;
  EXPECT_EQ(call(g.game, GET_STAGE, object_script, quest), CallValue::num(20));
  EXPECT_EQ(call(g.game, GET_QUEST_COMPLETED, object_script, quest), CallValue::num(1));
  // Stage 10 is done in the quest's own state but absent from the view's set of {20}, so the
  // answer is 0.
  EXPECT_EQ(call(g.game, 0x103b, object_script, {testing::ref_arg(QUEST), testing::num_arg(10)}), CallValue::num(0));
  // Every other caller reads the quest's own state.
  ScriptCall condition = object_script;
  condition.is_condition = true;
  ScriptCall quest_script;
  quest_script.quest = QUEST;
  quest_script.var_owner = InstanceOwner::quest(QUEST);
  ScriptCall effect_script = object_script;
  effect_script.var_owner = InstanceOwner::effect(7);
  // Each of these differs from the object script in one respect that matters: it is a condition,
  // belongs to a quest, belongs to an effect, or has no owner at all.
  for (const ScriptCall& c : {condition, quest_script, effect_script, ScriptCall{}}) {
    EXPECT_EQ(call(g.game, GET_STAGE, c, quest), CallValue::num(10));
    EXPECT_EQ(call(g.game, GET_QUEST_COMPLETED, c, quest), CallValue::num(0));
  }
  testing::expect_console_run(g.game, "set ActorsResult to GetStage SampleQuest", 10);
}

}  // namespace
}  // namespace ziz::game
