#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/cell_change.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;

constexpr FormId LOADER = 0x4701, COUNTER = 0x4702, SEEN = 0x4703, LEVELS = 0x4704, LEAVING = 0x4705;

// The rock's script writes a digit into RunsA for each block that runs:
// 1 for OnReset, 2 for OnLoad. An "onload" handler counts into RunsB.
std::unique_ptr<testing::CookedGame> cooked_cells() {
  return testing::cooked_game_with_scripts(
      {
          {LOADER, "Loader",
           "scn Loader\nBegin GameMode\n  set RunsA to RunsA * 10 + 1\nEnd\n"
           "Begin GameMode\n  set RunsA to RunsA * 10 + 2\nEnd\n"},
          {COUNTER, "Counter", "scn Counter\nBegin Function {}\n  set RunsB to RunsB + 1\nEnd\n"},
          {SEEN, "Seen", "scn Seen\nref place\nBegin Function {place}\n  set RunsB to RunsB + 1\nEnd\n"},
          // Each call appends the old level plus 1 as a digit of RunsA.
          {LEVELS, "Levels",
           "scn Levels\nref who\nshort was\nshort now\nBegin Function {who, was, now}\n"
           "  set RunsA to RunsA * 10 + was + 1\nEnd\n"},
          {LEAVING, "Leaving",
           "scn Leaving\nref who\nshort was\nshort now\nBegin Function {who, was, now}\n"
           "  set RunsB to RunsB + 1\nEnd\n"},
      },
      [](snap::GameData& data) {
        snap::CompiledScript& loader = data.scripts[data.script_index.at(LOADER)];
        loader.body.blocks[0].event = BLOCK_ON_RESET;
        loader.body.blocks[1].event = BLOCK_ON_LOAD_EVENT;
        data.base_scripts[sample::ROCK] = LOADER;  // the rock and the door, which the rock disables
        data.cell_placed_refs = {{sample::CELL, {sample::ROCK_REF, sample::DOOR_REF}},
                                     {sample::INTERIOR, {sample::SAFE_REF}}};
        data.script_library.block_names[BLOCK_ON_LOAD_EVENT] = "OnLoad";
      });
}

class CellChange : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = cooked_cells();
  Game g = cooked->new_game();

  void SetUp() override { g.sim.config.respawn_hours = 72.0f; }
  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  void reset_globals() {
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_B, 0));
  }
};

TEST_F(CellChange, LoadBlocksRunForTheCellsThatComeInAndResetBlocksFirstWhenDue) {
  cell_change_update(g, FormSet{sample::CELL});
  EXPECT_EQ(global(RUNS_A), 22.0f);  // OnLoad of the rock and of the disabled door
  EXPECT_TRUE(g.forms.visited_cells.contains(sample::CELL));

  reset_globals();
  cell_change_update(g, FormSet{sample::CELL});  // no change
  EXPECT_EQ(global(RUNS_A), 0.0f);

  cell_change_update(g, FormSet{sample::INTERIOR});
  EXPECT_EQ(g.sim.detached_cells.at(sample::CELL), 3.25f);
  ASSERT_TRUE(sim::set_global(g.sim, sample::DAYS_PASSED, 3.25f + 3));
  cell_change_update(g, FormSet{sample::CELL});
  // The reset first, of the enabled rock only; then both load blocks.
  EXPECT_EQ(global(RUNS_A), 122.0f);
  EXPECT_EQ(g.loaded_cells, FormSet{sample::CELL});
}

TEST_F(CellChange, TheLoadBlocksCanBeSuppressedAndSkipDeletedReferences) {
  g.suppress_load_blocks = true;
  cell_change_update(g, FormSet{sample::CELL});
  EXPECT_EQ(global(RUNS_A), 0.0f);
  g.suppress_load_blocks = false;
  cell_change_update(g, FormSet{});
  ASSERT_TRUE(sim::set_deleted(g.sim, sample::DOOR_REF, true));
  cell_change_update(g, FormSet{sample::CELL});
  EXPECT_EQ(global(RUNS_A), 2.0f);  // the rock alone
}

