// Two worlds built from the same snapshot, each with its tables under another
// hash key, save the same state: nothing the world writes depends on the
// order its hash tables keep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/sim_state_text.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId FIRST_ROCK = 0x10000;
constexpr std::uint32_t ROCKS = 3000;

struct Played {
  std::string saved;
  std::vector<FormId> keyed_order;  // the order of a table the world keeps under the key
};

// Everything, from reading the snapshot on, is made under `key`.
Played play(const HashKey& key) {
  ScopedHashKey scope(key);
  snap::WorldData placed = testing::sample_world_data();
  for (std::uint32_t i = 0; i < ROCKS; ++i) {
    snap::PlacedRef p;
    p.signature = testing::sig("REFR");
    p.base = ROCK;
    p.set_cell(i % 2 ? CELL : CELL_WEST);
    p.pos = {static_cast<float>(i), static_cast<float>(i % 17), 0};
    placed.refs.emplace(FIRST_ROCK + i, p);
    placed.cell_refs.append(*p.cell(), FIRST_ROCK + i);
  }
  const testing::SnapWorld snap = testing::written_snap_world(testing::sample_sim_data(), placed);
  World w = new_world(snap.sim, snap.world, {.seed = 9});
  for (std::uint32_t i = 0; i < ROCKS; ++i) {
    const FormId id = FIRST_ROCK + i;
    if (i % 3 == 0) {
      EXPECT_TRUE(set_enabled(w, id, false));
    }
    if (i % 5 == 0) {
      EXPECT_TRUE(ref_mut(w, id));
    }
    if (i % 7 == 0) {
      EXPECT_TRUE(set_deleted(w, id, true));
    }
  }
  for (int i = 0; i < 200; ++i)
    EXPECT_TRUE(place_at(w, STIMPAK, CELL, {static_cast<float>(i), 1, 2}, {}, 1 + i % 4));
  EXPECT_TRUE(add_item(w, CHEST_REF, STIMPAK, 3, AddCondition::keep()));
  std::vector<FormId> in_cell;
  live_refs_in_cell(w, CELL, in_cell);  // builds the cell index from the live table

  Played out;
  out.saved = testing::sim_state_text(testing::snapshot_world(w));
  for (const auto& [id, cell] : w.cell_index->index.ref_cell) out.keyed_order.push_back(id);
  return out;
}

TEST(HashOrder, TwoKeysSaveTheSameWorld) {
  const Played a = play(HashKey{0x0123456789ABCDEFull, 0x0F1E2D3C4B5A6978ull});
  const Played b = play(HashKey{0xFEDCBA9876543210ull, 0x1122334455667788ull});
  // The tables really hold their entries in two orders ...
  ASSERT_EQ(a.keyed_order.size(), b.keyed_order.size());
  EXPECT_NE(a.keyed_order, b.keyed_order);
  // ... and the saved worlds are the same text.
  EXPECT_EQ(a.saved, b.saved);
  EXPECT_NE(a.saved.find("\"enabled\":false"), std::string::npos);
}

}  // namespace
}  // namespace ziz::sim
