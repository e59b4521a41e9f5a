/*
 * Runs the quest and perk commands against a small made-up game and checks both their answers and
 * the state they leave behind. Most tests call a command by name through the fixture's run(), so
 * dispatch and argument reading are covered too, then look into the Game directly, since several
 * commands answer 0 whether or not they did anything. Tests on the fixture get a new game built
 * from parts(), so nothing carries over between them. The cost tests compare the processor time of
 * a small and a large load and allow a ratio between linear and quadratic growth. A second fixture
 * adds real folders for the file commands, and the last test builds its own game with a compiled
 * script.
 */
#include "ziz/game/extender/jip_quest_perk/jip_quest_perk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/platform.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/path.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/jip/added_vars.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;
namespace fs = std::filesystem;

constexpr FormId QUEST_A = 0x5001, QUEST_B = 0x5002, QUEST_DONE = 0x5003, QUEST_BLANK = 0x5004;
constexpr FormId SCRIPTED = 0x5005;  // runs QUEST_SCRIPT, which declares "stage"
constexpr FormId QUEST_SCRIPT = 0x5100;
constexpr FormId BATCH_GLOBAL = 0x5200;
constexpr FormId TARGET_1 = 0x6001, TARGET_2 = 0x6002;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult text(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// The objectives get empty entries keyed by their index, so a quest made here has neither targets
// nor a script until parts() adds them.
snap::QuestData quest(FormId id, std::optional<std::string> name, std::vector<std::int32_t> objectives) {
  snap::QuestData q;
  q.form_id = id;
  q.name = std::move(name);
  for (std::int32_t o : objectives) q.objectives[o] = snap::IndexedEntry{};
  return q;
}

// The record data shared by the tests. Quest progress is deliberately absent: a quest counts as
// started once a test calls objectives() for it.
testing::DataParts parts() {
  testing::DataParts p;
  p.data.quests.insert_or_assign(QUEST_A, quest(QUEST_A, "Ring-a-Ding", {10, 20, 30}));
  p.data.quests.insert_or_assign(QUEST_B, quest(QUEST_B, "Run Goodsprings", {10}));
  p.data.quests.insert_or_assign(QUEST_DONE, quest(QUEST_DONE, "Done", {10}));
  // The name is a space followed by a no-break space, so it is not empty but still has to count as
  // blank when quests are listed.
  p.data.quests.insert_or_assign(QUEST_BLANK, quest(QUEST_BLANK, " \u00a0", {10}));
  snap::ConditionedTarget t;
  t.number = TARGET_1;
  // Objective 10 of QUEST_A is the one objective that has a target in the record; the target tests
  // start from this list of one.
  p.data.quests.at(QUEST_A).objectives.at(10).targets.push_back(t);
  p.add_script(QUEST_SCRIPT, testing::compiled_script("QuestScript", {{1, "stage", true}}));
  p.data.quests.insert_or_assign(SCRIPTED, quest(SCRIPTED, "Scripted", {}));
  p.data.quests.at(SCRIPTED).script = QUEST_SCRIPT;
  for (FormId q : {QUEST_A, QUEST_B, QUEST_DONE, QUEST_BLANK, SCRIPTED}) p.set_type(q, "QUST");
  // The global has to be known to both the record data and the simulation. Its lookup keys are
  // lower case, while the batch scripts spell it BatchRuns. It starts at 0, which the batch test
  // relies on.
  p.data.record_types[BATCH_GLOBAL] = testing::sig("GLOB");
  p.data.editor_ids[BATCH_GLOBAL] = "BatchRuns";
  p.data.forms_by_editor_id["batchruns"] = BATCH_GLOBAL;
  p.sim.global_ids.emplace("batchruns", BATCH_GLOBAL);
  p.sim.form_types.emplace(BATCH_GLOBAL, testing::sig("GLOB"));
  p.sim.global_values.emplace(BATCH_GLOBAL, 0.0f);
  // The block numbers have gaps, so a test that expects {1, 7} shows that names are mapped to
  // their numbers and not to their position in this list.
  p.data.script_library.block_names = {{0, "GameMode"}, {1, "OnAdd"}, {2, "OnEquip"}, {7, "OnActivate"}};
  return p;
}

// The member game refers into g, so g must stay declared before it.
struct JipQuestGame : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  // The context is a default one without a mod key; a test that needs a key has to call
  // call_function_by_name itself. Without a receiver the flag is false and the id 0 is a filler.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Gives the values of an answered array and drops its keys. EXPECT does not end the function, so
  // the null checks are repeated before the array is read. Array 0 gives an empty list without a
  // look-up, because it stands for no array.
  std::vector<ScriptValue> array(const CommandResult& result) {
    const auto* v = std::get_if<ScriptValue>(&result.v);
    EXPECT_TRUE(v != nullptr && v->as_array() != nullptr);
    if (v == nullptr || v->as_array() == nullptr || v->as_array()->id == 0) return {};
    std::vector<ScriptValue> out;
    for (const auto& [key, value] : game.arrays.arrays.at(v->as_array()->id).entries) out.push_back(value);
    return out;
  }
  // An answer that is not a text is reported with the command's name and then read as the empty
  // text, so the calling test carries on.
  std::string run_text(std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult result = run(name, std::move(args));
    const auto* v = std::get_if<ScriptValue>(&result.v);
    EXPECT_TRUE(v != nullptr && v->as_str() != nullptr) << name;
    return v != nullptr && v->as_str() != nullptr ? v->as_str()->text : std::string();
  }
  // Compares the id itself. array() returns an empty list both for array 0 and for a real array
  // without entries, so it cannot tell these two apart.
  bool is_array_zero(const CommandResult& result) { return result == CommandResult{ScriptValue::array(0)}; }
  // Starts the quest if it has no progress yet and replaces all its objective states. In a state
  // such as {true, false} the first flag is displayed and the second completed.
  void objectives(FormId q, std::map<std::int32_t, ObjectiveState> o, bool running = true, bool completed = false) {
    QuestProgress& p = game.quests[q];
    p.running = running;
    p.completed = completed;
    p.objectives = std::move(o);
  }
};

