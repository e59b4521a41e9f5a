/*
 * Tests quest_stage_result on small quests built per test, with a fake run machinery that answers
 * condition functions and notes script runs instead of executing them. A test calls `build` with
 * the quest's flags and stages, sets stages, then checks the quest's progress, the event log and
 * the fake's notes. They cover refusals, the current stage, entry conditions, queststage handlers,
 * the completion flags and endless nesting.
 */
#include "ziz/game/dialogue/quest_stages.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId QUEST = 0x3300, NEXT = 0x3301;

// `script` is an index, and 0 is a real one: entry(0, 0) has a script while entry(0) has none.
snap::QuestStageEntry entry(std::uint8_t flags, std::optional<std::uint64_t> script = std::nullopt,
                            std::optional<FormId> next = std::nullopt, snap::ConditionList conditions = {}) {
  return snap::QuestStageEntry{flags, std::move(conditions), std::nullopt, script, next};
}

// A condition whose function the fake registry answers with `value`.
snap::Condition condition(std::uint16_t function, double comparand, bool or_next = false) {
  snap::Condition c;
  c.function = function;
  c.operand = comparand;
  c.or_next = or_next;
  return c;
}

class QuestStages : public ::testing::Test {
 protected:
  // Declared before `g`, so it is destroyed after the game created from it.
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> g;
  // Null until `build` runs, and taken from the new game on every call.
  testing::FakeRuns* runs = nullptr;

  void build(std::uint8_t quest_flags, std::map<std::int32_t, std::vector<snap::QuestStageEntry>> stages) {
    // The old game goes first, because the cooked data it was created from is replaced below.
    g.reset();
    snap::GameData data = testing::sample_game_data();
    snap::QuestData q;
    q.form_id = QUEST;
    q.flags = quest_flags;
    q.stages = std::move(stages);
    data.quests[QUEST] = q;
    // An empty record is enough: quest_stage_result only asks whether the next quest exists.
    data.quests[NEXT] = snap::QuestData{};
    cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    g.emplace(cooked->new_game());
    runs = &testing::install_fake_runs(*g);
    // Condition function 1 answers 1 and function 2 answers 0; the keys here are those numbers
    // plus 0x1000.
    runs->vanilla = {{0x1001, 1.0}, {0x1002, 0.0}};
  }
  // Returns copies, so a pointer got from an event is valid only as long as the returned vector.
  std::vector<GameEvent> events() const {
    std::vector<GameEvent> out;
    for (const LoggedEvent& e : g->event_log) out.push_back(e.event);
    return out;
  }
};

TEST_F(QuestStages, RefusalsAndRepeats) {
  build(0, {{10, {entry(0)}}, {-1, {entry(0)}}});
  EXPECT_FALSE(quest_stage_result(*g, 0x9999, 10));  // unknown quest: nothing recorded
  EXPECT_TRUE(g->event_log.empty());
  EXPECT_FALSE(quest_stage_result(*g, QUEST, 5));
  EXPECT_EQ(events().back(), GameEvent(event::QuestStageRefused{"undefined_stage", QUEST, 5}));
  EXPECT_TRUE(quest_stage_result(*g, QUEST, 10));
  EXPECT_TRUE(g->quests.at(QUEST).running);
  // The quest's flags are 0, so a done stage can't be set again.
  EXPECT_FALSE(quest_stage_result(*g, QUEST, 10));
  EXPECT_EQ(events().back(), GameEvent(event::QuestStageRefused{"already_done", QUEST, 10}));
  EXPECT_TRUE(quest_stage_result(*g, QUEST, -1));
  // Negative stages are ordinary ones. The progress keeps the sign, so -1 sorts before 10,
  // although events carry the stage as an unsigned number.
  EXPECT_EQ(*g->quests.at(QUEST).stages_done.begin(), -1);

  build(0x08, {{10, {entry(0)}}});  // stages may be set again
  EXPECT_TRUE(quest_stage_result(*g, QUEST, 10));
  EXPECT_TRUE(quest_stage_result(*g, QUEST, 10));
  // Two set events prove that the second call went through and wasn't merely a refusal.
  int sets = 0;
  for (const GameEvent& e : events()) sets += e.as<event::QuestStageSet>() != nullptr;
  EXPECT_EQ(sets, 2);
}

