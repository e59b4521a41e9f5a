/*
 * Runs quest stages, dialogue infos, conditions and equip blocks against a game cooked from four
 * small scripts, and reads the effects back from global counters and the event log. The fixture
 * cooks the data and starts a game from it; the test that loops over infos starts a fresh game per
 * case. Which counter moved, and by how much, tells which script ran: RunsA counts stage scripts
 * and equip blocks, RunsB begin scripts and RunsC end scripts.
 */
#include "ziz/game/runs/machinery.hpp"

#include <array>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/perform_info.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;
using testing::runs_sample::RUNS_C;

constexpr FormId STAGE_SCRIPT = 0x4501, BEGIN_SCRIPT = 0x4502, END_SCRIPT = 0x4503, ITEM_SCRIPT = 0x4504;
constexpr FormId QUEST = 0x4510, TOPIC = 0x4520, INFO = 0x4521, INFO_WITH_END = 0x4522, SILENT_INFO = 0x4523;
constexpr FormId SPEAKER = sample::RAIDER_REF;
constexpr std::uint16_t GET_QUEST_RUNNING = 0x38, GET_STAGE_DONE = 0x3B, NO_RECORD = 0x11;
// An info with this flag runs its end script too. INFO and INFO_WITH_END name the same two
// scripts, so the flag alone decides whether RunsC moves.
constexpr std::uint16_t INFO_RUNS_END_SCRIPT = 0x0008;

snap::Condition condition(std::uint16_t function, std::vector<snap::ArgValue> params, double comparand) {
  snap::Condition c;
  c.function = function;
  c.params = std::move(params);
  c.operand = comparand;
  return c;
}

snap::Condition stage_done(std::int32_t stage) {
  return condition(GET_STAGE_DONE, {snap::Value{QUEST}, stage}, 1);
}

snap::DialogueInfo info(std::optional<std::uint64_t> begin, std::optional<std::uint64_t> end, std::uint16_t flags,
                        std::vector<std::uint64_t> durations) {
  snap::DialogueInfo i;
  i.link_a = QUEST;
  i.value_a = begin;
  i.value_b = end;
  i.flag_a = true;  // said once
  i.flags = flags;
  for (std::size_t k = 0; k < durations.size(); ++k) {
    snap::DialogueResponse r;
    r.text_a = "Line " + std::to_string(k);
    i.responses.push_back(std::move(r));
  }
  i.durations = std::move(durations);
  return i;
}