TEST_F(JipQuestGame, NamesOfOtherLengthsOrSpellingsAreNotMine) {
  // Asks the module directly, since a call by name could be answered by another module. The names
  // cover a prefix of a real command (setstage), one of equal length with another last letter
  // (getquestz), one with a letter too many (getallperksx) and one far too short.
  for (std::string_view name : {"setstage", "getquestz", "getallperksx", "x"})
    EXPECT_EQ(jip_quest_perk_commands(game, DispatchCall{{}, name}),
              CommandResult{CommandResult::NotMine{}})
        << name;
}

TEST_F(JipQuestGame, QuestListsFollowRunningCompletedAndShownObjectives) {
  EXPECT_TRUE(is_array_zero(run("getquests")));
  // The three objectives cover the cases: 10 is displayed and open, 20 displayed and completed, 30
  // not displayed. The plain list therefore gives 10, and the list of completed ones gives 20.
  objectives(QUEST_A, {{10, {true, false}}, {20, {true, true}}, {30, {false, false}}});
  objectives(QUEST_B, {{10, {false, false}}});  // nothing shown: left out
  objectives(QUEST_DONE, {{10, {false, true}}}, true, true);
  objectives(QUEST_BLANK, {{10, {true, false}}});  // a blank name: left out
  EXPECT_EQ(array(run("getquests")), std::vector<ScriptValue>{r(QUEST_A)});
  // With the argument 1 completed quests are listed. QUEST_DONE appears although its objective is
  // not displayed, so that condition applies to the running list alone.
  EXPECT_EQ(array(run("getquests", {n(1)})), std::vector<ScriptValue>{r(QUEST_DONE)});

  EXPECT_EQ(array(run("getquestobjectives", {r(QUEST_A)})), std::vector<ScriptValue>{n(10)});
  // The quest may be given as a plain number holding its id, and the second argument asks for
  // completed objectives.
  EXPECT_EQ(array(run("getquestobjectives", {n(QUEST_A), n(1)})), std::vector<ScriptValue>{n(20)});
  EXPECT_TRUE(is_array_zero(run("getquestobjectives", {r(0x7777)})));    // not a quest of the game data
  EXPECT_TRUE(is_array_zero(run("getquestobjectives", {r(SCRIPTED)})));  // never started

  EXPECT_TRUE(is_array_zero(run("getactiveobjectives")));
  game.active_quest = QUEST_A;
  EXPECT_EQ(array(run("getactiveobjectives")), std::vector<ScriptValue>{n(10)});
  // The counter follows real changes, not calls: the first clear raises it by one, and the second
  // finds no active quest and leaves it alone.
  const std::uint64_t changes = game.active_quest_changes;
  run("clearactivequest");
  run("clearactivequest");
  EXPECT_EQ(game.active_quest, std::nullopt);
  EXPECT_EQ(game.active_quest_changes, changes + 1);
}

TEST_F(JipQuestGame, SetStageAltRecordsTheStageOnlyForAStartedQuest) {
  objectives(QUEST_A, {});
  // The stage is cut to a whole number, 25.9 to 25. The command answers 0 on success as well, so
  // the recorded stage has to be checked in the quest's progress.
  EXPECT_EQ(run("setstagealt", {r(QUEST_A), n(25.9)}), num(0));
  EXPECT_EQ(game.quests.at(QUEST_A).current_stage, 25);
  EXPECT_TRUE(game.quests.at(QUEST_A).stages_done.contains(25));
  EXPECT_EQ(run("setstagealt", {r(0x7777), n(5)}), num(0));
  // The unknown quest must not gain a progress entry as a side effect of the look-up.
  EXPECT_FALSE(game.quests.contains(0x7777));
  // A text is not converted to a number, so the stage stays at 25 instead of becoming 5.
  EXPECT_EQ(run("setstagealt", {r(QUEST_A), s("5")}), num(0));
  EXPECT_EQ(game.quests.at(QUEST_A).current_stage, 25);
}

TEST_F(JipQuestGame, ObjectiveTargetsAreEditedAsOverrides) {
  objectives(QUEST_A, {{10, {true, false}}, {20, {false, false}}});
  EXPECT_EQ(array(run("getobjectivetargets", {r(QUEST_A), n(10)})), std::vector<ScriptValue>{r(TARGET_1)});
  EXPECT_EQ(run("getobjectivehastarget", {r(QUEST_A), n(10), r(TARGET_1)}), num(1));

  // Adding what the list holds still stores the list as an override.
  run("addobjectivetarget", {r(QUEST_A), n(10), r(TARGET_1)});
  EXPECT_EQ(game.objective_targets.at({QUEST_A, 10}).targets(), std::vector<FormId>{TARGET_1});
  // The target may also be a number holding its id. It goes to the end of the list.
  run("addobjectivetarget", {r(QUEST_A), n(10), n(TARGET_2)});
  EXPECT_EQ(game.objective_targets.at({QUEST_A, 10}).targets(), (std::vector<FormId>{TARGET_1, TARGET_2}));
  // An objective not displayed takes no target.
  run("addobjectivetarget", {r(QUEST_A), n(20), r(TARGET_2)});
  EXPECT_FALSE(game.objective_targets.contains({QUEST_A, 20}));

  // Position 2 of two targets is past the end: nothing is appended.
  run("setobjectiventhtarget", {r(QUEST_A), n(10), n(2), r(0x6003)});
  EXPECT_EQ(game.objective_targets.at({QUEST_A, 10}).targets(), (std::vector<FormId>{TARGET_1, TARGET_2}));
  // Positions count from 0, so this replaces TARGET_1 and leaves TARGET_2 in its place.
  run("setobjectiventhtarget", {r(QUEST_A), n(10), n(0), r(0x6003)});
  EXPECT_EQ(game.objective_targets.at({QUEST_A, 10}).targets(), (std::vector<FormId>{0x6003, TARGET_2}));
  run("removeobjectivetarget", {r(QUEST_A), n(10), r(TARGET_2)});
  EXPECT_EQ(array(run("getobjectivetargets", {r(QUEST_A), n(10)})), std::vector<ScriptValue>{r(0x6003)});

  // A completed objective is no longer active.
  game.quests.at(QUEST_A).objectives.at(10).completed = true;
  EXPECT_TRUE(is_array_zero(run("getobjectivetargets", {r(QUEST_A), n(10)})));
  EXPECT_EQ(run("getobjectivehastarget", {r(QUEST_A), n(10), r(0x6003)}), num(0));

  // Objective 20 is not displayed and still takes a text, unlike a target. Objective 40 is not in
  // the quest, and the call for 30 has no text, so the map must end with exactly one entry.
  run("setobjectivetext", {r(QUEST_A), n(20), s("Find the chip")});
  run("setobjectivetext", {r(QUEST_A), n(40), s("no such objective")});
  run("setobjectivetext", {r(QUEST_A), n(30)});
  EXPECT_EQ(game.objective_texts, (std::map<std::pair<FormId, std::int32_t>, std::string>{{{QUEST_A, 20}, "Find the chip"}}));
}

