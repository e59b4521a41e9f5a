/*
 * Builds scripts by hand and checks the analysis at three levels: the facts gathered from one
 * statement list, the player patterns a summary recognises, and the final set for a small world of
 * linked scripts. Small helpers make statements whose forms are given as slot numbers, meaningful
 * only against the reference list given to the script. Slots count from 1, so a script's list has
 * to be read beside its statements. The later tests also check that the set is kept in the game.
 */
#include "ziz/game/data/coop_player_scripts.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::Arg;
using script::Stmt;
using script::Token;
using testing::call_stmt;

constexpr FormId DAYS = sample::DAYS_PASSED;
constexpr FormId QUEST_A = 0x4410, QUEST_B = 0x4411, INFO = 0x4412;
constexpr FormId TRIGGER = 0x4420, TRIGGER_REF = 0x4421, AMB1 = 0x4422, AMB2 = 0x4423, AWAKE = 0x4424,
                 QUEST_TRIGGER_REF = 0x4425, DROP_TRIGGER_REF = 0x4426, WRITER_REF = 0x4427, NOSY_REF = 0x4428,
                 QUEST_TRIGGER = 0x4429, DROP_TRIGGER = 0x442A, WRITER_BASE = 0x442B, NOSY_BASE = 0x442C;
constexpr FormId AMBUSH = 0x4430, FOLLOW = 0x4431, WRITER = 0x4432, NOSY = 0x4433, QUESTY = 0x4434,
                 DROPPED = 0x4435, RESULT = 0x4436;
// 0x103A is one of the quest progress opcodes, while 0x1200 is in none of the lists, so a call to
// it is recorded but matches no pattern.
constexpr std::uint16_t OP_GET_STAGE = 0x103A, OP_SOMETHING = 0x1200;

// Statements over a reference list whose entry 1 is GameDaysPassed.
Stmt set_other(std::uint16_t owner_slot) {
  // Assigns to a variable of the form in owner_slot, which yields one written owner. The value is
  // a plain number, so no call or timer mark comes from it.
  return Stmt::Set{script::VarRef{owner_slot, script::VarSlot::Local{1, script::VarLetter::Float}},
                   {Token::Num{1, "1"}}};
}
// Slot 1 by default, so the script's list must begin with GameDaysPassed.
Token days(std::uint16_t slot = 1) { return Token::Var{script::VarRef{std::nullopt, script::VarSlot::Global{slot}}}; }
Token local() { return Token::Var{script::VarRef{std::nullopt, script::VarSlot::Local{2, script::VarLetter::Float}}}; }
Stmt store_days() {
  return Stmt::Set{script::VarRef{std::nullopt, script::VarSlot::Local{2, script::VarLetter::Float}}, {days()}};
}
Stmt test_days(std::vector<Stmt> body = {}) {
  // The tokens are in postfix order and say days + 1 >= local. Read, add and ge share one
  // condition, which is what sets the timer test.
  script::Arm arm{{days(), Token::Num{1, "1"}, Token::Op{script::Op::Add}, local(), Token::Op{script::Op::Ge}},
                  std::move(body)};
  return Stmt::If{{std::move(arm)}, std::nullopt};
}
script::ScriptBlock block(std::uint16_t type, std::vector<Stmt> body,
                          std::optional<std::vector<Arg>> params = std::nullopt) {
  return script::ScriptBlock{type, std::move(params), std::move(body)};
}
// A call inside an expression, to show that calls are found among tokens and not only as
// statements of their own.
Token call_token(std::uint16_t opcode, std::uint16_t on) {
  script::Call c;
  c.on = on;
  c.opcode = opcode;
  return Token::Call{c};
}

