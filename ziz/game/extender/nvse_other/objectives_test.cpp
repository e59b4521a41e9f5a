/*
 * Checks the door routes from the player to quest targets on a small chain of linked cells, the
 * target list those routes start from, and the step cost of asking for them. doors_world builds
 * the cells, doors and quest record, and LinksGame starts a game on them with one objective open
 * and turns the resulting script arrays into plain vectors. The tests change their game step by
 * step, so later expectations depend on earlier steps of the same test. The last test goes through
 * a compiled script, because the cost counts against a run's step limit.
 */
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/rules/coop_quest_progress.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

// A chain of interior cells 1 to 10 behind the exterior cell 0 of one
// worldspace: door i of cell i leads to cell i + 1 and back.
constexpr FormId WORLD = 0x00B0FFFF;
constexpr FormId EXTERIOR = 0x00B00000;
// Shares WORLD with EXTERIOR, so both cells count as one place and a target here needs no door.
constexpr FormId EXTERIOR_2 = 0x00B000FF;
constexpr FormId DOOR_BASE = 0x00B40000;
constexpr FormId QUEST = 0x00B30001;
constexpr FormId TARGET_BASE = 0x00B40001;
constexpr FormId T8 = 0x00B50008;        // eight doors away, behind the lock
constexpr FormId T8_KEYED = 0x00B50108;  // the same cell, its entry ignores locks
constexpr FormId T9 = 0x00B50009;        // nine doors away
constexpr FormId T_HERE = 0x00B50000;    // in the player's worldspace
constexpr FormId SHORTCUT = 0x00B1F000;
constexpr FormId SHORTCUT_BACK = 0x00B2F000;

FormId cell(std::uint32_t i) { return i == 0 ? EXTERIOR : 0x00B00000 + i; }
FormId forward_door(std::uint32_t i) { return 0x00B10000 + i; }
FormId back_door(std::uint32_t i) { return 0x00B20000 + i; }

// Makes one side only: the door stands in the cell given by in and names its partner. A two-way
// passage takes two calls with the doors swapped.
void link(testing::DataParts& p, FormId door, FormId in, FormId to_door) {
  snap::RefTeleport t;
  t.door = to_door;
  p.place(door, DOOR_BASE, "REFR", in).extras.edit().teleport = t;
}

testing::DataParts doors_world(bool shortcut) {
  testing::DataParts p;
  p.set_type(DOOR_BASE, "DOOR");
  p.set_type(TARGET_BASE, "MISC");
  p.world.cell_worldspaces.insert_or_assign(EXTERIOR, WORLD);
  p.world.cell_worldspaces.insert_or_assign(EXTERIOR_2, WORLD);
  for (std::uint32_t i = 0; i < 10; ++i) {
    link(p, forward_door(i), cell(i), back_door(i));
    // Standing in the next cell is what makes forward_door(i) lead there: door 2 goes from cell 2
    // to cell 3, where back_door(2) is placed.
    link(p, back_door(i), cell(i + 1), forward_door(i));
  }
  // Without the shortcut, every cell past 3 lies behind this lock.
  p.world.refs.at(forward_door(3)).set_lock(snap::RefLock{10, {}, false});
  if (shortcut) {
    // Joins cell 0 straight to cell 6, past the locked door 3.
    link(p, SHORTCUT, cell(0), SHORTCUT_BACK);
    link(p, SHORTCUT_BACK, cell(6), SHORTCUT);
  }
  p.place(T8, TARGET_BASE, "REFR", cell(8));
  p.place(T8_KEYED, TARGET_BASE, "REFR", cell(8));
  p.place(T9, TARGET_BASE, "REFR", cell(9));
  p.place(T_HERE, TARGET_BASE, "REFR", EXTERIOR_2);
  snap::QuestData quest;
  quest.form_id = QUEST;
  snap::IndexedEntry objective;
  objective.number = 10;
  for (FormId t : {T8, T8_KEYED, T9, T_HERE}) {
    snap::ConditionedTarget entry;
    entry.number = t;
    // Only the T8_KEYED entry sets the flag, which quest_objective_text reports as ignores_locks
    // 1.
    entry.flag = t == T8_KEYED;
    objective.targets.push_back(entry);
  }
  quest.objectives[10] = objective;
  quest.objectives[20] = snap::IndexedEntry{20, {}, {}};
  p.data.quests.insert_or_assign(QUEST, quest);
  p.set_type(QUEST, "QUST");
  return p;
}