// A target placed twice by position is one target held twice: taking it
// out takes both, and a target replaced at its only place is no longer held.
TEST_F(JipQuestGame, ObjectiveTargetsHeldTwiceGoTogether) {
  objectives(QUEST_A, {{10, {true, false}}});
  const auto targets = [&] { return array(run("getobjectivetargets", {r(QUEST_A), n(10)})); };
  const auto has = [&](FormId t) { return run("getobjectivehastarget", {r(QUEST_A), n(10), r(t)}); };
  // The list starts as the record's {TARGET_1}, becomes {TARGET_1, TARGET_2} here, and {TARGET_1,
  // TARGET_1} once position 1 is overwritten. TARGET_2 has then lost its only place and must no
  // longer be reported as held.
  run("addobjectivetarget", {r(QUEST_A), n(10), r(TARGET_2)});
  run("setobjectiventhtarget", {r(QUEST_A), n(10), n(1), r(TARGET_1)});
  EXPECT_EQ(targets(), (std::vector<ScriptValue>{r(TARGET_1), r(TARGET_1)}));
  EXPECT_EQ(has(TARGET_2), num(0));
  run("addobjectivetarget", {r(QUEST_A), n(10), r(TARGET_1)});  // held already
  run("addobjectivetarget", {r(QUEST_A), n(10), r(TARGET_2)});
  EXPECT_EQ(targets(), (std::vector<ScriptValue>{r(TARGET_1), r(TARGET_1), r(TARGET_2)}));
  // The list is now {TARGET_2, TARGET_1, TARGET_2}. TARGET_1 lost one of its two places, so a
  // membership record that keeps no count would wrongly drop it here.
  run("setobjectiventhtarget", {r(QUEST_A), n(10), n(0), r(TARGET_2)});
  EXPECT_EQ(has(TARGET_1), num(1));  // still at position 1
  run("removeobjectivetarget", {r(QUEST_A), n(10), r(TARGET_2)});
  EXPECT_EQ(targets(), std::vector<ScriptValue>{r(TARGET_1)});
  EXPECT_EQ(has(TARGET_2), num(0));
  run("removeobjectivetarget", {r(QUEST_A), n(10), r(TARGET_1)});
  EXPECT_EQ(has(TARGET_1), num(0));
  // An emptied override still replaces the record's list; if it were treated as absent, the
  // record's own TARGET_1 would come back.
  EXPECT_TRUE(is_array_zero(run("getobjectivetargets", {r(QUEST_A), n(10)})));
  run("addobjectivetarget", {r(QUEST_A), n(10), r(TARGET_1)});
  EXPECT_EQ(targets(), std::vector<ScriptValue>{r(TARGET_1)});
}

// A script that adds many targets one by one, asking after each: every call
// costs its own target. Copying and searching the whole list at each call
// took the square of the targets.
TEST_F(JipQuestGame, ObjectiveTargetsBuiltOneByOneStayLinear) {
  objectives(QUEST_A, {{10, {true, false}}});
  const auto build_time = [&](int count) {
    // Dropping the override makes each build start from the record's single target, which is the 1
    // added to the expected size below.
    game.objective_targets.clear();
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < count; ++i) {
      // The ids are distinct and lie above TARGET_1, so no call meets a target already held and
      // each one lengthens the list.
      const FormId t = 0x100000 + static_cast<FormId>(i);
      run("addobjectivetarget", {r(QUEST_A), n(10), r(t)});
      EXPECT_EQ(run("getobjectivehastarget", {r(QUEST_A), n(10), r(t)}), num(1));
    }
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(game.objective_targets.at({QUEST_A, 10}).targets().size(), static_cast<std::size_t>(count) + 1);
    return spent;
  };
  const auto small = build_time(4000);
  const auto large = build_time(64000);
  // The large build has 16 times the targets. Linear cost gives a ratio near 16 and quadratic cost
  // one near 256, so 64 leaves a margin of four on both sides.
  EXPECT_LT(large, 64 * ziz::testing::at_least_a_tick(small));
}

// Taking a target out of a long list walks the list: inside a run the walk
// is paid from the run's steps, and a run that cannot pay takes nothing out.
TEST_F(JipQuestGame, TakingATargetOutIsPaidFromTheRunsSteps) {
  objectives(QUEST_A, {{10, {true, false}}});
  constexpr int COUNT = 40000;
  // The list is built before nest_depth is set, so that these calls are made outside a run.
  for (int i = 0; i < COUNT; ++i) run("addobjectivetarget", {r(QUEST_A), n(10), r(0x100000 + static_cast<FormId>(i))});
  const auto held = [&] { return game.objective_targets.at({QUEST_A, 10}).targets().size(); };
  ASSERT_EQ(held(), static_cast<std::size_t>(COUNT) + 1);
  // From here on the commands act as if called inside a run, with a million steps to spend and
  // none spent yet.
  game.nest_depth = 1;
  game.config.step_limit = 1000000;
  game.run_steps = 0;
  run("removeobjectivetarget", {r(QUEST_A), n(10), r(0x100000)});
  EXPECT_EQ(held(), static_cast<std::size_t>(COUNT));
  // A lower bound: removing even the first added target must charge for the length of the whole
  // list, at ELEMENTS_PER_STEP elements to a step.
  EXPECT_GE(game.run_steps, static_cast<std::uint64_t>(COUNT) / script::ELEMENTS_PER_STEP);
  // One step is left, too little for a walk over 40000 targets. The removal must then change
  // nothing: the size stays as it was, and the target is still reported as held, so list and
  // membership agree.
  game.run_steps = game.config.step_limit - 1;
  run("removeobjectivetarget", {r(QUEST_A), n(10), r(0x100001)});
  EXPECT_EQ(held(), static_cast<std::size_t>(COUNT));
  EXPECT_EQ(run("getobjectivehastarget", {r(QUEST_A), n(10), r(0x100001)}), num(1));
}