TEST_F(QuestStages, CurrentStage) {
  build(0x08, {{5, {entry(0)}}, {10, {entry(0)}}, {20, {entry(0)}}, {50, {entry(0)}}, {60, {entry(0)}}});
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 20));
  EXPECT_FALSE(g->quests.at(QUEST).current_stage);  // absent stays absent
  // Stage 20 is below the highest done stage, 50, but above the current one, 10, so it becomes
  // current. Stage 5 is neither and changes nothing; 60 is the new highest, which clears the
  // value.
  g->quests.at(QUEST).current_stage = 10;
  g->quests.at(QUEST).stages_done = {10, 50};
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 20));
  EXPECT_EQ(g->quests.at(QUEST).current_stage, 20);
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 5));
  EXPECT_EQ(g->quests.at(QUEST).current_stage, 20);
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 60));
  EXPECT_FALSE(g->quests.at(QUEST).current_stage);
}

TEST_F(QuestStages, EntriesWhoseConditionsHoldRunTheirScripts) {
  // Entries 1 and 2 share a script, so the chosen indexes rather than the script numbers tell
  // which of the two ran.
  build(0, {{10,
             {entry(0, 0),
              entry(0, 1, std::nullopt, {condition(2, 1.0)}),                      // fails: 0 == 1
              entry(0, 1, std::nullopt, {condition(2, 1.0, true), condition(1, 1.0)})}}});  // 0==1 or 1==1
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  const std::vector<GameEvent> log = events();
  // The stage's own event comes last here: the fake keeps script runs out of the log, and entries
  // with flags 0 neither complete nor fail the quest.
  const auto* set = log.back().as<event::QuestStageSet>();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->log_entries, (std::vector<std::uint32_t>{0, 2}));
  ASSERT_EQ(runs->index_runs.size(), 2u);
  EXPECT_EQ(runs->index_runs[0].script_index, 0u);
  EXPECT_EQ(runs->index_runs[0].context.running_quest, QUEST);
  EXPECT_FALSE(runs->index_runs[0].context.own_reference);
  // Noted by the fake while the script ran, when the context was set.
  EXPECT_EQ(runs->index_runs[0].stage_context, (std::pair<FormId, std::int32_t>{QUEST, 10}));
  EXPECT_FALSE(g->stage_context);  // put back
  // Conditions run on the player, labelled with the stage.
  ASSERT_FALSE(runs->function_calls.empty());
  EXPECT_EQ(*runs->function_calls[0].unit_name, "QUST 0x00003300 stage 10");
  EXPECT_EQ(runs->function_calls[0].receiver, PLAYER_REF);
}

TEST_F(QuestStages, TheStageRaisesQueststage) {
  build(0, {{10, {entry(0)}}});
  // Handlers that are no function scripts report, by their failure, that
  // they ran: the one filtered on another stage does not.
  g->jip_handlers = {JipHandler{"queststage", {ScriptValue::ref(QUEST), ScriptValue::num(10)}, ScriptValue::ref(0x91), 1},
                     JipHandler{"queststage", {ScriptValue::ref(QUEST), ScriptValue::num(20)}, ScriptValue::ref(0x92), 2}};
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  const auto all = events();
  EXPECT_EQ(std::ranges::count(all, GameEvent(event::ScriptFailure{"JIP queststage handler",
                                                                   "0x00000091 is not a function script"})),
            1);
  // Counts script failures from any source, so a run of the second handler would show up as
  // another one.
  EXPECT_EQ(std::ranges::count_if(all, [](const GameEvent& e) { return e.code() == event::ScriptFailure::CODE; }), 1);
}

