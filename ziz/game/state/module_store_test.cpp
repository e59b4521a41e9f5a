#include "ziz/game/state/module_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

struct Counter {
  int value = 0;
};
struct Names {
  std::string first;
};
// Counts its destructions, so the store is seen to free what it made.
struct Tracked {
  static inline int destroyed = 0;
  ~Tracked() { ++destroyed; }
};

TEST(ModuleStore, EachTypeHasOneStateMadeOnFirstUseAndFreedWithTheStore) {
  Tracked::destroyed = 0;
  {
    ModuleStore store;
    EXPECT_EQ(store.find<Counter>(), nullptr);
    store.get<Counter>().value = 7;
    store.get<Names>().first = "Veronica";
    store.get<Tracked>();
    EXPECT_EQ(store.get<Counter>().value, 7);
    EXPECT_EQ(&store.get<Counter>(), store.find<Counter>());
    EXPECT_EQ(std::as_const(store).find<Names>()->first, "Veronica");

    // A moved store hands its states over, at the same addresses.
    Counter* before = store.find<Counter>();
    ModuleStore moved = std::move(store);
    EXPECT_EQ(moved.find<Counter>(), before);
    EXPECT_EQ(Tracked::destroyed, 0);
  }
  EXPECT_EQ(Tracked::destroyed, 1);
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::game