TEST_F(JipQuestGame, PerkListsOfThePlayerAndOfTeammates) {
  constexpr FormId PERK_A = 0x7001, PERK_B = 0x7002, HIDDEN = 0x7003, SHARED = 0x7004;
  snap::PerkData hidden;
  hidden.hidden = true;
  // The edit gives HIDDEN a perk record marked as hidden. Whether a perk is left out of the plain
  // list depends on that mark.
  game.perk_edits[HIDDEN] = hidden;
  game.player.perks = {{PERK_A, 1}, {HIDDEN, 1}};
  // The order names HIDDEN twice and ahead of PERK_A, yet the answers below must name a perk once.
  game.player.perk_order = {HIDDEN, PERK_A, HIDDEN};
  game.player.teammate_perks = {SHARED};
  EXPECT_EQ(array(run("getallperks", {}, PLAYER_REF)), std::vector<ScriptValue>{r(PERK_A)});
  // The first argument picks the perks shared with teammates, and the second lets hidden perks
  // into the list.
  EXPECT_EQ(array(run("getallperks", {n(0), n(1)}, PLAYER_REF)), (std::vector<ScriptValue>{r(PERK_A), r(HIDDEN)}));
  EXPECT_EQ(array(run("getallperks", {n(1)}, PLAYER_REF)), std::vector<ScriptValue>{r(SHARED)});
  EXPECT_TRUE(is_array_zero(run("getallperks")));
  // A clone of the hidden perk (and a clone of that) has no perk record of
  // its own, and a perk without a record stays in the list.
  const FormId clone = std::get<ScriptValue>(run("tempcloneform", {r(HIDDEN)}).v).as_ref()->id;
  const FormId clone_of_clone = std::get<ScriptValue>(run("tempcloneform", {r(clone)}).v).as_ref()->id;
  game.player.perks.insert({{clone, 1}, {clone_of_clone, 1}});
  EXPECT_EQ(array(run("getallperks", {}, PLAYER_REF)), (std::vector<ScriptValue>{r(PERK_A), r(clone), r(clone_of_clone)}));
  // The clones are taken out again so that the size check further down counts just PERK_A and
  // HIDDEN.
  game.player.perks.erase(clone);
  game.player.perks.erase(clone_of_clone);

  ActorEntry& mate = game.extra[RAIDER_REF];
  mate.perks = {{PERK_B, 1}};
  mate.teammate = true;
  // For a teammate the flag adds the shared perks after the actor's own, whereas for the player it
  // gives the shared ones alone. A dead teammate gets no shared perks, as the next check shows.
  EXPECT_EQ(array(run("getallperks", {n(1)}, RAIDER_REF)), (std::vector<ScriptValue>{r(PERK_B), r(SHARED)}));
  mate.dead = true;
  EXPECT_EQ(array(run("getallperks", {n(1)}, RAIDER_REF)), std::vector<ScriptValue>{r(PERK_B)});

  // The teammate flag clears only the shared perks.
  run("removeallperks", {n(1)}, PLAYER_REF);
  EXPECT_TRUE(game.player.teammate_perks.empty());
  EXPECT_EQ(game.player.perks.size(), 2u);
  run("removeallperks", {}, PLAYER_REF);
  EXPECT_TRUE(game.player.perks.empty());
  // The order list has to be emptied together with the perks, or it would go on naming perks the
  // player no longer has.
  EXPECT_TRUE(game.player.perk_order.empty());
  run("removeallperks", {}, RAIDER_REF);
  EXPECT_TRUE(game.extra.at(RAIDER_REF).perks.empty());
}

// An actor whose record lists many factions, all of them still held: the
// answer costs the lengths of the two lists, not their product.
TEST(JipFactionLists, ManyFactionsCostTheirLength) {
  const auto cost = [](int count) {
    testing::DataParts p = parts();
    // The factions go into the record data before the game is built from it, which is why this
    // test does not use the fixture with its ready-made game.
    for (int i = 0; i < count; ++i) p.data.actor_bases[RAIDER].factions.push_back({0x200000 + static_cast<FormId>(i), 0});
    testing::DataGame g{p};
    const auto start = ziz::testing::process_cpu_time();
    const CommandResult got = call_function_by_name(g.game, CommandContext{}, "getfactions", true, RAIDER_REF, {});
    const auto spent = ziz::testing::process_cpu_time() - start;
    const auto* a = std::get<ScriptValue>(got.v).as_array();
    // At least count, because the sample raider may bring factions of its own.
    EXPECT_GE(g.game.arrays.arrays.at(a->id).entries.size(), static_cast<std::size_t>(count));
    return spent;
  };
  const auto small = cost(2000);
  const auto large = cost(16000);
  // Eight times the factions: a ratio near 8 when the cost is linear and near 64 when it is
  // quadratic, with the limit of 24 between them.
  EXPECT_LT(large, 24 * ziz::testing::at_least_a_tick(small));
}