struct LinksGame {
  testing::DataGame g;
  explicit LinksGame(bool shortcut) : g(doors_world(shortcut)) {
    Game& game = g.game;
    auto player = sim::ref_mut(game.sim, 0x14);
    EXPECT_TRUE(player.has_value());
    // A failed EXPECT lets the constructor go on, so an empty result must be skipped here.
    if (player) (*player)->cell = EXTERIOR;
    game.active_quest = QUEST;
    game.quests[QUEST].objectives[10] = ObjectiveState{true, false};
  }
  // The links as door lists, or in first-door mode as single doors.
  std::vector<std::vector<FormId>> links(bool first) {
    const ScriptValue outer = objective_teleport_links(g.game, first);
    std::vector<std::vector<FormId>> out;
    for (const auto& [key, value] : script::array_get(g.game.arrays, outer.as_array()->id)->entries) {
      if (first) {
        // Wrapped as a list of one so both modes share a return type. A target in the player's own
        // place reads {0} here but {} in the other mode.
        out.push_back({value.as_ref()->id});
        continue;
      }
      std::vector<FormId> doors;
      for (const auto& [k, door] : script::array_get(g.game.arrays, value.as_array()->id)->entries)
        doors.push_back(door.as_ref()->id);
      out.push_back(doors);
    }
    return out;
  }
};

// Leaves out the door numbered to: chain(0, 8) is doors 0 to 7, the eight doors from cell 0 to
// cell 8.
std::vector<FormId> chain(std::uint32_t from, std::uint32_t to) {
  std::vector<FormId> doors;
  for (std::uint32_t i = from; i < to; ++i) doors.push_back(forward_door(i));
  return doors;
}

TEST(TeleportLinks, RoutesOfAtMostEightDoorsPastLocksTheEntryIgnores) {
  LinksGame w(false);
  // T8 waits behind the locked door 3; T9 is nine doors away.
  EXPECT_EQ(w.links(false), (std::vector<std::vector<FormId>>{chain(0, 8), {}}));
  // Two elements for four targets: T8 and T9 drop out, so T8_KEYED comes first and T_HERE gives 0.
  EXPECT_EQ(w.links(true), (std::vector<std::vector<FormId>>{{forward_door(0)}, {0}}));
  ASSERT_TRUE(sim::unlock_ref(w.g.game.sim, forward_door(3)).has_value());
  // Unlocking takes effect on the next call and brings T8 in as a new first element.
  EXPECT_EQ(w.links(false), (std::vector<std::vector<FormId>>{chain(0, 8), chain(0, 8), {}}));
  // The table stays as first built; a disabled or deleted door is passed by.
  (*sim::ref_mut(w.g.game.sim, forward_door(5)))->enabled = false;
  // Door 5 is on the way to cell 8 under either lock rule, so just T_HERE is left, with its empty
  // list.
  EXPECT_EQ(w.links(false), (std::vector<std::vector<FormId>>{{}}));
}

TEST(TeleportLinks, FewestDoorsFirstAndOnlyTheCurrentObjective) {
  LinksGame w(true);
  // Three doors instead of the chain's eight. The route avoids door 3, so T8 and T8_KEYED get the
  // same list although the lock is still on.
  const std::vector<FormId> via_shortcut{SHORTCUT, forward_door(6), forward_door(7)};
  const std::vector<FormId> to_nine{SHORTCUT, forward_door(6), forward_door(7), forward_door(8)};
  EXPECT_EQ(w.links(false), (std::vector<std::vector<FormId>>{via_shortcut, via_shortcut, to_nine, {}}));
  // The current objective is the first open one; the targets of the other
  // open objective do not count.
  Game& game = w.g.game;
  // 5 is lower than 10 but not open, so 10 stays current and its four targets remain.
  game.quests[QUEST].objectives[5] = ObjectiveState{true, true};
  game.quests[QUEST].objectives[20] = ObjectiveState{true, false};
  EXPECT_EQ(w.links(false).size(), 4u);
  game.quests[QUEST].objectives[10] = ObjectiveState{true, true};
  EXPECT_EQ(w.links(false).size(), 0u);  // objective 20 has no targets
  game.active_quest.reset();
  EXPECT_EQ(w.links(true).size(), 0u);
}

