#include "ziz/sim/world/cell_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/cpu_time.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class Cells : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {});

  std::vector<FormId> in(FormId cell) const {
    std::vector<FormId> out;
    live_refs_in_cell(w, cell, out);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Cells, BuiltFromLiveReferencesOnFirstQuery) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  ASSERT_TRUE(ref_mut(w, SAFE_REF));
  ASSERT_TRUE(ref_mut(w, PLAYER_REF));               // no cell
  EXPECT_TRUE(w.cell_index->index.pending.empty());  // nothing queued before the build
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF}));
  EXPECT_EQ(in(INTERIOR), (std::vector<FormId>{SAFE_REF}));
  const CellIndex& ix = w.cell_index->index;
  EXPECT_EQ(ix.ref_cell.at(PLAYER_REF).cell, std::nullopt);
  EXPECT_EQ(ix.ref_cell.size(), 3u);
}

// A reference whose first live state is made once the index is built is
// queued by that first touch, and the next query files it where it stands.
TEST_F(Cells, AStateMadeAfterTheBuildIsFiledByTheNextQuery) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF}));
  ASSERT_FALSE(w.live_refs.contains(ROCK_REF));
  ASSERT_TRUE(ref_mut(w, ROCK_REF));
  EXPECT_EQ(w.cell_index->index.pending, (std::vector<FormId>{ROCK_REF}));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF, ROCK_REF}));
}

TEST_F(Cells, MovesDeletionsAndRepeatedQueues) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF}));
  RefState* chest = *ref_mut(w, CHEST_REF);
  chest->cell = CELL_WEST;
  ASSERT_TRUE(ref_mut(w, CHEST_REF));  // queued twice, filed once
  EXPECT_EQ(in(CELL), (std::vector<FormId>{}));
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{CHEST_REF}));
  EXPECT_FALSE(w.cell_index->index.cell_refs.contains(CELL));

  // Deleted references stay filed; filtering is the caller's.
  chest = *ref_mut(w, CHEST_REF);
  chest->deleted = true;
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{CHEST_REF}));

  // Losing its cell, then its live state.
  chest->cell.reset();
  note_ref_changed(w, CHEST_REF);
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{}));
  EXPECT_EQ(w.cell_index->index.ref_cell.at(CHEST_REF).cell, std::nullopt);
  w.live_refs.erase(CHEST_REF);
  w.live_ids.erase(CHEST_REF);
  note_ref_changed(w, CHEST_REF);
  in(CELL);
  EXPECT_FALSE(w.cell_index->index.ref_cell.contains(CHEST_REF));
}

// Changes of one reference in a row queue it once; a change after another
// reference's, or after a query drained the queue, queues it again; each
// query files it where it then is.
TEST_F(Cells, AReferenceChangedInARowIsQueuedOnceAndFiledWhereItEndsUp) {
  for (FormId id : {CHEST_REF, ROCK_REF}) ASSERT_TRUE(ref_mut(w, id));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF, ROCK_REF}));
  const std::vector<FormId>& pending = w.cell_index->index.pending;
  (*ref_mut(w, CHEST_REF))->cell = CELL_WEST;
  (*ref_mut(w, CHEST_REF))->cell = INTERIOR;
  ASSERT_TRUE(ref_mut(w, ROCK_REF));
  (*ref_mut(w, CHEST_REF))->cell = CELL_WEST;
  EXPECT_EQ(pending, (std::vector<FormId>{CHEST_REF, ROCK_REF, CHEST_REF}));
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{CHEST_REF}));
  EXPECT_EQ(in(INTERIOR), (std::vector<FormId>{}));
  EXPECT_TRUE(pending.empty());

  (*ref_mut(w, CHEST_REF))->cell = CELL;
  EXPECT_EQ(pending, (std::vector<FormId>{CHEST_REF}));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF, ROCK_REF}));
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{}));
}