TEST_F(JipQuestGame, ChildrenByLinkAndByEnableParent) {
  // DOOR_REF's enable parent is ROCK_REF in the sample world.
  EXPECT_EQ(array(run("getenablechildren", {}, ROCK_REF)), std::vector<ScriptValue>{r(DOOR_REF)});
  EXPECT_TRUE(is_array_zero(run("getenablechildren", {}, CHEST_REF)));
  EXPECT_TRUE(is_array_zero(run("getlinkedchildren", {}, ROCK_REF)));
  // The map goes from a reference to the one it is linked to, so finding the children of ROCK_REF
  // means looking for entries whose value is ROCK_REF.
  game.linked_ref_overrides[CHEST_REF] = ROCK_REF;
  game.linked_ref_overrides[0xFF000001] = ROCK_REF;
  game.linked_ref_overrides[ROCK_REF] = ROCK_REF;  // itself is never its child
  EXPECT_EQ(array(run("getlinkedchildren", {}, ROCK_REF)), (std::vector<ScriptValue>{r(CHEST_REF), r(0xFF000001)}));
  // An override of 0 means linked to nothing, so the chest leaves the list although its entry
  // remains in the map.
  game.linked_ref_overrides[CHEST_REF] = 0;
  EXPECT_EQ(array(run("getlinkedchildren", {}, ROCK_REF)), std::vector<ScriptValue>{r(0xFF000001)});
}

TEST_F(JipQuestGame, AddedVariablesKeepTheirIndices) {
  EXPECT_EQ(run("addscriptvariable", {s("stage"), r(SCRIPTED)}), num(0));  // declared by the script
  EXPECT_EQ(run("addscriptvariable", {s("a"), r(QUEST_A)}), num(0));      // a quest without a script
  // The name is trimmed before it is stored, and the next call finds it again in another letter
  // case. That call answers 1 without adding a second entry, which the indices checked below
  // confirm.
  EXPECT_EQ(run("addscriptvariable", {s("  a  "), r(SCRIPTED)}), num(1));
  EXPECT_EQ(run("addscriptvariable", {s("A")}, SCRIPTED), num(1));  // already added; the receiver is the quest
  EXPECT_EQ(run("addscriptvariable", {s("b"), r(SCRIPTED)}), num(1));
  // A name of blanks is empty after trimming and is refused.
  EXPECT_EQ(run("addscriptvariable", {s(" "), r(SCRIPTED)}), num(0));
  game.instances[InstanceOwner::quest(SCRIPTED)].script = QUEST_SCRIPT;
  // Added variables are numbered from 0x8000, so this is the value of "a" in the running quest.
  // Removing the variable must erase the value as well.
  game.instances[InstanceOwner::quest(SCRIPTED)].vars[0x8000] = script::Value::num(4);
  EXPECT_EQ(run("removescriptvariable", {s("a"), r(SCRIPTED)}), num(1));
  EXPECT_FALSE(game.instances.at(InstanceOwner::quest(SCRIPTED)).vars.contains(0x8000));
  EXPECT_EQ(run("addscriptvariable", {s("c"), r(SCRIPTED)}), num(1));
  EXPECT_EQ(added_script_variable(game, QUEST_SCRIPT, "b"), 0x8001);
  // The names took 0x8000 for a, 0x8001 for b and 0x8002 for c. The place freed by a is not given
  // out again and b does not move down, so values stored under an index keep belonging to the same
  // name.
  EXPECT_EQ(added_script_variable(game, QUEST_SCRIPT, "c"), 0x8002);
  EXPECT_EQ(run("hasvariableadded", {s("a"), r(SCRIPTED)}), num(0));
  // A variable declared by the script itself does not count as added.
  EXPECT_EQ(run("hasvariableadded", {s("stage"), r(SCRIPTED)}), num(0));
  EXPECT_EQ(run("hasvariableadded", {s("c"), r(SCRIPTED)}), num(1));
  run("removealladdedvariables", {r(SCRIPTED)});
  EXPECT_EQ(run("hasvariableadded", {s("c"), r(SCRIPTED)}), num(0));
}

TEST_F(JipQuestGame, AScriptHoldsNoMoreAddedNamesThanItsIndicesReach) {
  // The list is filled directly with 0x7FFF names, which take the indices 0x8000 to 0xFFFE. One
  // more fits at 0x8000 + 0x7FFF = 0xFFFF; the next would need 0x10000, which 16 bits cannot hold,
  // so it is refused and the list stays at 0x8000 names.
  std::vector<std::string>& names = game.jip10.added_vars[QUEST_SCRIPT];
  for (int i = 0; i < 0x7FFF; ++i) names.push_back("v" + std::to_string(i));
  EXPECT_EQ(run("addscriptvariable", {s("last"), r(SCRIPTED)}), num(1));
  EXPECT_EQ(added_script_variable(game, QUEST_SCRIPT, "last"), 0xFFFF);
  EXPECT_EQ(run("addscriptvariable", {s("beyond"), r(SCRIPTED)}), num(0));
  EXPECT_EQ(game.jip10.added_vars.at(QUEST_SCRIPT).size(), 0x8000u);
}

TEST_F(JipQuestGame, ScriptsAndTheirEventsAreSwitchedOff) {
  constexpr FormId LIST = 0x7100;
  game.form_lists[LIST] = FormList{QUEST_SCRIPT, PISTOL};
  // Given a form list, the command acts on its members and not on the list form.
  run("setscriptdisabled", {r(LIST), n(1)});
  EXPECT_EQ(game.disabled_scripts, (FormSet{QUEST_SCRIPT}));  // the pistol is no script
  EXPECT_EQ(run("getscriptdisabled", {n(QUEST_SCRIPT)}), num(1));
  run("setscriptdisabled", {r(QUEST_SCRIPT), n(0)});
  EXPECT_EQ(run("getscriptdisabled", {n(QUEST_SCRIPT)}), num(0));

  // Block names may be separated by spaces or tabs and are matched without regard to case. The
  // unknown name is skipped and the others still count, giving OnAdd as 1 and OnActivate as 7.
  run("setscripteventdisabled", {r(PISTOL), s(" onadd\tNoSuchBlock onactivate "), n(1)});
  EXPECT_EQ(game.disabled_blocks.at(PISTOL), (std::set<std::uint16_t>{1, 7}));
  EXPECT_EQ(run("getscripteventdisabled", {r(PISTOL), s("OnActivate")}), num(1));
  EXPECT_EQ(run("getscripteventdisabled", {r(PISTOL), s("GameMode")}), num(0));
  run("setscripteventdisabled", {r(HAT), s("nothing here"), n(1)});
  // When no name is known, not even an empty set may be left for the form.
  EXPECT_FALSE(game.disabled_blocks.contains(HAT));
  run("setscripteventdisabled", {r(PISTOL), s("OnAdd OnActivate"), n(0)});
  // Switching the last block back on removes the form's entry, so a form is in the map just while
  // something is disabled for it.
  EXPECT_FALSE(game.disabled_blocks.contains(PISTOL));
}

