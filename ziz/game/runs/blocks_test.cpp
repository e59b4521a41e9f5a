/*
 * Exercises the block runs, handler dispatch, top-level runs and console text on a small cooked
 * game. The fixture compiles short scripts, then rewrites their block types, parameters and
 * reference lists in the game data, because the events under test need other types than the
 * GameMode the sources are written with. Scripts report through the globals RunsA and RunsB,
 * mostly by adding a different amount per block or handler, so one sum tells which of them ran.
 * Each test gets a fresh game and drives it through the public functions or the fixture's shorter
 * run helper.
 */
#include "ziz/game/runs/blocks.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/args.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;

// The ADD ids name the amount their function adds to RunsB.
constexpr FormId HITS = 0x4301, PARAMS = 0x4302, MENUS = 0x4303, WAITS = 0x4304, RAIDER_SCRIPT = 0x4305,
                 TOP = 0x4306, FORM_LIST = 0x4310, GUEST = 0x4320, ADD_1 = 0x4331, ADD_10 = 0x4332,
                 ADD_100 = 0x4333, ADD_1000 = 0x4334, ADD_10000 = 0x4335, QUEST_NOTES = 0x4340,
                 LOOSE_NOTES = 0x4341, NOTE = 0x4350;
constexpr std::uint16_t ADD_NOTE = 0x117C;

// A function script used as an event handler. The amounts are powers of ten, so RunsB reads as a
// list of the handlers that ran: 101 means ADD_1 and ADD_100.
testing::ScriptSource adder(FormId id, const char* name, int amount) {
  return {id, name, std::string("scn ") + name + "\nBegin Function {}\n  set RunsB to RunsB + " +
                        std::to_string(amount) + "\nEnd\n"};
}