TEST(CoopSummaries, TheWalkGathersCallsWritesAndTimerMarks) {
  // Entries: 1 GameDaysPassed, 2 a quest, 3 a reference.
  const snap::CompiledScript unit = testing::compiled_script("Walk", {}, {DAYS, QUEST_A, sample::ROCK_REF});
  // Receiver and argument are both slot 3, so the expected fact has the same form in both places.
  script::Stmt::While loop;
  loop.body = {call_stmt(OP_START_COMBAT, 3, {3})};
  const std::vector<Stmt> list = {
      set_other(2),
      Stmt::Set{script::VarRef{2, script::VarSlot::Local{1, script::VarLetter::Float}},
                {call_token(OP_GET_DEAD, 3)}},
      store_days(),
      test_days({call_stmt(OP_ENABLE, 3)}),
      Stmt::Unmatched{script::Marker::ElseIf, std::nullopt, std::vector<Token>{call_token(OP_SOMETHING, 9)}},
      loop,
  };
  // In walk order: the call in the second assignment, the body of the If, the stray condition,
  // then the loop body. The first assignment and the timer store hold no calls.
  const std::vector<CallFact> calls = {{true, sample::ROCK_REF, OP_GET_DEAD, false, 0},
                                       {true, sample::ROCK_REF, OP_ENABLE, false, 0},
                                       {false, 0, OP_SOMETHING, false, 0},  // entry 9 names no form
                                       {true, sample::ROCK_REF, OP_START_COMBAT, true, sample::ROCK_REF}};

  BlockFacts facts;
  collect_block_facts(list, unit, DAYS, facts);
  EXPECT_EQ(facts, (BlockFacts{calls, {QUEST_A, QUEST_A}, true, true}));

  // Without a GameDaysPassed form no token reads it.
  BlockFacts plain;
  collect_block_facts(list, unit, std::nullopt, plain);
  EXPECT_EQ(plain, (BlockFacts{calls, {QUEST_A, QUEST_A}, false, false}));
}

TEST(CoopSummaries, PlayerTriggerPatterns) {
  // Entries: 1 GameDaysPassed, 2 the player, 3 and 4 actors placed disabled,
  // 5 a placed rock, 6 an actor placed enabled, 7 the raider.
  const std::vector<std::uint32_t> refs = {DAYS, PLAYER_REF, AMB1, AMB2, sample::ROCK_REF, AWAKE, sample::RAIDER_REF};
  const std::vector<Arg> player = {Arg::Ref{2}};
  struct Case {
    const char* what;
    std::vector<script::ScriptBlock> blocks;
    std::vector<Stmt> top;
    bool trigger;
  };
  // Near misses sit beside the matches: the timer case with two watched actors holds and the one
  // with a single actor fails, since the pattern needs at least 2 distinct ones.
  const Case cases[] = {
      {"timer enabling an actor", {block(0, {store_days(), test_days({call_stmt(OP_ENABLE, 3)})})}, {}, true},
      {"timer watching two actors",
       {block(0, {store_days(), test_days(), call_stmt(OP_GET_DEAD, 3), call_stmt(OP_GET_DEAD, 7)})}, {}, true},
      {"timer watching one actor", {block(0, {store_days(), test_days(), call_stmt(OP_GET_DEAD, 3)})}, {}, false},
      {"timer whose marks lie in two blocks",
       {block(0, {store_days(), call_stmt(OP_ENABLE, 3)}), block(0, {test_days(), call_stmt(OP_ENABLE, 3)})}, {}, false},
      {"timer enabling a rock, which is no actor",
       {block(0, {store_days(), test_days({call_stmt(OP_ENABLE, 5)})})}, {}, false},
      {"timer in the top-level statements", {}, {store_days(), test_days({call_stmt(OP_ENABLE, 3)})}, false},
      {"distance to the player, then an ambush enabled",
       {block(0, {call_stmt(OP_GET_DISTANCE, 3, {2}), call_stmt(OP_ENABLE, 4)})}, {}, true},
      {"distance from the player, then combat",
       {block(0, {call_stmt(OP_GET_DISTANCE, 2, {3}), call_stmt(OP_START_COMBAT, 3, {2})})}, {}, true},
      {"distance between two others", {block(0, {call_stmt(OP_GET_DISTANCE, 3, {4}), call_stmt(OP_ENABLE, 4)})},
       {}, false},
      {"distance in another block type", {block(8, {call_stmt(OP_GET_DISTANCE, 3, {2}), call_stmt(OP_ENABLE, 4)})},
       {}, false},
      {"trigger enabling two disabled actors",
       {block(BLOCK_ON_TRIGGER_ENTER, {call_stmt(OP_ENABLE, 3), call_stmt(OP_ENABLE, 4)}, player)}, {}, true},
      {"trigger enabling one disabled actor and one awake",
       {block(BLOCK_ON_TRIGGER_ENTER, {call_stmt(OP_ENABLE, 3), call_stmt(OP_ENABLE, 6)}, player)}, {}, false},
      {"trigger enabling only one actor", {block(BLOCK_ON_TRIGGER_ENTER, {call_stmt(OP_ENABLE, 3)}, player)}, {},
       false},
      {"trigger for someone other than the player",
       {block(BLOCK_ON_TRIGGER_ENTER, {call_stmt(OP_ENABLE, 3), call_stmt(OP_ENABLE, 4)}, std::vector<Arg>{Arg::Ref{7}})},
       {}, false},
  };

  testing::DataParts p;
  p.data.forms_by_editor_id.insert_or_assign("gamedayspassed", DAYS);
  // The flag sets AMB1 and AMB2 apart from AWAKE, whose presence beside AMB1 makes the trigger
  // pattern fail.
  p.place(AMB1, sample::RAIDER, "ACHR", sample::CELL).flags = snap::REF_FLAG_INITIALLY_DISABLED;
  p.place(AMB2, sample::RAIDER, "ACHR", sample::CELL).flags = snap::REF_FLAG_INITIALLY_DISABLED;
  p.place(AWAKE, sample::RAIDER, "ACHR", sample::CELL);
  // Script ids run from 0x4500 by case index, 14 cases ending at 0x450D, so 0x4600 below names no
  // script.
  for (std::size_t k = 0; k < std::size(cases); ++k)
    p.add_script(0x4500 + static_cast<FormId>(k), testing::compiled_script("S", {}, refs, cases[k].blocks, cases[k].top));
  testing::DataGame g(p);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    const auto summary = summarize_script(g.game, DAYS, 0x4500 + static_cast<FormId>(k));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->second.player_trigger, cases[k].trigger);
  }
  EXPECT_EQ(summarize_script(g.game, DAYS, 0x4600), std::nullopt);
}