TEST_F(JipQuestGame, ClearingSavedDataTakesPublicOrOwnPrivateEntries) {
  // Without arguments nothing is selected for clearing.
  EXPECT_EQ(run("clearjipsaveddata"), num(0));
  game.jip10.added_vars[QUEST_SCRIPT] = {"a"};
  game.linked_ref_overrides[CHEST_REF] = ROCK_REF;
  auto& aux = game.arrays.jip.aux;
  aux[1]["pub"] = {ScriptValue::num(1)};
  // The character 1 separates the name from the mod key. A hex escape in C++ runs on through all
  // following hex digits, so a key beginning with a digit or a letter from a to f would need the
  // literal to be split after \x01.
  aux[2]["mine\x01mymod"] = {ScriptValue::num(2)};
  aux[2]["theirs\x01other"] = {ScriptValue::num(3)};
  const std::vector<ScriptValue> own{n(0), n(0), n(1)};
  // This goes past run() because the call needs a mod key. The third argument 1 clears the
  // caller's private entries, so "mine" goes while the other mod's entry and the public one stay.
  call_function_by_name(game, CommandContext{.mod_key = "mymod"}, "clearjipsaveddata", false, 0, own);
  EXPECT_EQ(aux[2].size(), 1u);
  EXPECT_TRUE(aux[2].contains("theirs\x01other"));
  EXPECT_TRUE(aux[1].contains("pub"));
  // The value 2 clears public entries instead. The first two arguments are 0 here, so the added
  // variables must survive until the call that sets both of them to 1.
  run("clearjipsaveddata", {n(0), n(0), n(2)});
  EXPECT_FALSE(aux[1].contains("pub"));
  EXPECT_EQ(game.jip10.added_vars.size(), 1u);
  run("clearjipsaveddata", {n(1), n(1)});
  EXPECT_TRUE(game.jip10.added_vars.empty());
  EXPECT_TRUE(game.linked_ref_overrides.empty());
}

TEST_F(JipQuestGame, ReferenceDataIsKeptPerPlugin) {
  // The top byte of the script's form id is the plugin's index, and that index decides whose data
  // a call reads or writes.
  core_command_tables(game).calling_script = 0x01000800;  // a script of plugin 1
  // An unset slot answers with an empty value of its own kind: slot 18 the empty text, slot 17 the
  // number 0.
  EXPECT_EQ(run("getrefextradata", {n(18)}, ROCK_REF), text(""));
  EXPECT_EQ(run("getrefextradata", {n(17)}, ROCK_REF), num(0));
  struct Case {
    double slot;
    ScriptValue value;
    bool stored;
  };
  // Slots accept values by kind. Slots 0 and 1 take a number and a reference, 5 refuses a text, 18
  // takes a text, 19 refuses a number, and 25 does not take the number offered.
  for (const Case& c : {Case{0, n(5), true}, Case{1, r(PISTOL), true}, Case{5, s("x"), false},
                        Case{18, s("note"), true}, Case{19, n(3), false}, Case{25, n(1), false}}) {
    run("setrefextradata", {n(c.slot), c.value}, ROCK_REF);
    const CommandResult got = run("getrefextradata", {n(c.slot)}, ROCK_REF);
    if (c.stored) EXPECT_EQ(got, CommandResult{c.value}) << c.slot;
    else EXPECT_NE(got, CommandResult{c.value}) << c.slot;
  }
  // A number the save cannot hold is not stored.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    run("setrefextradata", {n(2), n(bad)}, ROCK_REF);
    EXPECT_EQ(run("getrefextradata", {n(2)}, ROCK_REF), num(0)) << bad;
  }
  // Plugin 2 now writes its own slot 0. Reading without a second argument gives its 9, and naming
  // plugin 1 as the second argument still gives the 5 stored earlier.
  core_command_tables(game).calling_script = 0x02000800;
  run("setrefextradata", {n(0), n(9)}, ROCK_REF);
  EXPECT_EQ(run("getrefextradata", {n(0)}, ROCK_REF), num(9));
  EXPECT_EQ(run("getrefextradata", {n(0), n(1)}, ROCK_REF), num(5));
  // Without arguments only the calling plugin's values go.
  run("setrefextradata", {}, ROCK_REF);
  EXPECT_EQ(run("refhasextradata", {}, ROCK_REF), num(0));
  EXPECT_EQ(run("refhasextradata", {n(1)}, ROCK_REF), num(1));
  core_command_tables(game).calling_script = 0x01000800;
  // A slot without a value erases that slot. These three are the ones plugin 1 filled above, and
  // once the last is gone the reference's whole entry must go too.
  for (double slot : {0, 1, 18}) run("setrefextradata", {n(slot)}, ROCK_REF);
  EXPECT_EQ(run("refhasextradata", {}, ROCK_REF), num(0));
  EXPECT_FALSE(game.jip10.extra.contains(ROCK_REF));
  // The console writes nothing.
  core_command_tables(game).calling_script.reset();
  run("setrefextradata", {n(0), n(1)}, ROCK_REF);
  EXPECT_TRUE(game.jip10.extra.empty());
}

TEST_F(JipQuestGame, MapMarkersOfReferences) {
  EXPECT_EQ(run("refhasmapmarker", {}, ROCK_REF), num(0));
  run("addrefmapmarker", {}, ROCK_REF);
  EXPECT_EQ(run("refhasmapmarker", {}, ROCK_REF), num(1));
  game.temp_inventory_refs.push_back({CHEST_REF, PISTOL});
  // A temporary inventory reference takes no marker, so the set must still hold the rock alone.
  run("addrefmapmarker", {}, TEMP_INVENTORY_REF_FIRST);
  EXPECT_EQ(core_command_tables(game).ref_map_markers, (std::set<FormId>{ROCK_REF}));
  run("removerefmapmarker", {}, ROCK_REF);
  EXPECT_EQ(run("refhasmapmarker", {}, ROCK_REF), num(0));
}