// Scripts compiled as GameMode blocks, then given the block types and
// `begin` parameters of the events under test.
std::unique_ptr<testing::CookedGame> cooked_blocks() {
  using script::Arg;
  return testing::cooked_game_with_scripts(
      {
          // Two hit blocks, the first stopping when RunsB is set.
          {HITS, "Hits",
           "scn Hits\nBegin GameMode\n  set RunsA to RunsA * 10 + 1\n  if RunsB\n    return\n  endif\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA * 10 + 2\nEnd\n"},
          // Block k adds 2^k: each tells whether its parameter matched.
          {PARAMS, "Params",
           "scn Params\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\nBegin GameMode\n  set RunsA to RunsA + 2\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA + 4\nEnd\nBegin GameMode\n  set RunsA to RunsA + 8\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA + 16\nEnd\nBegin GameMode\n  set RunsA to RunsA + 32\nEnd\n"},
          {MENUS, "Menus",
           "scn Menus\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\nBegin GameMode\n  set RunsA to RunsA + 2\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA + 4\nEnd\n"},
          {WAITS, "Waits", "scn Waits\nBegin GameMode\n  set RunsB to RunsB + 1\n  set RunsA to RunsA + 1\nEnd\n"},
          {RAIDER_SCRIPT, "RaiderScript",
           "scn RaiderScript\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\nBegin GameMode\n  set RunsA to RunsA + "
           "2\nEnd\nBegin GameMode\n  set RunsA to RunsA + 4\nEnd\n"},
          {TOP, "Top", "scn Top\nBegin GameMode\n  set RunsA to 5\nEnd\n"},
          adder(ADD_1, "Add1", 1),
          adder(ADD_10, "Add10", 10),
          adder(ADD_100, "Add100", 100),
          adder(ADD_1000, "Add1000", 1000),
          adder(ADD_10000, "Add10000", 10000),
          {QUEST_NOTES, "QuestNotes", "scn QuestNotes\nBegin GameMode\nEnd\n"},
          {LOOSE_NOTES, "LooseNotes", "scn LooseNotes\nBegin GameMode\nEnd\n"},
      },
      [](snap::GameData& data) {
        // Finds a script by id through the index. It returns a reference, so the edits below
        // change the game data itself.
        auto script = [&](FormId id) -> snap::CompiledScript& { return data.scripts[data.script_index.at(id)]; };
        for (auto& b : script(HITS).body.blocks) b.event = BLOCK_ON_HIT;

        snap::CompiledScript& params = script(PARAMS);
        params.header.refs.push_back(script::RefSlot{script::RefSlot::Form{FORM_LIST}});
        // Slot numbers count from 1, so the size of the list after the push is the number of the
        // slot just added.
        const auto list_slot = static_cast<std::uint16_t>(params.header.refs.size());
        // One entry for each block of Params, in block order. Block 3 has none and answers each
        // hit event, which is why 8 is part of every expected sum.
        const std::optional<std::vector<Arg>> kinds[] = {
            std::vector<Arg>{Arg::Float{0}},
            std::vector<Arg>{Arg::Int{static_cast<std::int32_t>(sample::ROCK_REF)}},
            std::vector<Arg>{Arg::Ref{list_slot}},
            std::nullopt,
            std::vector<Arg>{Arg::Float{2.5}},
            std::vector<Arg>{Arg::Ref{99}},  // past the reference list: never resolves
        };
        for (std::size_t k = 0; k < params.body.blocks.size(); ++k) {
          params.body.blocks[k].event = BLOCK_ON_HIT;
          params.body.blocks[k].params = kinds[k];
        }
        // The id is given both a form list record type and its members, so a parameter that names
        // it can be matched by membership.
        data.record_types[FORM_LIST] = testing::sig("FLST");
        data.form_lists[FORM_LIST] = {sample::CHEST_REF, sample::ROCK_REF};

        // The parameters of Menus blocks 0, 1 and 2, which add 1, 2 and 4.
        const std::int32_t menu_params[] = {1, 1004, 4};
        for (std::size_t k = 0; k < 3; ++k) {
          script(MENUS).body.blocks[k].event = BLOCK_MENU_MODE;
          script(MENUS).body.blocks[k].params = std::vector<Arg>{Arg::Int{menu_params[k]}};
        }
        script(WAITS).body.blocks[0].event = BLOCK_ON_HIT;
        // The raider's blocks add 1, 2 and 4. The middle one answers activation, the outer two
        // answer hits.
        const std::uint16_t raider_types[] = {BLOCK_ON_HIT, BLOCK_ON_ACTIVATE, BLOCK_ON_HIT};
        for (std::size_t k = 0; k < 3; ++k) script(RAIDER_SCRIPT).body.blocks[k].event = raider_types[k];
        // The third raider block answers the player only.
        script(RAIDER_SCRIPT).body.blocks[2].params = std::vector<Arg>{Arg::Int{static_cast<std::int32_t>(PLAYER_REF)}};
        // A result script: top-level statements only.
        snap::CompiledScript& top = script(TOP);
        // The body is copied to the top level before the block list is cleared, since clearing
        // destroys the original.
        top.body.top = top.body.blocks[0].body;
        top.body.blocks.clear();

        script::FunctionEntry add_note;
        add_note.opcode = ADD_NOTE;
        add_note.name = "AddNote";
        // The function is entered in the script library by opcode. The tests that run it supply
        // what it does through a fake.
        data.script_library.functions.insert_or_assign(ADD_NOTE, add_note);
        // Hit blocks that give the player a note; the first names a quest
        // after a form that is none, the second names no quest.
        for (const FormId id : {QUEST_NOTES, LOOSE_NOTES}) {
          snap::CompiledScript& notes = script(id);
          // The list is replaced outright, so the note is in the first slot. For QuestNotes the
          // quest follows it, so the quest search has to pass over a form that is no quest.
          notes.header.refs = {script::RefSlot{script::RefSlot::Form{NOTE}}};
          if (id == QUEST_NOTES) notes.header.refs.push_back(script::RefSlot{script::RefSlot::Form{testing::game_sample::START_QUEST}});
          notes.body.blocks[0].event = BLOCK_ON_HIT;
          notes.body.blocks[0].body = {testing::call_stmt(ADD_NOTE, 0, {1})};
        }

        // Scripts hang on base forms, so a placed rock runs Hits and a placed raider runs
        // RaiderScript without an entry of their own.
        data.base_scripts[sample::ROCK] = HITS;
        data.base_scripts[sample::RAIDER] = RAIDER_SCRIPT;
        // The names appear in recorded events and pick the handlers in dispatch_block_event. A
        // type that is left out here has no event name.
        data.script_library.block_names[BLOCK_ON_HIT] = "OnHit";
        data.script_library.block_names[BLOCK_ON_ACTIVATE] = "OnActivate";
        data.script_library.block_names[BLOCK_ON_DEATH] = "OnDeath";
        data.script_library.block_names[BLOCK_ON_LOAD_EVENT] = "OnLoad";
        data.script_library.block_names[BLOCK_ON_ACTOR_EQUIP] = "OnActorEquip";
      });
}

