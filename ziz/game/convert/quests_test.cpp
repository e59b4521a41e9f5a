/*
 * Writes quest records into a save in memory, converts them and checks quest progress, script
 * variables and the report. QuestBody describes one record and gives both its flag word and its
 * bytes, which the fixture's quest() adds to the save. Records must be in the save before a
 * StageRun is built from it; the run's game state can then be prepared before convert_quests is
 * called. One test runs the whole conversion instead.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::Bytes;
using testing::FosBody;
using testing::FosRef;
using testing::FosScriptVar;

constexpr std::uint32_t FLAGS = 0x2, DELAY = 0x4, STAGES = 0x80000000, VARS = 0x40000000, OBJECTIVES = 0x20000000;

// An unset or empty member leaves its section out, while a flags value of 0 is still written.
struct QuestBody {
  std::optional<std::uint8_t> flags;
  std::optional<float> delay;
  std::vector<std::pair<std::uint8_t, bool>> stages;
  std::vector<FosScriptVar> vars;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> objectives;

  // Uses the same conditions as bytes(). The two must agree, or the reader would look for a
  // section that isn't there or miss one that is.
  std::uint32_t change_flags() const {
    return (flags ? FLAGS : 0) | (delay ? DELAY : 0) | (stages.empty() ? 0 : STAGES) | (vars.empty() ? 0 : VARS) |
           (objectives.empty() ? 0 : OBJECTIVES);
  }
  // The sections have no labels, so their order matters: flags, delay, stages, variables,
  // objectives. Each list starts with its length.
  Bytes bytes() const {
    FosBody b;
    if (flags) b.u8s(*flags);
    if (delay) b.f32s(*delay);
    if (!stages.empty()) {
      b.vsvals(static_cast<std::uint32_t>(stages.size()));
      for (auto [stage, done] : stages) b.u8s(stage).u8s(done ? 1 : 0).vsvals(0);
    }
    if (!vars.empty()) {
      b.vsvals(static_cast<std::uint32_t>(vars.size()));
      for (const FosScriptVar& v : vars) testing::fos_script_var(b, v);
      b.vsvals(0).vsvals(0);
    }
    if (!objectives.empty()) {
      b.vsvals(static_cast<std::uint32_t>(objectives.size()));
      for (auto [index, f] : objectives) b.u32s(index).u32s(f);
    }
    return b.take();
  }
};

// The second member tells a number (false) from a reference (true); the member for the other kind
// is left empty.
FosScriptVar number(std::uint32_t index, double v) { return {index, false, v, {}}; }
FosScriptVar reference(std::uint32_t index, FosRef r) { return {index, true, 0, r}; }

class Quests : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();

  void quest(std::uint32_t id, const QuestBody& q) { save.change_form(9, id, q.change_flags(), q.bytes()); }
};

// SCRIPTED_QUEST takes a full set of values, SIDE_QUEST has flags of 0 and a negative delay, and
// START_QUEST has just an infinite delay.
TEST_F(Quests, StagesObjectivesFlagsAndDelay) {
  QuestBody q;
  q.flags = 0x3;
  q.delay = 2.5f;
  q.stages = {{10, true}, {20, false}};
  q.objectives = {{1, 3}, {2, 2}, {5, 1}};
  quest(SCRIPTED_QUEST, q);
  QuestBody plain;
  plain.flags = 0x0;
  plain.delay = -1.0f;
  quest(SIDE_QUEST, plain);
  QuestBody endless;
  endless.delay = std::numeric_limits<float>::infinity();
  quest(START_QUEST, endless);

  testing::StageRun stage(*cooked, save);
  // State set before the conversion shows what the records overwrite: stage 20, saved as not done,
  // must go, and SIDE_QUEST's delay of 9 must stay.
  stage.game.quests[SCRIPTED_QUEST].stages_done = {20};
  stage.game.quests[SCRIPTED_QUEST].failed = true;
  stage.game.quests[SIDE_QUEST].failed = true;
  stage.game.quests[SIDE_QUEST].delay = 9.0;
  convert_quests(stage.c);

  const QuestProgress& s = stage.game.quests.at(SCRIPTED_QUEST);
  EXPECT_TRUE(s.running);
  EXPECT_TRUE(s.completed);
  EXPECT_TRUE(s.failed);  // bit 1 set keeps it
  EXPECT_EQ(s.delay, 2.5);
  EXPECT_EQ(s.stages_done, (std::set<std::int32_t>{10}));
  EXPECT_EQ(s.objectives.at(1), (ObjectiveState{true, true}));
  EXPECT_EQ(s.objectives.at(2), (ObjectiveState{false, true}));
  EXPECT_EQ(s.objectives.at(5), (ObjectiveState{true, false}));

  const QuestProgress& side = stage.game.quests.at(SIDE_QUEST);
  EXPECT_FALSE(side.running);
  EXPECT_FALSE(side.completed);
  EXPECT_FALSE(side.failed);
  EXPECT_EQ(side.delay, 9.0);  // a negative delay changes nothing
  EXPECT_EQ(stage.report.left_out.at("quest_delay: non-finite value"), 1u);
  EXPECT_EQ(stage.report.converted.at("quests"), 3u);
}

// Ten values go in: three are stored and seven reported. Several share index 2 or 3, with the good
// one first, so the checks also show that a refused value doesn't disturb the stored one.
TEST_F(Quests, ScriptVariablesFollowTheirDeclaredTypes) {
  QuestBody q;
  q.vars = {
      number(1, 3.9),                         // integer: truncated
      number(2, 2.5),                         // float
      reference(3, FosRef::created(0x20)),    // placed again below
      number(7, 1.0),                         // not declared
      number(2, std::nan("")),                // non-finite
      reference(3, FosRef::index(1)),         // plugin not loaded
      reference(3, FosRef::created(0x21)),    // not placed
      reference(3, FosRef::bad()),            // unresolvable
      reference(3, FosRef::form(0)),          // zero
      number(0x10000, 1.0),                   // index past 16 bits
  };
  quest(SCRIPTED_QUEST, q);
  testing::StageRun stage(*cooked, save);
  // Maps the id a created reference had in the save to its new one. It must be filled before the
  // conversion; 0xFF000021 has no entry and is reported.
  stage.c.created_ref_ids[0xFF000020] = 0xFF000005;
  convert_quests(stage.c);

  const ScriptInstance& inst = stage.game.instances.at(InstanceOwner::quest(SCRIPTED_QUEST));
  EXPECT_EQ(inst.script, QUEST_SCRIPT);
  EXPECT_EQ(inst.vars.at(1), ScriptVarValue::num(3.0));
  EXPECT_EQ(inst.vars.at(2), ScriptVarValue::num(2.5));
  EXPECT_EQ(inst.vars.at(3), ScriptVarValue::ref(0xFF000005));
  EXPECT_FALSE(inst.vars.contains(7));
  const ReportCounts& out = stage.report.left_out;
  // These are index 7 and index 0x10000.
  EXPECT_EQ(out.at("quest_variable: not declared in script"), 2u);
  EXPECT_EQ(out.at("quest_variable: non-finite value"), 1u);
  EXPECT_EQ(out.at("quest_ref_variable: form of a plugin not loaded"), 1u);
  EXPECT_EQ(out.at("quest_ref_variable: created form (0xFF)"), 1u);
  EXPECT_EQ(out.at("quest_ref_variable: not in save form ID array"), 1u);
  EXPECT_EQ(out.at("quest_ref_variable: zero form ID"), 1u);
  EXPECT_EQ(stage.report.converted.at("quest_vars"), 3u);
  EXPECT_EQ(stage.report.converted.at("created_ref_script_vars"), 1u);
}

TEST_F(Quests, AQuestWithoutScriptStillTakesItsStages) {
  QuestBody q;
  q.stages = {{5, true}};
  q.vars = {number(1, 1.0), reference(2, FosRef::null())};
  quest(SIDE_QUEST, q);
  quest(0x9999, q);                                  // no such quest
  save.change_form(9, SIDE_QUEST, STAGES, {1, 2});   // cut short
  const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
  // Both come from SIDE_QUEST. The variables of 0x9999 are not looked at, because the quest itself
  // is turned away first.
  EXPECT_EQ(out.report.left_out.at("quest_variable: quest has no script"), 2u);
  EXPECT_EQ(out.report.left_out.at("quest: no QUST record"), 1u);
  EXPECT_EQ(out.report.left_out.at("quest: record layout not understood"), 1u);
  // SIDE_QUEST's first record is the one counted; the short second one doesn't undo it.
  EXPECT_EQ(out.report.converted.at("quests"), 1u);
  EXPECT_TRUE(out.body.snapshot.quests.at(SIDE_QUEST).stages_done.contains(5));
}

// The active quest is the last field and the one value that varies between tests.
Bytes player_location(FosRef active) {
  return FosBody().u32s(0).refs(FosRef::null()).u32s(0).u32s(0).refs(FosRef::form(CELL)).f32(1).f32(2).f32(3).sep()
      .ref(active).take();
}

TEST_F(Quests, TheActiveQuestAndItsObjective) {
  QuestBody q;
  q.objectives = {{10, 3}, {20, 1}, {30, 1}};
  quest(SCRIPTED_QUEST, q);
  save.global(1, player_location(FosRef::form(SCRIPTED_QUEST)));
  testing::StageRun stage(*cooked, save);
  convert_quests(stage.c);
  EXPECT_EQ(stage.game.active_quest, SCRIPTED_QUEST);
  EXPECT_EQ(stage.c.engine.active_quest, SCRIPTED_QUEST);
  // Objective 10 has flags 3, displayed and completed; 20 has flags 1 and is the first displayed
  // one still open, ahead of 30.
  EXPECT_EQ(stage.game.current_objective, 20);
  // Setting it counts as a change, as every other setter of it counts one.
  EXPECT_EQ(stage.game.active_quest_changes, 1u);
  EXPECT_EQ(stage.report.converted.at("active_quest"), 1u);

  for (auto [ref, text] : {std::pair{FosRef::form(PISTOL), "active_quest: no QUST record"},
                           std::pair{FosRef::index(1), "active_quest: form of a plugin not loaded"}}) {
    // Starting from a new save keeps the earlier location data and quest record out.
    save = testing::convert_save();
    save.global(1, player_location(ref));
    testing::StageRun other(*cooked, save);
    convert_quests(other.c);
    EXPECT_EQ(other.report.left_out.at(text), 1u);
    EXPECT_FALSE(other.c.engine.active_quest);
  }

  save = testing::convert_save();
  save.global(1, player_location(FosRef::null()));
  testing::StageRun none(*cooked, save);
  convert_quests(none.c);
  // A save with no active quest is a normal case, so nothing may be reported.
  EXPECT_TRUE(none.report.left_out.empty());
}

}  // namespace
}  // namespace ziz::game