// An ambush trigger and the scripts around it:
// - AMBUSH, on a trigger, enables two disabled guards that run FOLLOW;
// - WRITER writes a variable of the trigger; NOSY does too but reads a stage;
// - QUESTY ambushes too but names a quest it does not run for;
// - DROPPED ambushes for its quest B, which a dialogue result script may name.
testing::DataParts ambush_parts(bool dialogue_names_quest) {
  testing::DataParts p;
  const std::vector<Arg> player = {Arg::Ref{1}};
  // Slots 1 to 3 are the player and the two guards; an extra quest lands in slot 4, where no
  // statement uses it. Being on the list is enough to make it a referenced quest.
  auto ambush = [&](std::vector<std::uint32_t> extra) {
    std::vector<std::uint32_t> refs = {PLAYER_REF, AMB1, AMB2};
    refs.insert(refs.end(), extra.begin(), extra.end());
    return testing::compiled_script(
        "Ambush", {}, refs,
        {block(BLOCK_ON_TRIGGER_ENTER, {call_stmt(OP_ENABLE, 2), call_stmt(OP_ENABLE, 3)}, player)});
  };
  p.add_script(AMBUSH, ambush({}));
  p.add_script(QUESTY, ambush({QUEST_A}));
  p.add_script(DROPPED, ambush({QUEST_B}));
  // FOLLOW matches no pattern itself and can enter only through the guards it runs on.
  p.add_script(FOLLOW, testing::compiled_script("Follow", {}, {}, {block(0, {call_stmt(OP_SOMETHING)})}));
  p.add_script(WRITER, testing::compiled_script("Writer", {}, {TRIGGER_REF}, {block(0, {set_other(1)})}));
  p.add_script(NOSY, testing::compiled_script("Nosy", {}, {TRIGGER_REF},
                                              {block(0, {set_other(1), call_stmt(OP_GET_STAGE)})}));
  // RESULT has no statements; its reference list alone makes quest B foreign once dialogue points
  // to it.
  p.add_script(RESULT, testing::compiled_script("Result", {}, {QUEST_B}));

  // Scripts hang on base records here, so both guards run FOLLOW through their shared base.
  const std::pair<FormId, FormId> bases[] = {{TRIGGER, AMBUSH},        {QUEST_TRIGGER, QUESTY}, {DROP_TRIGGER, DROPPED},
                                             {sample::RAIDER, FOLLOW}, {WRITER_BASE, WRITER},   {NOSY_BASE, NOSY}};
  for (const auto& [base, script] : bases) {
    if (base != sample::RAIDER) p.set_type(base, "ACTI");
    p.data.base_scripts[base] = script;
  }
  p.place(TRIGGER_REF, TRIGGER, "REFR", sample::CELL);
  p.place(QUEST_TRIGGER_REF, QUEST_TRIGGER, "REFR", sample::CELL);
  p.place(DROP_TRIGGER_REF, DROP_TRIGGER, "REFR", sample::CELL);
  p.place(AMB1, sample::RAIDER, "ACHR", sample::CELL).flags = snap::REF_FLAG_INITIALLY_DISABLED;
  p.place(AMB2, sample::RAIDER, "ACHR", sample::CELL).flags = snap::REF_FLAG_INITIALLY_DISABLED;
  p.place(WRITER_REF, WRITER_BASE, "REFR", sample::CELL);
  p.place(NOSY_REF, NOSY_BASE, "REFR", sample::CELL);
  // Spread over both cell lists, so the expected set is reached only if both are read: AMBUSH
  // comes from the first, WRITER from the second.
  p.data.cell_placed_refs = {{sample::CELL, {TRIGGER_REF, QUEST_TRIGGER_REF, AMB1, AMB2}}};
  p.data.cell_listed_refs = {{sample::CELL, {DROP_TRIGGER_REF, WRITER_REF, NOSY_REF}}};

  for (FormId q : {QUEST_A, QUEST_B}) {
    snap::QuestData quest;
    quest.form_id = q;
    // Makes quest B an owner of DROPPED, so the quest it names is its own and it qualifies as a
    // seed. Quest A runs no script, which leaves QUESTY naming a quest that is not its own.
    if (q == QUEST_B) quest.script = DROPPED;
    p.data.quests[q] = quest;
    p.set_type(q, "QUST");
  }
  if (dialogue_names_quest) {
    snap::DialogueInfo info;
    // The entry holds the script's position in the table, so RESULT must have been added before
    // this lookup.
    info.value_a = p.data.script_index.at(RESULT);
    p.data.dialogue_entries[INFO] = info;
  }
  return p;
}