TEST(QuestObjectiveText, ScriptTargetsAndTheCoopQuestline) {
  LinksGame w(false);
  Game& game = w.g.game;
  game.quests[QUEST].objectives[20] = ObjectiveState{true, false};
  game.quests[QUEST].objectives[30] = ObjectiveState{false, false};
  std::vector<ObjectiveTarget> targets = quest_objective_text(game, QUEST);
  // Objective 20 is open too but adds nothing, as its record has no targets.
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[1], (ObjectiveTarget{1, QUEST, 10, T8_KEYED, 1, true}));
  // Targets a script set replace the record's; one the record lacks has no
  // entry: locks count and no conditions.
  const auto script = [&](std::string_view name, std::vector<ScriptValue> args) {
    EXPECT_EQ(call_function_by_name(game, CommandContext{}, name, false, 0, args),
              script::CommandResult{ScriptValue::num(0)})
        << name;
  };
  const ScriptValue quest = ScriptValue::ref(QUEST), objective = ScriptValue::num(10);
  // Leaves T8, T8_KEYED and T9 at indexes 0 to 2, which the next three calls overwrite one by one.
  script("removeobjectivetarget", {quest, objective, ScriptValue::ref(T_HERE)});
  script("setobjectiventhtarget", {quest, objective, ScriptValue::num(0), ScriptValue::ref(T9)});
  script("setobjectiventhtarget", {quest, objective, ScriptValue::num(1), ScriptValue::ref(0x00B59999)});
  script("setobjectiventhtarget", {quest, objective, ScriptValue::num(2), ScriptValue::ref(T8_KEYED)});
  targets = quest_objective_text(game, QUEST);
  // T8_KEYED moved from index 1 to 2 and keeps its ignores_locks 1, while the new form at index 1
  // has 0: the record's entry is matched by target, not by position.
  EXPECT_EQ(targets, (std::vector<ObjectiveTarget>{{0, QUEST, 10, T9, 0, true},
                                                   {1, QUEST, 10, 0x00B59999, 0, true},
                                                   {2, QUEST, 10, T8_KEYED, 1, true}}));
  // A co-op questline reads its own progress, and only for its quest.
  game.modules.get<CoopQuestProgress>().coop_questline = true;
  // Objective 10 is still open in game.quests, but that no longer counts once coop_questline is
  // set.
  EXPECT_TRUE(quest_objective_text(game, QUEST).empty());
  // Here 0 marks an open objective and 1 does not, so only 20 is left.
  game.modules.get<CoopQuestProgress>().coop_quest_state = {{QUEST, {{10, 1}, {20, 0}}}};
  EXPECT_TRUE(quest_objective_text(game, QUEST).empty());  // objective 20 has no targets
  game.modules.get<CoopQuestProgress>().coop_quest_state = {{QUEST, {{10, 0}}}};
  // The three targets set by script still apply; the co-op progress decides only which objectives
  // are open.
  EXPECT_EQ(quest_objective_text(game, QUEST).size(), 3u);
  game.modules.get<CoopQuestProgress>().coop_quest_state = {{0x00B30002, {{10, 0}}}};
  EXPECT_TRUE(quest_objective_text(game, QUEST).empty());
}

// A world of many doors: each call of the links from a script pays for the
// walk of them, so a loop of calls ends within the run's step budget.
TEST(TeleportLinks, AScriptPaysForTheWalkOfTheDoors) {
  testing::DataParts parts = doors_world(false);
  // Adds 4,000 two-way passages, 8,000 doors in all. None leads to a target, so they raise the
  // cost without changing the answer.
  for (std::uint32_t i = 0; i < 4000; ++i) {
    link(parts, 0x00B70000 + i, EXTERIOR, 0x00B80000 + i);
    link(parts, 0x00B80000 + i, 0x00B60000 + i, 0x00B70000 + i);
  }
  testing::add_function_table(parts.data);
  testing::add_jip_names(parts.data, {"GetCurrentQuestObjectiveTeleportLinks"});
  testing::DataGame g(parts);
  Game& game = g.game;
  (*sim::ref_mut(game.sim, 0x14))->cell = EXTERIOR;
  game.active_quest = QUEST;
  game.quests[QUEST].objectives[10] = ObjectiveState{true, false};
  game.config.step_limit = 2000;
  const auto run = [&](const std::string& body) -> std::string {
    // The body must assign a and end with a newline, since SetFunctionValue a follows it directly.
    const std::optional<std::uint32_t> id = compile_script_text(
        game, "Links", "scn LinksFn\narray_var a\nint i\nBegin Function {}\n" + body + "SetFunctionValue a\nEnd\n");
    if (!id) return "no compile";
    const UdfResult r = call_function_nested(game, ScriptValue::ref(*id), {}, {}, std::nullopt, {});
    // The error text becomes the result, so a spent budget can be compared like a link count.
    if (!r) return r.error();
    const script::ArrayEntry* links = r->as_array() ? script::array_get(game.arrays, r->as_array()->id) : nullptr;
    return links != nullptr ? fmt::format("{} links", links->entries.size()) : "no array";
  };
  // The two are T8_KEYED and T_HERE. Their entries differ in lock rule, so this single call pays
  // for two walks and still fits the limit.
  EXPECT_EQ(run("let a := GetCurrentQuestObjectiveTeleportLinks\n"), "2 links");
  // The loop's own statements come to about 400, well under 2,000, so it is the charge for the
  // walks that ends the run.
  EXPECT_EQ(run("while i < 100\n  let i += 1\n  let a := GetCurrentQuestObjectiveTeleportLinks\nloop\n"),
            "step budget of 2000 statements exceeded");
}

}  // namespace
}  // namespace ziz::game
