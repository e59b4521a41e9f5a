// The kept item records against a search of every base: ids that share a
// slot in turn, ids of no base, items that are not items, and a second
// table of bases with the same ids, whose records must not be taken for the
// first's.

#include <gtest/gtest.h>

#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/game/convert/item_bases.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

snap::SimData bases_every(std::uint32_t step) {
  snap::SimData sim;
  for (std::uint32_t id = 0x100; id < 0x100 + 600; id += step) {
    snap::BaseRecord b;
    b.form_id = id;
    if (id % 3 == 0) b.data = snap::BasePlain{};
    else b.data = snap::BaseItem{};
    sim.bases.emplace(id, std::move(b));
  }
  return sim;
}

TEST(ItemBases, FindsWhatASearchOfEveryBaseFinds) {
  const snap::SimData first = bases_every(1), second = bases_every(2);
  ItemBases kept;
  ChaCha8 rng = ChaCha8::from_seed(3);
  for (int i = 0; i < 5000; ++i) {
    // Runs of one item, then ids far more than the slots, some of no base.
    const std::uint32_t draw = rng.next_u32();
    const std::uint32_t id = 0xF0 + (draw % 4 == 0 ? draw / 4 % 700 : draw / 4 % 3);
    const snap::SimData& sim = draw / 2048 % 8 == 0 ? second : first;
    SCOPED_TRACE(::testing::Message() << std::hex << id << (&sim == &second ? " second" : " first"));
    ASSERT_EQ(kept.record(sim, id), sim::base_record(sim, id));
    ASSERT_EQ(kept.item_data(sim, id), sim::base_data_static(sim, id));
  }
}

}  // namespace
}  // namespace ziz::game
