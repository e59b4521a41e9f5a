// The flat id set against a tree set: ids from a narrow range, so that probe
// runs meet and wrap while the array grows, with 0 and the top id among them
// (0 marks a free slot inside).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/id_set.hpp"

namespace ziz {
namespace {

TEST(IdSet, FollowsATreeSetThroughInsertsAndLookups) {
  const ScopedHashKey scope(HashKey{0x3333, 0x4444});
  ChaCha8 rng = ChaCha8::from_seed(11);
  IdSet set;
  std::set<std::uint32_t> model;
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t r = rng.next_u32();
    // Mostly a narrow range near the top of the id space, now and then 0 or 0xFFFFFFFF.
    std::uint32_t id = 0xFFFFF000u + r % 3000u;
    if (r % 97 == 0) id = 0;
    if (r % 89 == 0) id = 0xFFFFFFFFu;
    if (rng.next_u32() % 3 == 0) {
      EXPECT_EQ(set.contains(id), model.contains(id)) << id;
    } else {
      EXPECT_EQ(set.insert(id), model.insert(id).second) << id;
    }
    ASSERT_EQ(set.size(), model.size());
  }
  for (std::uint32_t id = 0xFFFFE000u; id != 0; ++id) ASSERT_EQ(set.contains(id), model.contains(id)) << id;
  EXPECT_EQ(set.contains(0), model.contains(0));
  EXPECT_EQ(set.sorted(), std::vector<std::uint32_t>(model.begin(), model.end()));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(0));
  EXPECT_FALSE(set.contains(0xFFFFFFFFu));
}

}  // namespace
}  // namespace ziz