// The cooked data is declared before the game made from it, so it is built first and destroyed
// last. The run helper calls run_script_blocks directly, which leaves out the co-op rules, the
// load lists, the event log and the owner scope of the longer path.
class Blocks : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = cooked_blocks();
  Game g = cooked->new_game();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  void set_global(FormId id, float v) { ASSERT_TRUE(sim::set_global(g.sim, id, v)); }
  bool run(FormId script, std::uint16_t type, const BlockArg& arg, FormId owner = sample::ROCK_REF) {
    return run_script_blocks(g, InstanceOwner::ref(owner), script, type, arg, RunContext{owner, {}, {}});
  }
};

TEST_F(Blocks, HitBlocksRunInOrderUntilOneStops) {
  g.script_trace = true;
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // Each block shifts RunsA by a decimal digit before adding its own, so 12 shows that both ran
  // and in which order: 0 to 1, then 1 * 10 + 2.
  EXPECT_EQ(global(RUNS_A), 12.0f);
  EXPECT_EQ(g.event_log.back().event, GameEvent(event::ScriptBlockRun{"Hits", "OnHit", sample::ROCK_REF}));
  EXPECT_EQ(g.traced_blocks, (std::set<std::pair<std::string, std::uint64_t>>{{"Hits", 0}, {"Hits", 1}}));
  EXPECT_TRUE(g.instances.contains(InstanceOwner::ref(sample::ROCK_REF)));
  // The run created the rock's instance and bound it to the script.
  EXPECT_EQ(g.instances.at(InstanceOwner::ref(sample::ROCK_REF)).script, HITS);

  set_global(RUNS_A, 0);
  // With RunsB set, the first block returns after writing its digit, so RunsA stops at 1.
  set_global(RUNS_B, 1);
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  EXPECT_EQ(global(RUNS_A), 1.0f);  // the second block did not run

  // No block of that type, no script, or a reference the world lacks.
  const std::size_t events = g.event_log.size();
  EXPECT_FALSE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_DEATH, BlockArg::none(), false, 0));
  EXPECT_FALSE(run_ref_block(g, sample::CHEST_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  EXPECT_FALSE(run_ref_block(g, 0xDEAD, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // A call that runs no block leaves the event log as it was.
  EXPECT_EQ(g.event_log.size(), events);
}

// The expected value adds 2^k for each block that matched. For the rock, block 1 matches by id,
// block 2 through the form list and block 3 has no parameter, which gives 2 + 4 + 8 = 14. Block 5
// names a slot that does not resolve, so 32 is in no sum.
TEST_F(Blocks, ParametersMatchTheEventsArgument) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    BlockArg arg;
    float ran;  // the sum of 2^k over the blocks k that ran
  };
  const Case cases[] = {
      {"no argument: only the block without a parameter", BlockArg::none(), 8},
      {"the number 0 matches a parameter 0", BlockArg::num(0), 1 + 8},
      {"the null reference matches a parameter 0", BlockArg::ref(0), 1 + 8},
      {"a reference: its id and the form list holding it", BlockArg::ref(sample::ROCK_REF), 2 + 4 + 8},
      {"a number that is the id counts as the id", BlockArg::num(sample::ROCK_REF), 2 + 4 + 8},
      {"another member of the list", BlockArg::ref(sample::CHEST_REF), 4 + 8},
      {"a fraction compares as a number", BlockArg::num(2.5), 8 + 16},
      {"a reference outside the list", BlockArg::ref(sample::DOOR_REF), 8},
      {"not a number matches no parameter", BlockArg::num(NaN), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, since the blocks add to the global.
    set_global(RUNS_A, 0);
    EXPECT_TRUE(run(PARAMS, BLOCK_ON_HIT, c.arg));
    EXPECT_EQ(global(RUNS_A), c.ran);
  }
}

// Menus 1035 and 1002 are Pip-Boy pages and match the parameter 1, while 1004 matches its own
// number and not 1. Menu 1013 answers to 4 when the flag is set. The menu 70000 is clamped to
// 65535, which no block names.
TEST_F(Blocks, MenuModeBlocksMatchTheShownMenu) {
  struct Case {
    double menu;
    bool menu_mode_4;
    float ran;  // block 0: MenuMode 1, block 1: MenuMode 1004, block 2: MenuMode 4
  };
  const Case cases[] = {
      {1035, false, 1}, {1002, false, 1}, {1004, false, 2}, {1, false, 1},
      {1013, true, 4},  {1013, false, 0}, {4, false, 4},    {70000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    set_global(RUNS_A, 0);
    g.menu_mode_4 = c.menu_mode_4;
    // The return value must agree with the sum: it is false exactly when no block matched.
    EXPECT_EQ(run(MENUS, BLOCK_MENU_MODE, BlockArg::num(c.menu)), c.ran != 0);
    EXPECT_EQ(global(RUNS_A), c.ran);
  }
}

TEST_F(Blocks, DisabledScriptsAndBlocks) {
  // A disabled script is refused whatever the block type, before its blocks are looked at.
  g.disabled_scripts.insert(HITS);
  EXPECT_FALSE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  g.disabled_scripts.clear();

  // The base form's entry holds for its references; forced blocks run.
  g.disabled_blocks[sample::ROCK] = {BLOCK_ON_HIT};
  EXPECT_FALSE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // The flag overrides the entry, which is still in place.
  g.force_blocks = true;
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  g.force_blocks = false;
  // Now the entry is under the reference's own id, with the hit type as one of two listed.
  g.disabled_blocks = {{sample::ROCK_REF, {BLOCK_ON_DEATH, BLOCK_ON_HIT}}};
  EXPECT_FALSE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // An entry that lists another type does not stop the hit blocks.
  g.disabled_blocks = {{sample::ROCK_REF, {BLOCK_ON_DEATH}}};
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));

  // An item owner is tested by its item form.
  g.disabled_blocks = {{sample::STIMPAK, {BLOCK_ON_HIT}}};
  EXPECT_FALSE(run_script_blocks(g, InstanceOwner::held_item(PLAYER_REF, sample::STIMPAK), HITS, BLOCK_ON_HIT,
                                 BlockArg::none(), RunContext{}));
  // The holder and script are the same as above, but the hat has no entry, so the block runs.
  EXPECT_TRUE(run_script_blocks(g, InstanceOwner::held_item(PLAYER_REF, sample::HAT), HITS, BLOCK_ON_HIT,
                                BlockArg::none(), RunContext{}));
}

TEST_F(Blocks, ASuspendedBlockWaitsItsCountAndResumesWhereItStood) {
  // A wait the extender asked for takes hold after the block's first statement.
  const InstanceOwner owner = InstanceOwner::ref(sample::ROCK_REF);
  g.running_block = 7;  // an outer block's marker
  // The wait is picked up during the run: the first statement sets RunsB to 1, and the second,
  // which would raise RunsA, is held back.
  g.pending_wait = 3;
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  // The marker the run found is back afterwards, even though the block suspended and did not
  // finish.
  EXPECT_EQ(g.running_block, 7u);
  g.running_block.reset();
  EXPECT_EQ(global(RUNS_B), 1.0f);
  EXPECT_EQ(global(RUNS_A), 0.0f);
  ASSERT_TRUE(g.suspended_blocks.contains(owner));
  // The record names the script, block 0, the count of 3 and the place to go on from.
  EXPECT_EQ(g.suspended_blocks.at(owner), (SuspendedBlock{WAITS, 0, 3, ResumePath{{0, 0}}}));

  // Skipped twice, resumed after the first statement on the third event,
  // then run from its start.
  EXPECT_FALSE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  EXPECT_FALSE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  // Two refused events took the count from 3 to 1. At 1 the next event resumes rather than
  // counting on.
  EXPECT_EQ(g.suspended_blocks.at(owner).remaining, 1u);
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  EXPECT_EQ(global(RUNS_A), 1.0f);
  // RunsB is still 1, so the resumed run did not repeat the first statement.
  EXPECT_EQ(global(RUNS_B), 1.0f);
  EXPECT_FALSE(g.suspended_blocks.contains(owner));
  // With the suspension gone, the block runs from its start and raises both globals to 2.
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  EXPECT_EQ(global(RUNS_B), 2.0f);

  // A wait of 0 skips nothing: the next event resumes.
  g.pending_wait = 0;
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  // The wait of 0 was stored as 1. RunsB is 3 at this point, and RunsA reaches 3 on the next
  // event.
  EXPECT_EQ(g.suspended_blocks.at(owner).remaining, 1u);
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  EXPECT_EQ(global(RUNS_A), 3.0f);
  EXPECT_EQ(global(RUNS_B), 3.0f);

  // A suspension of another script's block leaves this block alone.
  g.suspended_blocks[owner] = SuspendedBlock{HITS, 0, 5, {}};
  EXPECT_TRUE(run(WAITS, BLOCK_ON_HIT, BlockArg::none()));
  EXPECT_EQ(global(RUNS_B), 4.0f);
  EXPECT_EQ(g.suspended_blocks.at(owner).remaining, 5u);
}

TEST_F(Blocks, CoopGuestsRunOnlyLivingTeammatesBlocks) {
  // Clears any extra state of the raider, so it starts out as no teammate.
  g.extra.erase(sample::RAIDER_REF);
  g.coop_guest = true;
  EXPECT_FALSE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  EXPECT_TRUE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_ACTIVATE, BlockArg::none(), false, 0));
  // The activation block alone ran and added 2; the hit before it was refused.
  EXPECT_EQ(global(RUNS_A), 2.0f);
  g.extra[sample::RAIDER_REF].teammate = true;
  EXPECT_TRUE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // The hit adds 1 from block 0. Block 2 wants the player as argument and gets none, so it stays
  // out.
  EXPECT_EQ(global(RUNS_A), 3.0f);
  // Still a teammate, but a dead one, and its hit blocks are refused again.
  g.extra[sample::RAIDER_REF].dead = true;
  EXPECT_FALSE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  // A reference that is no actor passes.
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
}