TEST_F(QuestStages, AHandlerWithASetThirdValueSuppressesResultScripts) {
  build(0, {{10, {entry(0, 0)}}});
  g->jip_handlers.push_back(JipHandler{"queststage", {ScriptValue::ref(QUEST), ScriptValue::num(10)}, {}, 1});
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  EXPECT_EQ(runs->index_runs.size(), 1u);  // two values only: nothing suppressed
  g->jip_handlers.push_back(
      JipHandler{"queststage", {ScriptValue::ref(QUEST), ScriptValue::num(10), ScriptValue::num(1)}, {}, 2});
  // Without this the stage would be refused as already done, and the unchanged run count would
  // prove nothing about suppression.
  g->quests.clear();
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  EXPECT_EQ(runs->index_runs.size(), 1u);
}

TEST_F(QuestStages, CompleteFailAndNextQuest) {
  ziz::testing::CapturingSink sink;
  // Flags 0x03 both complete and fail the quest. The completion branch comes first and sets
  // `completed`, and the failure branch then adds its own event, giving one of each.
  build(0, {{10, {entry(0x03)}}, {20, {entry(0x01, std::nullopt, NEXT)}}, {30, {entry(0x01, std::nullopt, 0x7777)}}});
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  const QuestProgress& p = g->quests.at(QUEST);
  EXPECT_TRUE(p.completed);
  EXPECT_TRUE(p.failed);
  int completed = 0, finished = 0;
  for (const GameEvent& e : events()) {
    completed += e.as<event::QuestCompleted>() != nullptr;
    finished += e.as<event::QuestFinished>() != nullptr;
  }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(finished, 1);

  // A fresh game, so the quest is open again. `p` refers to the game this call destroys and must
  // not be read from here on.
  build(0, {{20, {entry(0x01, std::nullopt, NEXT)}}, {30, {entry(0x01, std::nullopt, 0x7777)}}});
  // Objective 2, whose second flag is false, is the one expected to become current with the quest.
  g->quests[NEXT].objectives = {{1, {true, true}}, {2, {true, false}}};
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 20));
  EXPECT_EQ(g->active_quest, NEXT);
  EXPECT_EQ(g->active_quest_changes, 1u);
  EXPECT_EQ(g->current_objective, 2);
  auto logs = sink.events("ziz_game::game", log::Level::info);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].message,
            "quest: 0x00003300 stage 20 completes it; its Next Quest 0x00003301 becomes the active quest");
  // The quest is already completed, yet the next-quest step is still reached; it stops because
  // 0x7777 has no record in the game data.
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 30));  // an unknown next quest is ignored
  EXPECT_EQ(g->active_quest, NEXT);
}

TEST_F(QuestStages, ResultScriptsThatSetTheirOwnStageEnd) {
  // The repeatable flag is essential: without it the first nested call would be refused as already
  // done, and the depth limit would never be reached.
  build(0x08, {{10, {entry(0, 0)}}});
  // The stage's result script sets the stage again, and so on without end.
  runs->on_index_run = [](Game& game, std::size_t) { quest_stage_result(game, QUEST, 10); };
  ASSERT_TRUE(quest_stage_result(*g, QUEST, 10));
  // Calls at depths 0 to 63 run the script, 64 runs in all. The 65th call, at depth 64, sets the
  // stage, skips the script and reports the error, hence the single failure below.
  EXPECT_EQ(runs->index_runs.size(), MAX_STAGE_DEPTH);
  // Each level takes its own increment back once its script returns.
  EXPECT_EQ(g->stage_depth, 0u);
  std::size_t failures = 0;
  for (const GameEvent& e : events())
    if (const auto* f = e.as<event::ScriptFailure>()) {
      ++failures;
      EXPECT_EQ(f->source, "QUST 0x00003300 stage 10");
      EXPECT_EQ(f->message, "quest stages nested deeper than 64 levels");
    }
  EXPECT_EQ(failures, 1u);
}

}  // namespace
}  // namespace ziz::game