// A game with result scripts, a quest whose stages run them, dialogue infos
// that name them and an item whose script has equip blocks, and no run
// machinery: every seam reaches the real subsystem.
std::unique_ptr<testing::CookedGame> cooked_machinery() {
  using script::Arg;
  return testing::cooked_game_with_scripts(
      {
          {STAGE_SCRIPT, "StageResult", "scn StageResult\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\n"},
          {BEGIN_SCRIPT, "InfoBegin", "scn InfoBegin\nBegin GameMode\n  set RunsB to RunsB + 1\nEnd\n"},
          {END_SCRIPT, "InfoEnd", "scn InfoEnd\nBegin GameMode\n  set RunsC to RunsC + 1\nEnd\n"},
          // Two equip blocks: the player's adds 1, another actor's 10.
          {ITEM_SCRIPT, "ItemScript",
           "scn ItemScript\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA + 10\nEnd\n"},
      },
      [](snap::GameData& data) {
        // Goes from form ID to position to script and returns a reference, so the edits below
        // change the cooked data itself.
        auto script = [&](FormId id) -> snap::CompiledScript& { return data.scripts[data.script_index.at(id)]; };
        for (FormId id : {STAGE_SCRIPT, BEGIN_SCRIPT, END_SCRIPT}) {
          snap::CompiledScript& s = script(id);  // a result script: top-level statements only
          // The statements must be copied out before the blocks are cleared, as clearing destroys
          // them.
          s.body.top = s.body.blocks[0].body;
          s.body.blocks.clear();
        }
        auto& item_blocks = script(ITEM_SCRIPT).body.blocks;
        // Both blocks were compiled as GameMode and become equip blocks here. The parameter set on
        // each then decides which actor's event it answers.
        item_blocks[0].event = item_blocks[1].event = BLOCK_ON_EQUIP;
        item_blocks[0].params = std::vector<Arg>{Arg::Int{static_cast<std::int32_t>(PLAYER_REF)}};
        item_blocks[1].params = std::vector<Arg>{Arg::Int{static_cast<std::int32_t>(sample::RAIDER_REF)}};
        data.base_scripts[sample::HAT] = ITEM_SCRIPT;
        data.script_library.block_names[BLOCK_ON_EQUIP] = "OnEquip";

        // Quest entries and infos hold a script's position in data.scripts, whereas base_scripts
        // above holds its form ID. Mixing the two would name the wrong script.
        const std::uint64_t stage_script = data.script_index.at(STAGE_SCRIPT);
        snap::QuestData q;
        q.form_id = QUEST;
        // With no conditions, this entry is chosen whenever stage 10 is set.
        q.stages[10] = {snap::QuestStageEntry{0, {}, std::nullopt, stage_script, std::nullopt}};
        // Stage 20's entries are chosen by the registry's GetStageDone.
        q.stages[20] = {snap::QuestStageEntry{0, {stage_done(10)}, std::nullopt, stage_script, std::nullopt},
                        snap::QuestStageEntry{0, {stage_done(15)}, std::nullopt, stage_script, std::nullopt}};
        data.quests[QUEST] = q;
        data.record_types[QUEST] = testing::sig("QUST");

        const std::uint64_t begin = data.script_index.at(BEGIN_SCRIPT), end = data.script_index.at(END_SCRIPT);
        data.dialogue_entries[INFO] = info(begin, end, 0, {16});
        data.dialogue_entries[INFO_WITH_END] = info(begin, end, INFO_RUNS_END_SCRIPT, {0, 32});
        data.dialogue_entries[SILENT_INFO] = info(std::nullopt, std::nullopt, 0, {});
      });
}

// `cooked` is declared before `g` because members are initialised in that order and the game is
// made from the cooked data.
class Machinery : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = cooked_machinery();
  Game g = cooked->new_game();

  float global(FormId id) const { return sim::global_value(g.sim, id).value(); }
  // Copies out the logged events of type E in log order, so tests can compare whole lists and
  // notice an extra event as well as a missing one.
  template <class E>
  std::vector<E> events() const {
    std::vector<E> out;
    for (const LoggedEvent& e : g.event_log)
      if (const E* x = e.event.as<E>()) out.push_back(*x);
    return out;
  }
};

TEST_F(Machinery, AQuestStagesResultScriptsRunForTheEntriesTheRegistryChooses) {
  ASSERT_FALSE(g.runs);
  // An arbitrary quest that the run has to replace and then restore; starting from an empty value
  // would not tell restoring from clearing.
  g.running_quest = 0x4599;
  ASSERT_TRUE(quest_stage_result(g, QUEST, 10));
  EXPECT_EQ(global(RUNS_A), 1.0f);
  EXPECT_EQ(g.running_quest, 0x4599u);  // the run's quest is put back
  EXPECT_FALSE(g.stage_context);

  // Stage 10 is done and 15 is not: only the first entry's script runs.
  ASSERT_TRUE(quest_stage_result(g, QUEST, 20));
  // Stage 20 relies on the call for stage 10 above. Its first entry asks for stage 10 and passes,
  // its second asks for stage 15 and fails, so the counter goes from 1 to 2; running both scripts
  // would give 3.
  EXPECT_EQ(global(RUNS_A), 2.0f);
  const auto set = events<event::QuestStageSet>();
  ASSERT_EQ(set.size(), 2u);
  // The log names entries by their place in the stage, so 0 is the entry that asked for stage 10.
  EXPECT_EQ(set[1].log_entries, std::vector<std::uint32_t>{0});
  EXPECT_TRUE(events<event::FunctionUnhandled>().empty());
}

