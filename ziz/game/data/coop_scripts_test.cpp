/*
 * Checks the opcode counts, the choice of doctor scripts, the kept set and the timed runs on a
 * guest. The `Data` builder appends result scripts and object scripts to one list and records
 * their positions, so the order of its calls fixes those positions. The later tests move a
 * fixture's data into the builder, extend it and move it back before the game is made from it.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/coop_scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::Stmt;
using script::Token;
using testing::call_stmt;
using testing::compiled_script;

// Opcodes that are neither healing nor ShowMessage: one of them in a result script disqualifies
// its quest.
constexpr std::uint16_t OP_ADD_ITEM = 0x1002, OP_START_QUEST = 0x1036, OP_GET_STAGE = 0x103A;

Token call_token(std::uint16_t opcode) {
  script::Call c;
  c.opcode = opcode;
  return Token(Token::Call{c});
}

// Each opcode marks one place a call can stand. 0x10 is in the If condition and in the Set
// expression, and 0x12 in the arm's body and in the block, so these two count 2 and the rest 1.
TEST(CoopScripts, OpcodeCountsWalkEveryStatementList) {
  script::Arm arm{{call_token(0x10), call_token(0x11)}, {call_stmt(0x12)}};
  Stmt::If branch{{arm}, std::vector<Stmt>{call_stmt(0x13)}};
  Stmt::While loop{script::XExpr{}, {call_stmt(0x14)}};
  Stmt::ForEach each{{}, {call_stmt(0x15), Stmt(Stmt::Set{{}, {call_token(0x16), call_token(0x10)}})}};
  // An else without its If, still carrying a condition whose call must be counted.
  Stmt::Unmatched stray{script::Marker::Else, std::nullopt, std::vector<Token>{call_token(0x17)}};
  const std::vector<Stmt> top{Stmt(branch), Stmt(loop), Stmt(each), Stmt(stray), Stmt(Stmt::Return{})};
  const snap::CompiledScript s =
      compiled_script("walk", {}, {}, {script::ScriptBlock{1, std::nullopt, {call_stmt(0x12)}}}, top);
  EXPECT_EQ(script_opcode_counts(s), (std::map<std::uint16_t, std::uint32_t>{
                                         {0x10, 2}, {0x11, 1}, {0x12, 2}, {0x13, 1}, {0x14, 1},
                                         {0x15, 1}, {0x16, 1}, {0x17, 1}}));
}

// Quests 0x100.. with one stage whose result script calls `ops`.
struct Data {
  snap::GameData data;
  void quest(FormId id, std::vector<std::uint16_t> ops, bool objective = false) {
    std::vector<Stmt> top;
    for (std::uint16_t op : ops) top.push_back(call_stmt(op));
    // Taken before the push, so it is the index the new script will get.
    const std::uint64_t position = data.scripts.size();
    data.scripts.push_back(compiled_script("result", {}, {}, {}, top));
    snap::QuestData q;
    q.form_id = id;
    // The first entry has no script and must neither help nor harm the quest; the second points at
    // the script just added.
    q.stages[10] = {snap::QuestStageEntry{}, snap::QuestStageEntry{0, {}, std::nullopt, position, std::nullopt}};
    if (objective) q.objectives[1] = {};
    data.quests.emplace(id, q);
  }
  void script(FormId id, std::vector<std::uint16_t> ops, std::vector<std::uint32_t> refs) {
    std::vector<Stmt> top;
    for (std::uint16_t op : ops) top.push_back(call_stmt(op));
    // The index entry is made before the script is pushed, while the list's size is still the new
    // script's position.
    data.script_index.emplace(id, data.scripts.size());
    data.scripts.push_back(compiled_script("s", {}, std::move(refs), {}, top));
  }
};

TEST(CoopScripts, DoctorScriptsCallSetStageAndNameADoctorQuest) {
  Data d;
  EXPECT_TRUE(build_coop_doctor_scripts(d.data).empty());  // no quests
  d.quest(0x100, {OP_RESET_HEALTH, OP_SHOW_MESSAGE});           // a doctor quest
  d.quest(0x101, {OP_RESTORE_ACTOR_VALUE, OP_ADD_ITEM});        // heals and gives an item
  d.quest(0x102, {OP_SHOW_MESSAGE});                            // only a message
  d.quest(0x103, {OP_REMOVE_SPELL}, true);                      // has an objective
  d.quest(0x104, {OP_REMOVE_SPELL});                            // a doctor quest
  d.data.quests.emplace(0x105, snap::QuestData{});              // no stages
  d.script(0x200, {OP_SET_STAGE}, {0x100});
  d.script(0x201, {OP_GET_STAGE, OP_START_QUEST}, {0x100});    // names it, never sets a stage
  // SetStage is called, but each quest named fails for its own reason: another opcode, no healing,
  // an objective, no stages.
  d.script(0x202, {OP_SET_STAGE}, {0x101, 0x102, 0x103, 0x105});
  // 0x500 and 0 are no quests and drop out; 0x104 alone qualifies the script.
  d.script(0x203, {OP_SET_STAGE, OP_ADD_ITEM}, {0x500, 0, 0x104});  // SetStage on anything will do
  d.script(0x204, {OP_SET_STAGE}, {});
  EXPECT_EQ(build_coop_doctor_scripts(d.data), (std::set<FormId>{0x200, 0x203}));

  // Naming a quest is separate from its being a doctor quest: all four are answered, even 0x105,
  // which has no stages.
  EXPECT_EQ(quests_of_script(d.data, d.data.script_index.at(0x202)),
            (std::vector<FormId>{0x101, 0x102, 0x103, 0x105}));
  // The list's size is the first position past its end.
  EXPECT_TRUE(quests_of_script(d.data, d.data.scripts.size()).empty());

  // A result-script position past the list calls nothing.
  snap::QuestData broken;
  broken.stages[0] = {snap::QuestStageEntry{0, {}, std::nullopt, 999, std::nullopt}};
  // Replaces the quest, where `emplace` would have kept the old one. 0x100 now has a result but no
  // healing call, so 0x200 drops out and 0x203 stays through 0x104.
  d.data.quests.insert_or_assign(0x100, broken);
  EXPECT_EQ(build_coop_doctor_scripts(d.data), (std::set<FormId>{0x203}));
}

TEST(CoopScripts, TheGameKeepsTheSetItFoundFirst) {
  testing::DataParts p;
  Data d;
  // Starts from the fixture's data, so that new positions follow on from the scripts it already
  // holds.
  d.data = std::move(p.data);
  d.quest(0x7100, {OP_RESET_HEALTH});
  d.script(0x7200, {OP_SET_STAGE}, {0x7100});
  p.data = std::move(d.data);
  testing::DataGame g(p);
  EXPECT_FALSE(g.game.coop_doctor_scripts);
  EXPECT_EQ(coop_doctor_scripts(g.game), (std::set<FormId>{0x7200}));
  // No script has this id, so a rebuilt set would lack it; finding it below shows the set was
  // reused.
  g.game.coop_doctor_scripts->insert(0x7300);  // kept, not found again
  EXPECT_EQ(coop_doctor_scripts(g.game), (std::set<FormId>{0x7200, 0x7300}));
}

TEST(CoopScripts, AGuestsDoctorScriptRunsThirtySecondsFromItsFirstLine) {
  constexpr FormId DOCTOR = 0x7200, DOCTOR_BASE = 0x7400, SPEAKER = 0x7401, PLAIN = 0x7402;
  testing::DataParts p;
  Data d;
  d.data = std::move(p.data);
  d.quest(0x7100, {OP_RESET_HEALTH});
  d.script(DOCTOR, {OP_SET_STAGE}, {0x7100});
  const std::size_t line = d.data.scripts.size();  // the line's result script does nothing
  d.data.scripts.push_back(compiled_script("line"));
  // Ties the doctor script to the base that SPEAKER is placed from; PLAIN's base gets no such
  // entry.
  d.data.u32_by_u32_34[DOCTOR_BASE] = DOCTOR;
  p.data = std::move(d.data);
  p.place(SPEAKER, DOCTOR_BASE, "ACHR", testing::sample::INTERIOR);
  p.place(PLAIN, testing::sample::ROCK, "REFR", testing::sample::INTERIOR);
  testing::DataGame g(p);
  Game& game = g.game;
  // Tracing must be on for `traced_tops` to show that the result script ran.
  game.script_trace = true;

  coop_doctor_line_set(game, SPEAKER, line, 0x10, 0x11);  // the host's own game
  EXPECT_FALSE(game.traced_tops.empty());                 // the result script ran
  EXPECT_TRUE(game.coop_doctor_runs.empty());

  game.coop_guest = true;
  coop_doctor_line_set(game, PLAIN, line, 0x10, 0x11);  // no doctor script
  EXPECT_TRUE(game.coop_doctor_runs.empty());
  coop_doctor_line_set(game, SPEAKER, line, 0x10, 0x11);
  EXPECT_EQ(game.coop_doctor_runs, (std::map<FormId, double>{{SPEAKER, 30}}));
  // Stands for a run partly used up. A restart would put it back to 30.
  game.coop_doctor_runs[SPEAKER] = 12;
  coop_doctor_line_set(game, SPEAKER, line, 0x10, 0x11);  // still running: its time stays
  EXPECT_EQ(game.coop_doctor_runs.at(SPEAKER), 12);
  // Every raise of the depth was matched by a lowering, also on the calls that started no run.
  EXPECT_EQ(game.coop_guest_run_depth, 0u);
}

}  // namespace
}  // namespace ziz::game