TEST_F(CellChange, ReferencesMarkedForPurgeGoWithTheirCell) {
  cell_change_update(g, FormSet{sample::CELL, sample::INTERIOR});
  g.purge_on_unload = {sample::PISTOL_REF, sample::SAFE_REF};
  cell_change_update(g, FormSet{sample::INTERIOR});
  EXPECT_EQ(g.purge_on_unload, FormSet{sample::SAFE_REF});
  const sim::RefState* pistol = g.sim.live_ref(sample::PISTOL_REF);
  ASSERT_NE(pistol, nullptr);
  EXPECT_TRUE(pistol->deleted);
  EXPECT_EQ(g.sim.live_ref(sample::SAFE_REF) == nullptr || !g.sim.live_ref(sample::SAFE_REF)->deleted, true);
}

TEST_F(CellChange, AnOnLoadHandlerAlsoHearsTheCellsOtherReferences) {
  cell_change_update(g, FormSet{sample::CELL});
  EXPECT_EQ(global(RUNS_B), 0.0f);
  cell_change_update(g, FormSet{});
  g.event_handlers = {EventHandler{"onload", "OnLoad", {}, ScriptValue::ref(COUNTER), 0, 1, 0}};
  reset_globals();
  cell_change_update(g, FormSet{sample::CELL});
  // The rock and the door from the game data's list, and the four other
  // references of the cell's full list: one event each.
  ASSERT_EQ(cell_references(g, sample::CELL, false).size(), 6u);
  EXPECT_EQ(global(RUNS_B), 6.0f);
  EXPECT_EQ(global(RUNS_A), 22.0f);
}

TEST_F(CellChange, ACellSeenTheFirstTimeTellsTheSeenDataHandlers) {
  g.jg_handlers = {JgHandler{{ScriptValue::ref(sample::CELL)}, ScriptValue::ref(SEEN), 0, 2}};
  g.suppress_load_blocks = true;  // the handlers hear of it all the same
  g.tweaks.bNoLockEncounterZoneLevels = true;
  cell_change_update(g, FormSet{sample::CELL, sample::INTERIOR});
  EXPECT_EQ(global(RUNS_B), 1.0f);  // the filter admits one of the two cells
  EXPECT_TRUE(g.sim.zone_levels_follow_player);
  cell_change_update(g, FormSet{});
  cell_change_update(g, FormSet{sample::CELL});
  EXPECT_EQ(global(RUNS_B), 1.0f);
}

TEST_F(CellChange, ActorsComingAndGoingTellTheProcessLevelHandlers) {
  g.suppress_load_blocks = true;
  // One handler hears every change; a second only the actors that leave.
  g.jg_handlers = {JgHandler{{}, ScriptValue::ref(LEVELS), 0, 3},
                   JgHandler{{std::nullopt, ScriptValue::num(3)}, ScriptValue::ref(LEAVING), 0, 3}};
  cell_change_update(g, FormSet{sample::CELL});
  ASSERT_EQ(loaded_actors(g).size(), 2u);  // the raider and the fixture's other actor
  EXPECT_EQ(global(RUNS_A), 44.0f);        // both came in: from 3 to 0
  EXPECT_EQ(global(RUNS_B), 0.0f);
  cell_change_update(g, FormSet{sample::CELL, sample::INTERIOR});  // no actor there
  EXPECT_EQ(global(RUNS_A), 44.0f);
  cell_change_update(g, FormSet{sample::INTERIOR});
  EXPECT_EQ(global(RUNS_A), 4411.0f);  // and left: from 0 to 3
  EXPECT_EQ(global(RUNS_B), 2.0f);
}

}  // namespace
}  // namespace ziz::game