TEST_F(Machinery, AnInfosResultScriptsRunAndTheInfoIsBookedAsSaid) {
  struct Case {
    const char* what;
    FormId info;
    InfoMode mode;
    double remaining;
    float begin_runs, end_runs;
  };
  // The expected seconds fit duration / 16 + 1.1 for a response: 16 gives 2.1, 0 gives 1.1 and 32
  // gives 3.1. SayTo adds up both responses of INFO_WITH_END, while Conversation counts the first
  // alone yet still runs both scripts.
  const Case cases[] = {
      {"the begin script alone, the line as long as its response", INFO, InfoMode::Plain, 2.1, 1, 0},
      {"with the end flag both scripts, all responses", INFO_WITH_END, InfoMode::SayTo, 1.1 + 3.1, 1, 1},
      {"a conversation's line as long as its first response", INFO_WITH_END, InfoMode::Conversation, 1.1, 1, 1},
      {"nothing to say takes no time and runs nothing", SILENT_INFO, InfoMode::Plain, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new game per case starts the counters at 0 and leaves no speech or said infos from the
    // case before.
    Game game = cooked->new_game();
    perform_info(game, SPEAKER, PLAYER_REF, TOPIC, c.info, c.mode, 1, std::nullopt);
    ASSERT_EQ(game.speech.size(), 1u);
    EXPECT_DOUBLE_EQ(game.speech[0].remaining, c.remaining);
    EXPECT_EQ(sim::global_value(game.sim, RUNS_B).value(), c.begin_runs);
    EXPECT_EQ(sim::global_value(game.sim, RUNS_C).value(), c.end_runs);
    // Infos are booked per speaker, and the silent one is booked too although it takes no time.
    EXPECT_TRUE(game.said.contains(std::pair<FormId, FormId>{SPEAKER, c.info}));  // every one is said once
    EXPECT_FALSE(game.running_quest);
  }
}

TEST_F(Machinery, TheBeginScriptIsAnnouncedBeforeItRuns) {
  perform_info(g, SPEAKER, std::nullopt, TOPIC, INFO, InfoMode::Plain, 0, std::nullopt);
  // INFO lacks the end flag, so the list must hold the begin script alone, under the script's name
  // and with the speaker as its subject.
  EXPECT_EQ(events<event::ResultScriptRun>(), (std::vector<event::ResultScriptRun>{{"InfoBegin", SPEAKER}}));
  const auto said = events<event::InfoSaid>();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_DOUBLE_EQ(said[0].seconds, 2.1);
}

// Stage 10 is set first because two of the cases expect it done; stage 15 is left unset for the
// failing one.
TEST_F(Machinery, ConditionsAreAnsweredByTheRegistry) {
  (void)quest_stage_result(g, QUEST, 10);
  struct Case {
    const char* what;
    snap::Condition c;
    bool passed;
  };
  // The last case passes the stage as the floating-point value 10.0 where stage_done passes an
  // integer, and both must find stage 10.
  const Case cases[] = {
      {"a running quest", condition(GET_QUEST_RUNNING, {snap::Value{QUEST}}, 1), true},
      {"a stage done", stage_done(10), true},
      {"a stage not done", stage_done(15), false},
      {"a stage number given as a number", condition(GET_STAGE_DONE, {snap::Value{QUEST}, snap::Value{10.0}}, 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto results = evaluate_conditions(g, std::span(&c.c, 1), PLAYER_REF, std::nullopt, "test");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].passed, c.passed);
  }
  // A failing case alone would not show that the function was answered, since an unanswered one
  // gives 0 as well. The empty lists rule that out.
  EXPECT_TRUE(events<event::FunctionUnhandled>().empty());
  EXPECT_TRUE(events<event::FunctionFailed>().empty());
}

TEST_F(Machinery, AConditionsFunctionThatNothingAnswersIsReportedOnceAndGivesZero) {
  const snap::Condition c = condition(NO_RECORD, {}, 0);
  // The second round must give the same value without logging a second event.
  for (int k = 0; k < 2; ++k) {
    const auto results = evaluate_conditions(g, std::span(&c, 1), PLAYER_REF, std::nullopt, "QUST test");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value, 0.0);
  }
  // The report names the function by its opcode, which is the condition's number plus 0x1000: 0x11
  // becomes 0x1011.
  EXPECT_EQ(events<event::FunctionUnhandled>(),
            (std::vector<event::FunctionUnhandled>{{"0x1011", "0x1011", "QUST test"}}));
}