TEST_F(JipQuestGame, ModLogsAndTextFiles) {
  // With no calling source named there is no log to write to, so nothing may be stored.
  run("modlogprint", {n(2), s("from the console")});
  EXPECT_TRUE(game.mod_files.written_texts.empty());
  game.calling_source.name = "mymod";
  // The number is the indent in tabs. 2 gives two, 40 is capped at 32, and a text in its place
  // gives none. The log file is named after the calling source.
  run("modlogprint", {n(2), s("first")});
  run("modlogprint", {n(40), s("deep")});
  run("modlogprint", {s("x"), s("flat")});
  // The second argument is the first line to read, counted from 1, and the third how many lines.
  // The line feed that ends the last line read is not part of the answer, and either kind of slash
  // works in the path.
  const std::string log = run_text("readstringfromfile", {s("Mod Logs\\mymod.log"), n(1), n(1)});
  EXPECT_EQ(log, "\t\tfirst");
  EXPECT_EQ(run_text("readstringfromfile", {s("Mod Logs/mymod.log"), n(2)}),
            std::string(32, '\t') + "deep\nflat");

  EXPECT_EQ(run("writestringtofile", {s("notes.txt"), n(1), s("x")}), num(1));  // nothing to append to
  // The second append puts one line feed between the old text and the new one, and none after it.
  EXPECT_EQ(run("writestringtofile", {s("notes.txt"), n(1), s("y")}), num(1));
  EXPECT_EQ(run_text("readstringfromfile", {s("notes.txt")}), "x\ny");
  // Paths that climb out of the folder, name a drive or start at a root are refused with the
  // answer 0.
  for (std::string bad : {"..\\escape.txt", "C:\\x.txt", "\\root.txt"})
    EXPECT_EQ(run("writestringtofile", {s(bad), n(0), s("z")}), num(0)) << bad;

  run("writestringtofile", {s("lines.txt"), n(0), s("a\r\nb\n\nc")});
  struct Case {
    std::vector<ScriptValue> args;
    std::string read;
  };
  for (const Case& c : {Case{{}, "a\nb\n\nc"}, Case{{n(2), n(2)}, "b\n"}, Case{{n(-4), n(0)}, "a\nb\n\nc"},
                        Case{{n(1), n(0.5)}, ""}, Case{{n(9)}, ""}}) {
    std::vector<ScriptValue> args{s("lines.txt")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_text("readstringfromfile", args), c.read);
  }
  run("writestringtofile", {s("long.txt"), n(0), s(std::string(16383, 'a') + "\u00e9tail\nlast")});
  EXPECT_EQ(run_text("readstringfromfile", {s("long.txt"), n(2)}), "");
  EXPECT_EQ(run_text("readstringfromfile", {s("long.txt")}), std::string(16383, 'a') + "\u00e9");
  EXPECT_EQ(run_text("readstringfromfile", {s("missing.txt")}), "");
}

// The text commands with a write folder below which their files reach the
// disk, beside a game folder with its Data folder.
struct JipTextFilesOnDisk : JipQuestGame {
  // A random suffix keeps test processes running side by side out of one another's folders. The
  // three paths build on one another, so their order of declaration matters.
  fs::path top = [] {
    std::random_device rd;
    return fs::temp_directory_path() / fmt::format("ziz_jip_text_{:08x}", rd());
  }();
  fs::path writes = top / "Writes";
  fs::path game_root = writes / "GameRoot";
  void SetUp() override {
    fs::create_directories(writes);
    fs::create_directories(top / "Game" / "Data");
    FileSettings s;
    s.roots = {top / "Game" / "Data"};
    s.write_folder = writes;
    // The settings are not tied to a game object, so TearDown has to reset them; otherwise later
    // tests in the same process would go on using folders that no longer exist.
    set_file_settings(std::move(s));
  }
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    // With an error code remove_all reports a failure instead of throwing, so a folder that cannot
    // be deleted does not fail the test.
    fs::remove_all(top, ec);
  }
  // Reads in binary mode so that line ends are compared exactly as written. A file that cannot be
  // opened gives the empty text.
  static std::string on_disk(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts regular files directly in the folder and does not go into subfolders.
  static std::size_t files_in(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

// An append costs what it adds: a log written a line at a time, or a file
// that WriteStringToFile appends to, is not read and written whole again at
// every call (that made n appends of 16 KiB cost n squared times 16 KiB).
TEST_F(JipTextFilesOnDisk, AppendsCostWhatTheyAdd) {
  const std::string text(16384, 'a');
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log ? "modlogprint" : "writestringtofile");
    const auto cost = [&](int count) {
      // The count is part of the name, so the large round starts with a new file and does not
      // append to the small one's. For logs the name reaches the file through the calling source.
      const std::string name = fmt::format("{}{}", log ? "log" : "notes", count);
      game.calling_source.name = name;
      const std::string folder = log ? "Mod Logs" : "Notes";
      const std::string file = fmt::format("{}.{}", name, log ? "log" : "txt");
      const std::string path = fmt::format("{}\\{}", folder, file);
      const auto start = ziz::testing::process_cpu_time();
      for (int i = 0; i < count; ++i) {
        if (log) run("modlogprint", {n(0), s(text)});
        else EXPECT_EQ(run("writestringtofile", {s(path), n(1), s(text)}), num(1));
      }
      const auto spent = ziz::testing::process_cpu_time() - start;
      // Each line ended by a line feed, or the texts joined by them.
      std::string want;
      for (int i = 0; i < count; ++i) want += log ? text + "\n" : (i > 0 ? "\n" : "") + text;
      // Checked twice: through the game's own view of its files and as bytes on disk, so an append
      // that reaches just one of them is noticed.
      EXPECT_EQ(read_game_root_text(game.mod_files, path), want);
      EXPECT_EQ(on_disk(game_root / path_of(folder) / path_of(file)), want);
      return spent;
    };
    const auto small = cost(40);
    const auto large = cost(320);
    // Eight times the appends: about 8 times the cost when an append pays for its own text, about
    // 64 times when the whole file is rewritten. The limit of 24 lies between.
    EXPECT_LT(large, 24 * ziz::testing::at_least_a_tick(small))
        << std::chrono::duration<double>(small).count() << " s for 40 appends, "
        << std::chrono::duration<double>(large).count() << " s for 320";
  }
}