TEST_F(Blocks, ACoopGuestStandsInForThePlayerOfTheScriptsThatLetIt) {
  g.coop_players[GUEST] = 2;
  set_global(RUNS_A, 0);
  // An empty set, so no script lets a guest stand in and the guest's id is compared as it is.
  g.coop_player_scripts = FormSet{};
  EXPECT_TRUE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_HIT, BlockArg::ref(GUEST), false, 0));
  EXPECT_EQ(global(RUNS_A), 1.0f);  // the player's block did not answer the guest
  set_global(RUNS_A, 0);
  g.coop_player_scripts = FormSet{RAIDER_SCRIPT};
  EXPECT_TRUE(run_ref_block(g, sample::RAIDER_REF, BLOCK_ON_HIT, BlockArg::ref(GUEST), false, 0));
  // The guest in the argument became the player, so block 2 answered as well: 1 + 4 = 5.
  EXPECT_EQ(global(RUNS_A), 5.0f);
}

TEST_F(Blocks, ALoadBlockTakesTheReferenceOffBothOnLoadLists) {
  // The chest is listed twice, and both entries must go while the door stays.
  g.pending_onload = {sample::CHEST_REF, sample::DOOR_REF, sample::CHEST_REF};
  g.restored_onload = {sample::CHEST_REF, sample::ROCK_REF};
  // The result is false because the chest has no script, yet the lists are changed, since that
  // happens before the script is looked at.
  EXPECT_FALSE(run_ref_block(g, sample::CHEST_REF, 21, BlockArg::none(), false, 0));  // it runs no script
  EXPECT_EQ(g.pending_onload, (std::vector<std::uint32_t>{sample::DOOR_REF}));
  EXPECT_EQ(g.restored_onload, (std::vector<std::uint32_t>{sample::ROCK_REF}));
}