// A function outside the game's registry is run by the extender command
// names that the opcode catalogue gives its opcode.
TEST_F(Machinery, AnExtenderCommandOfTheCatalogueAnswersACondition) {
  // Conditions store the opcode less 0x1000, so the catalogue's 0x262D is written here as 0x162D.
  constexpr std::uint16_t GET_IS_ITEM = 0x262D - 0x1000;
  struct Case {
    FormId form;
    double value;
  };
  // The second form expects 0, which is also what an unanswered function gives, so the check for
  // unhandled events below is what makes this case count.
  for (const Case& c : {Case{sample::PISTOL, 1}, Case{sample::ROCK_REF, 0}}) {
    const snap::Condition is_item = condition(GET_IS_ITEM, {snap::Value{c.form}}, 1);
    const auto results = evaluate_conditions(g, std::span(&is_item, 1), PLAYER_REF, std::nullopt, "test");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value, c.value) << c.form;
  }
  EXPECT_TRUE(events<event::FunctionUnhandled>().empty());
}

// The script is found through the hat's entry in base_scripts, and the value passed with the event
// is matched against each block's parameter.
TEST_F(Machinery, AnItemsBlocksRunForItsContainerWithTheEventsValue) {
  const std::array extra{ScriptValue::ref(PLAYER_REF)};
  run_item_block(g, PLAYER_REF, sample::HAT, BLOCK_ON_EQUIP, extra);
  // The player's reference matches the first block, which adds 1; running both would give 11.
  EXPECT_EQ(global(RUNS_A), 1.0f);  // only the player's block
  // The script's variables belong to this item in this holder's hands, so the instance is keyed by
  // both.
  EXPECT_TRUE(g.instances.contains(InstanceOwner::held_item(PLAYER_REF, sample::HAT)));
  EXPECT_FALSE(g.current_block_owner);
  EXPECT_EQ(events<event::ScriptBlockRun>(),
            (std::vector<event::ScriptBlockRun>{{"ItemScript", "OnEquip", PLAYER_REF}}));

  // An event whose value no block names runs nothing and reports nothing.
  const std::array stranger{ScriptValue::ref(sample::ROCK_REF)};
  // The hat and event are the same as before, but neither block names the rock, so the counter and
  // the log stay as they were.
  run_item_block(g, PLAYER_REF, sample::HAT, BLOCK_ON_EQUIP, stranger);
  EXPECT_EQ(global(RUNS_A), 1.0f);
  EXPECT_EQ(events<event::ScriptBlockRun>().size(), 1u);
}

// Here the caller names the script itself, so the rock needs no entry in base_scripts.
TEST_F(Machinery, AReferencesOwnBlocksRunOnItWithTheEventsValue) {
  const std::array extra{ScriptValue::ref(sample::RAIDER_REF)};
  const BlockOwner owner{BlockOwner::Kind::Reference, 0, sample::ROCK_REF, 0};
  EXPECT_TRUE(run_block_scripts(g, owner, ITEM_SCRIPT, BLOCK_ON_EQUIP, extra));
  // The raider's reference matches the second block alone, which adds 10.
  EXPECT_EQ(global(RUNS_A), 10.0f);
  EXPECT_TRUE(g.instances.contains(InstanceOwner::ref(sample::ROCK_REF)));
  EXPECT_FALSE(run_block_scripts(g, owner, ITEM_SCRIPT, BLOCK_ON_EQUIP, {}));  // a `begin` parameter wants a value
}

// The hidden amount is the value before less the value now, for both halves of the pair: 2 - 5 =
// -3 and 0 - 1 = -1. No script runs here; the change is written straight into the player's
// reputation.
TEST_F(Machinery, TheReputationAnEquipBlockChangedIsNotedAsHidden) {
  constexpr FormId REPUTATION = 0x4530;
  const std::map<FormId, FloatPair> before{{REPUTATION, {2, 0}}};
  g.player.reputation = {{REPUTATION, {5, 1}}};
  reputation_after_equip(g, before);
  EXPECT_EQ(g.player.reputation_hidden, (std::map<FormId, FloatPair>{{REPUTATION, {-3, -1}}}));
}

}  // namespace
}  // namespace ziz::game