// Each new file name costs a look-up, not a listing of its folder: a script
// writing many files into one folder pays for each file alone. A file that
// another program makes there is still found, under any spelling, and
// written over rather than given a second copy.
TEST_F(JipTextFilesOnDisk, NewFileNamesInOneFolderCostALookUpEach) {
  ZIZ_SKIP_ON_WINDOWS("Wine makes each new file by reading its folder, so there a new name costs the folder's size");
  const auto cost = [&](int count) {
    // A folder for each count, so that the large round begins with an empty one.
    const std::string folder = fmt::format("Many{}", count);
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(run("writestringtofile", {s(fmt::format("{}\\File{}.txt", folder, i)), n(0), s("x")}), num(1));
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(files_in(game_root / path_of(folder)), static_cast<std::size_t>(count));
    return spent;
  };
  const auto small = cost(300);
  const auto large = cost(2400);
  // Eight times the files: a ratio near 8 for a look-up per name and near 64 for listing the
  // folder each time.
  EXPECT_LT(large, 20 * ziz::testing::at_least_a_tick(small))
      << std::chrono::duration<double>(small).count() << " s for 300 files, "
      << std::chrono::duration<double>(large).count() << " s for 2,400";

  // Past a step of the file system's clock, so that the folder's time moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(game_root / "Many300" / "Behind.TXT", std::ios::binary) << "behind";
  }
  EXPECT_EQ(run_text("readstringfromfile", {s("many300\\behind.txt")}), "behind");
  EXPECT_EQ(run("writestringtofile", {s("MANY300\\BEHIND.txt"), n(1), s("mine")}), num(1));
  // The 300 files written above and the one made from outside. A second copy under the other
  // spelling would make 302.
  EXPECT_EQ(files_in(game_root / "Many300"), 301u);
  EXPECT_EQ(on_disk(game_root / "Many300" / "Behind.TXT"), "behind\nmine");
}

TEST_F(JipQuestGame, BatchScriptsRunWhenTheyCompile) {
  // The first line does not compile, so the second must not run either, although it is correct by
  // itself. The global staying at 0 shows that the batch is compiled as a whole before any of it
  // runs.
  run("writestringtofile", {s("bad.txt"), n(0), s("set NoSuchGlobal to 1\nset BatchRuns to 5\n")});
  EXPECT_EQ(run("runbatchscript", {s("bad.txt")}), num(0));
  EXPECT_EQ(run("runbatchscript", {s("missing.txt")}), num(0));
  EXPECT_EQ(sim::global_value(game.sim, BATCH_GLOBAL).value_or(-1), 0.0);
  run("writestringtofile", {s("good.txt"), n(0), s("set BatchRuns to BatchRuns + 3\n")});
  EXPECT_EQ(run("runbatchscript", {s("good.txt")}), num(1));
  // The batch adds 3 to the global, so 3 means it ran exactly once. A missing global would read as
  // -1 and fail the check.
  EXPECT_EQ(sim::global_value(game.sim, BATCH_GLOBAL).value_or(-1), 3.0);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId HIT_SCRIPT = 0x5300;

// A rock whose script counts its OnHit blocks in RunsA.
TEST(JipFakeEvents, AFakedEventRunsABlockThatRealEventsNoLongerReach) {
  auto cooked = testing::cooked_game_with_scripts(
      {{HIT_SCRIPT, "HitCounter", "scn HitCounter\nBegin GameMode\n  set RunsA to RunsA + 1\nEnd\n"}},
      [](snap::GameData& data) {
        // The script is compiled with a GameMode block, whose type is then changed to OnHit.
        // Attaching it to the rock's base form makes it the script of ROCK_REF, and the block
        // names are entered so that the commands can find the types by name.
        data.scripts[data.script_index.at(HIT_SCRIPT)].body.blocks[0].event = BLOCK_ON_HIT;
        data.base_scripts[testing::sample::ROCK] = HIT_SCRIPT;
        data.script_library.block_names[BLOCK_ON_HIT] = "OnHit";
        data.script_library.block_names[BLOCK_ON_ACTIVATE] = "OnActivate";
      });
  Game game = cooked->new_game();
  const auto runs = [&] { return sim::global_value(game.sim, testing::runs_sample::RUNS_A).value_or(-1); };
  const auto run = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  };
  using testing::sample::ROCK_REF;
  EXPECT_EQ(run("fakescriptevent", {s("onhit")}, ROCK_REF), num(1));
  EXPECT_EQ(runs(), 1);
  run("setscripteventdisabled", {r(testing::sample::ROCK), s("OnHit"), n(1)}, std::nullopt);
  // The normal way of running a block: it refuses the disabled one and the count stays at 1. The
  // faked event afterwards gets past the same switch and brings it to 2.
  EXPECT_FALSE(run_ref_block(game, ROCK_REF, BLOCK_ON_HIT, BlockArg::none(), false, 0));
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(run("fakescriptevent", {s("OnHit")}, ROCK_REF), num(1));
  EXPECT_EQ(runs(), 2);
  // The flag that lets a faked event through must be off again after the call, or later real
  // events would also run disabled blocks.
  EXPECT_FALSE(game.force_blocks);
  // OnActivate (type 2) is never faked; a script without the block runs nothing.
  EXPECT_EQ(run("fakescriptevent", {s("OnActivate")}, ROCK_REF), num(0));
  EXPECT_EQ(run("fakescriptevent", {s("OnHit")}, std::nullopt), num(0));
  EXPECT_EQ(run("fakescriptevent", {s("OnHit")}, testing::sample::CHEST_REF), num(0));
  EXPECT_EQ(runs(), 2);
}

}  // namespace
}  // namespace ziz::game