TEST_F(Blocks, AResultScriptRunsAndRestoresTheQuestContext) {
  constexpr FormId QUEST = 0x4399, OUTER = 0x4398;
  g.running_quest = OUTER;
  g.script_trace = true;
  // The third member of the context is the quest that is current during the run. The outer quest
  // set above has to be back afterwards.
  run_script_top(g, g.data.script_index.at(TOP), RunContext{PLAYER_REF, {}, QUEST});
  EXPECT_EQ(g.running_quest, OUTER);
  EXPECT_EQ(global(RUNS_A), 5.0f);
  EXPECT_EQ(g.traced_tops, std::set<std::string>{"Top"});
  // A top-level run is traced by script name in its own set and leaves the block trace empty.
  EXPECT_TRUE(g.traced_blocks.empty());
}

// Checks both ways back: to the outer owner when one was set, and to none when there was none.
TEST_F(Blocks, TheBlockOwnerIsKnownOnlyWhileItsBlocksRun) {
  const InstanceOwner outer = InstanceOwner::quest(0x4399);
  g.current_block_owner = outer;
  EXPECT_TRUE(run_block_scripts(g, InstanceOwner::ref(sample::ROCK_REF), HITS, BLOCK_ON_HIT, BlockArg::none(),
                                RunContext{sample::ROCK_REF, {}, {}}));
  EXPECT_EQ(g.current_block_owner, std::optional<InstanceOwner>(outer));
  g.current_block_owner.reset();
  EXPECT_TRUE(run_ref_block(g, sample::ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  EXPECT_FALSE(g.current_block_owner);
}

TEST_F(Blocks, NotesAddedDuringABlockRunAreAttributedToItsQuest) {
  // AddNote acted out as the game does it.
  auto runs = std::make_unique<testing::FakeRuns>();
  runs->vanilla[ADD_NOTE] = 0;
  // Answers AddNote alone. An empty result tells the machinery that the fake did not act on the
  // call.
  runs->acted = [](Game& game, const ScriptCall& call,
                   std::span<const snap::ArgValue> params) -> std::optional<Result<double>> {
    if (call.opcode != ADD_NOTE) return std::nullopt;
    (void)add_note(game, std::get<std::uint32_t>(std::get<snap::Value>(params[0])));
    return 0.0;
  };
  g.runs = std::move(runs);

  struct Case {
    const char* what;
    bool enabled;
    InstanceOwner owner;
    FormId script;
    // The side quest has no record in any case, so a run it owns is attributed without a stage
    // even when this is filled.
    std::optional<QuestProgress> progress;  // of the start quest
    bool dialogue_scope;
    std::vector<NoteAttribution> attributed;
    std::vector<FormId> dialogue_notes;
  };
  QuestProgress staged;
  // Two stages done and no current stage: the attribution is expected to carry the higher one, 20.
  staged.stages_done = {10, 20};
  QuestProgress unstaged;
  // Running without a stage does not count as staged, so the note gets the quest but no stage.
  unstaged.running = true;
  const InstanceOwner rock = InstanceOwner::ref(sample::ROCK_REF);
  const Case cases[] = {
      {"the quest the script names, at its highest stage", true, rock, QUEST_NOTES, staged, false,
       {{NOTE, testing::game_sample::START_QUEST, 20, 1}}},
      {"a held item's script the same way", true, InstanceOwner::held_item(PLAYER_REF, sample::PISTOL), QUEST_NOTES,
       staged, false, {{NOTE, testing::game_sample::START_QUEST, 20, 1}}},
      {"a quest that holds no stage", true, rock, QUEST_NOTES, unstaged, false,
       {{NOTE, testing::game_sample::START_QUEST, std::nullopt, 1}}},
      {"a quest without a record", true, rock, QUEST_NOTES, std::nullopt, false,
       {{NOTE, testing::game_sample::START_QUEST, std::nullopt, 1}}},
      {"a quest owner is its own quest", true, InstanceOwner::quest(testing::game_sample::SIDE_QUEST), LOOSE_NOTES, staged, false,
       {{NOTE, testing::game_sample::SIDE_QUEST, std::nullopt, 1}}},
      {"a script naming no quest attributes nothing", true, rock, LOOSE_NOTES, staged, false, {}},
      {"an effect's run opens no scope", true, InstanceOwner::effect(3), QUEST_NOTES, staged, false, {}},
      {"the recorder off", false, rock, QUEST_NOTES, staged, false, {}},
      {"an open conversation takes the note", true, rock, QUEST_NOTES, staged, true, {}, {NOTE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The player's notes, the attributions and the sequence are cleared for each case, so each one
    // can add the note afresh and expects sequence number 1.
    g.player.notes.clear();
    g.note_attributions.clear();
    g.note_attribution_sequence = 0;
    g.recorder_attribution = c.enabled;
    g.recorder_dialogue_scope.reset();
    // An open conversation scope keeps the block run from opening a quest scope, and the note
    // lands in the conversation's list.
    if (c.dialogue_scope) g.recorder_dialogue_scope.emplace();
    g.quests.erase(testing::game_sample::START_QUEST);
    g.quests.erase(testing::game_sample::SIDE_QUEST);
    if (c.progress) g.quests[testing::game_sample::START_QUEST] = *c.progress;
    EXPECT_TRUE(run_block_scripts(g, c.owner, c.script, BLOCK_ON_HIT, BlockArg::none(),
                                  RunContext{sample::ROCK_REF, {}, {}}));
    // The player gets the note in every case; the cases differ in whom it is attributed to.
    EXPECT_TRUE(g.player.notes.contains(NOTE));
    EXPECT_EQ(g.note_attributions, c.attributed);
    // Whatever scope the run opened must be gone when it returns.
    EXPECT_FALSE(g.recorder_quest_scope);
    const std::vector<FormId> in_dialogue =
        g.recorder_dialogue_scope ? g.recorder_dialogue_scope->notes : std::vector<FormId>{};
    EXPECT_EQ(in_dialogue, c.dialogue_notes);
  }
}

TEST_F(Blocks, ABlockRunInsideAnOpenQuestScopeLeavesItToItsOpener) {
  auto runs = std::make_unique<testing::FakeRuns>();
  runs->vanilla[ADD_NOTE] = 0;
  runs->acted = [](Game& game, const ScriptCall&, std::span<const snap::ArgValue>) -> std::optional<Result<double>> {
    (void)add_note(game, NOTE);
    return 0.0;
  };
  g.runs = std::move(runs);
  g.recorder_attribution = true;
  // A scope opened by someone else, for another quest than the one the script names.
  g.recorder_quest_scope = RecorderQuestScope{testing::game_sample::SIDE_QUEST, 1, 5, {}};
  EXPECT_TRUE(run_block_scripts(g, InstanceOwner::ref(sample::ROCK_REF), QUEST_NOTES, BLOCK_ON_HIT,
                                BlockArg::none(), RunContext{sample::ROCK_REF, {}, {}}));
  // The note joined the open scope, whose quest and stage are unchanged. Nothing is attributed
  // yet, because a run closes no scope but its own.
  EXPECT_EQ(g.recorder_quest_scope, std::optional(RecorderQuestScope{testing::game_sample::SIDE_QUEST, 1, 5, {NOTE}}));
  EXPECT_TRUE(g.note_attributions.empty());

  // Each closed scope takes the next sequence number; a scope without
  // notes takes none.
  g.recorder_quest_scope.reset();
  g.quests[testing::game_sample::START_QUEST].current_stage = 7;
  g.player.notes.clear();
  // The first run adds the note and takes number 1. In the second the player already holds it, so
  // the scope ends without notes and takes no number.
  for (int run = 0; run < 2; ++run)
    EXPECT_TRUE(run_block_scripts(g, InstanceOwner::ref(sample::ROCK_REF), QUEST_NOTES, BLOCK_ON_HIT,
                                  BlockArg::none(), RunContext{sample::ROCK_REF, {}, {}}));
  // With the note taken away, the third run adds it again and takes number 2, which shows that the
  // second run used none.
  g.player.notes.clear();
  EXPECT_TRUE(run_block_scripts(g, InstanceOwner::ref(sample::ROCK_REF), QUEST_NOTES, BLOCK_ON_HIT,
                                BlockArg::none(), RunContext{sample::ROCK_REF, {}, {}}));
  EXPECT_EQ(g.note_attributions, (std::vector<NoteAttribution>{{NOTE, testing::game_sample::START_QUEST, 7, 1},
                                                               {NOTE, testing::game_sample::START_QUEST, 7, 2}}));
}

TEST_F(Blocks, AResultScriptRunForNoQuestTellsTheCurrencyWatch) {
  g.currency_watch_pending = {{}, {true}};
  run_script_top(g, g.data.script_index.at(TOP), RunContext{PLAYER_REF, {}, {}});
  // With the watch off, the records keep the values they were given.
  EXPECT_EQ(g.currency_watch_pending, (std::vector<CurrencyWatchRecord>{{}, {true}}));  // the watch is off

  g.currency_watch = true;
  // The watch is on now, but the run is entered while a quest is running, so the records are still
  // left alone.
  g.running_quest = 0x4399;  // inside a quest's run: not told
  run_script_top(g, g.data.script_index.at(TOP), RunContext{PLAYER_REF, {}, {}});
  EXPECT_EQ(g.currency_watch_pending, (std::vector<CurrencyWatchRecord>{{}, {true}}));

  g.running_quest.reset();
  run_script_top(g, g.data.script_index.at(TOP), RunContext{PLAYER_REF, {}, {}});
  // Both records are overwritten, the one marked true as well, because the script changes no caps.
  EXPECT_EQ(g.currency_watch_pending, (std::vector<CurrencyWatchRecord>{{false}, {false}}));  // no caps spent
}

TEST_F(Blocks, BlockEventsReachTheExtendersHandlersByTheBlocksEventName) {
  // Builds a handler for an event name whose callable is one of the adder functions. A filter
  // pairs a position with the value expected there.
  auto handler = [](const char* key, FormId callable, std::vector<HandlerFilter> filters) {
    return EventHandler{key, key, std::move(filters), ScriptValue::ref(callable), 0, 1, 0};
  };
  // Position 0 is the receiver, 1 the event's reference and 2 its value. The first two hit
  // handlers differ by value, a reference to 7 against the number 7.5, so they tell apart how a
  // number was passed on. The third asks for the rock as receiver.
  g.event_handlers = {
      handler("onhit", ADD_1, {{2, ScriptValue::ref(7)}}),
      handler("onhit", ADD_10, {{2, ScriptValue::num(7.5)}}),
      handler("onhit", ADD_100, {{0, ScriptValue::ref(sample::ROCK_REF)}}),
      handler("onactivate", ADD_100, {}),
      handler("ondeath", ADD_100, {}),
      handler("onactorequip", ADD_1000, {{1, ScriptValue::ref(sample::ROCK_REF)}}),
      handler("onload", ADD_10000, {{2, ScriptValue::ref(sample::ROCK_REF)}}),
  };
  struct Case {
    const char* what;
    std::uint16_t type;
    BlockArg value;
    float ran;
  };
  // The number 7 reaches ADD_1 as a reference and ADD_100 through the receiver, which sums to 101.
  // The equip handler filters on the first argument, since that event is sent without a receiver.
  // Activation and death have handlers registered, so a sum of 0 shows that the events were held
  // back.
  const Case cases[] = {
      {"an integral number becomes a reference", BLOCK_ON_HIT, BlockArg::num(7), 101},
      {"a fraction stays a number", BLOCK_ON_HIT, BlockArg::num(7.5), 110},
      {"no value is the number 0", BLOCK_ON_HIT, BlockArg::none(), 100},
      {"the null reference is the number 0", BLOCK_ON_HIT, BlockArg::ref(0), 100},
      {"activation never reaches a handler", BLOCK_ON_ACTIVATE, BlockArg::none(), 0},
      {"death never reaches a handler", BLOCK_ON_DEATH, BlockArg::ref(7), 0},
      {"a load event carries the reference itself", BLOCK_ON_LOAD_EVENT, BlockArg::none(), 10000},
      {"an equip event has no receiver", BLOCK_ON_ACTOR_EQUIP, BlockArg::ref(sample::PISTOL), 1000},
      {"a block type without an event name", 35, BlockArg::num(1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handlers add to RunsB, so it starts from 0 in each case.
    set_global(RUNS_B, 0);
    dispatch_block_event(g, c.type, sample::ROCK_REF, c.value);
    EXPECT_EQ(global(RUNS_B), c.ran);
  }
}

TEST_F(Blocks, ConsoleTextCompilesAndRunsOnce) {
  const auto unit = run_console_text(g, "set RunsA to RunsA + 7", RunContext{});
  ASSERT_TRUE(unit.has_value()) << unit.error();
  EXPECT_EQ(global(RUNS_A), 7.0f);
  // The compiled unit is handed back after the run with its statements still in it.
  EXPECT_FALSE((*unit)->body.top.empty());
  const auto bad = run_console_text(g, "set NoSuchGlobal to 1", RunContext{});
  ASSERT_FALSE(bad.has_value());
  EXPECT_FALSE(bad.error().empty());
  // The text that failed to compile ran nothing, so RunsA keeps the 7 of the first call.
  EXPECT_EQ(global(RUNS_A), 7.0f);
}

}  // namespace
}  // namespace ziz::game