// A change of more references than the index filed at its last query, and
// some room, drops the queue and the index with it: the next query builds
// it from the live states, each where it now stands. Built again, the index
// queues as many changes as it now files.
TEST_F(Cells, AMassChangeIsFiledByTheNextBuild) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF}));
  (*ref_mut(w, CHEST_REF))->cell = CELL_WEST;
  std::vector<FormId> rocks;
  for (std::size_t i = 0; i < CELL_QUEUE_ROOM + 10; ++i) rocks.push_back(*place_at(w, ROCK, INTERIOR, {}, {}, 1));
  const CellIndex& ix = w.cell_index->index;
  EXPECT_LE(ix.pending.size(), CELL_QUEUE_ROOM + 1);
  EXPECT_EQ(in(CELL), (std::vector<FormId>{}));
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{CHEST_REF}));
  EXPECT_EQ(in(INTERIOR), rocks);

  for (FormId rock : rocks) (*ref_mut(w, rock))->cell = CELL;
  EXPECT_EQ(ix.pending.size(), rocks.size());
  EXPECT_EQ(in(INTERIOR), (std::vector<FormId>{}));
  EXPECT_EQ(in(CELL), rocks);
  EXPECT_EQ(in(CELL_WEST), (std::vector<FormId>{CHEST_REF}));
}

// A taking moves every live state out of the world: its cell index then
// files none, neither a reference filed when it was built nor one queued
// after.
TEST_F(Cells, ATakingLeavesNoReferenceFiled) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF}));
  ASSERT_TRUE(ref_mut(w, SAFE_REF));
  ASSERT_FALSE(w.cell_index->index.pending.empty());
  const SimState taken = take_snapshot_world(w);
  EXPECT_EQ(taken.refs.size(), 2u);
  EXPECT_TRUE(w.cell_index->index.pending.empty());
  EXPECT_EQ(in(CELL), (std::vector<FormId>{}));
  EXPECT_EQ(in(INTERIOR), (std::vector<FormId>{}));
}

TEST_F(Cells, SwapRemoveKeepsTheOthers) {
  for (FormId id : {CHEST_REF, RAIDER_REF, ROCK_REF, PISTOL_REF}) ASSERT_TRUE(ref_mut(w, id));
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF, RAIDER_REF, ROCK_REF, PISTOL_REF}));
  (*ref_mut(w, RAIDER_REF))->cell = INTERIOR;
  EXPECT_EQ(in(CELL), (std::vector<FormId>{CHEST_REF, ROCK_REF, PISTOL_REF}));
  EXPECT_EQ(in(INTERIOR), (std::vector<FormId>{RAIDER_REF}));
}

// References leaving a crowded cell one by one, in any order, leave each
// cell's list exactly the references still in it.
TEST_F(Cells, ACrowdedCellEmptiesInAnyOrder) {
  std::vector<FormId> rocks;
  for (int i = 0; i < 40; ++i) rocks.push_back(*place_at(w, ROCK, CELL, {}, {}, 1));
  std::vector<FormId> stay = rocks, gone;
  for (std::size_t step = 0; step < rocks.size(); ++step) {
    // Every seventh, from the front then the back by turns.
    const std::size_t at = (step * 7) % stay.size();
    const FormId moving = stay[at];
    stay.erase(stay.begin() + static_cast<std::ptrdiff_t>(at));
    gone.push_back(moving);
    (*ref_mut(w, moving))->cell = step % 2 == 0 ? CELL_WEST : INTERIOR;
    if (step % 3 == 0) (*ref_mut(w, stay.empty() ? moving : stay.front()))->pos[0] += 1;
    ASSERT_EQ(in(CELL), stay) << step;
  }
  EXPECT_EQ(in(CELL_WEST).size() + in(INTERIOR).size(), rocks.size());
}

// Leaving a cell costs the same however many references stand in it, so
// moving every reference out of a crowded cell is linear work.
TEST(CellsCost, EmptyingACrowdedCellCostsWhatItMoves) {
  const testing::SnapWorld snap = testing::sample_snap_world();
  const auto empty_time = [&](int refs) {
    World w = new_world(snap.sim, snap.world, {});
    std::vector<FormId> rocks;
    for (int i = 0; i < refs; ++i) rocks.push_back(*place_at(w, ROCK, CELL, {}, {}, 1));
    std::vector<FormId> out;
    live_refs_in_cell(w, CELL, out);
    const auto start = ziz::testing::process_cpu_time();
    for (FormId id : rocks) (*ref_mut(w, id))->cell = CELL_WEST;
    out.clear();
    live_refs_in_cell(w, CELL_WEST, out);
    const auto spent = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(out.size(), rocks.size());
    return spent;
  };
  const auto small = empty_time(2000);
  const auto large = empty_time(64000);
  EXPECT_LT(large, 64 * ziz::testing::at_least_a_tick(small));
}

}  // namespace
}  // namespace ziz::sim