TEST(CoopPlayerScripts, SeedsAndTheirFollowers) {
  struct Case {
    bool dialogue_names_quest;
    std::set<FormId> scripts;
  };
  // With the dialogue, quest B is foreign and DROPPED falls out; without it, DROPPED stays. NOSY
  // is out both times for its stage call and QUESTY for quest A.
  const Case cases[] = {
      {true, {AMBUSH, FOLLOW, WRITER}},
      {false, {AMBUSH, FOLLOW, WRITER, DROPPED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogue_names_quest);
    testing::DataGame g(ambush_parts(c.dialogue_names_quest));
    EXPECT_EQ(data_access_table_builder(g.game), std::vector<FormId>(c.scripts.begin(), c.scripts.end()));
    EXPECT_FALSE(g.game.coop_player_scripts);  // the builder alone fills no cell
    EXPECT_EQ(coop_player_scripts(g.game), c.scripts);
    EXPECT_EQ(g.game.coop_player_scripts, c.scripts);  // built once and kept
  }
}

TEST(CoopPlayerScripts, NoScriptedReferencesGiveNoScripts) {
  testing::DataParts p = ambush_parts(false);
  p.data.cell_placed_refs.clear();
  p.data.cell_listed_refs.clear();
  testing::DataGame g(p);
  // Quest B still owns DROPPED, which is accepted as a seed, but no reference runs it and so the
  // result is empty.
  EXPECT_EQ(build_coop_player_scripts(g.game), std::set<FormId>{});
}

}  // namespace
}  // namespace ziz::game
