// The handled-forms set against a tree set through a long run of inserts:
// ascending runs broken by ids below them, ids that collide in few slots,
// the all-ones id that marks an empty slot, and growth while ids are looked
// up between inserts.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/game/convert/handled_ids.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(HandledIds, HoldsWhatATreeSetHoldsThroughGrowth) {
  HandledIds ids;
  std::set<std::uint32_t> model;
  ChaCha8 rng = ChaCha8::from_seed(11);
  std::uint32_t ascending = 0x00100000;
  const auto draw = [&]() -> std::uint32_t {
    switch (rng.next_u32() % 6) {
      case 0: return 0xFFFFFFFFu - rng.next_u32() % 3;  // the empty mark and its neighbours
      case 1: return rng.next_u32() % 64;               // 0 among them
      case 2: return 0xFF000000u + rng.next_u32() % 3000;
      case 3: return rng.next_u32();
      default: return ascending += rng.next_u32() % 3;  // runs in file order, some ids again
    }
  };
  for (int i = 0; i < 6000; ++i) {
    const std::uint32_t id = draw();
    ASSERT_EQ(ids.insert(id), model.insert(id).second) << id;
    ASSERT_FALSE(ids.insert(id)) << id;
    if (i % 211 == 0) {
      for (int k = 0; k < 200; ++k) {
        const std::uint32_t probe = draw();
        ASSERT_EQ(ids.contains(probe), model.contains(probe)) << probe;
      }
    }
  }
  EXPECT_EQ(ids.size(), model.size());
  EXPECT_EQ(ids.sorted(), std::vector<std::uint32_t>(model.begin(), model.end()));
}

TEST(HandledIds, EmptySetHoldsNothing) {
  const HandledIds ids;
  EXPECT_TRUE(ids.empty());
  for (std::uint32_t probe : {0u, 1u, 0xFFFFFFFFu}) EXPECT_FALSE(ids.contains(probe)) << probe;
  EXPECT_TRUE(ids.sorted().empty());
}

}  // namespace
}  // namespace ziz::game
