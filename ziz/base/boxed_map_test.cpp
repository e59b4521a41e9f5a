/*
 * Runs the same fixed pseudo-random writes on a BoxedMap and a plain std::map and compares the two
 * after each step. A second test pins down the states around a missing box: never written, emptied
 * by erasing, and copied.
 */
#include "ziz/base/boxed_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ziz {
namespace ZIZ_FILE_LOCAL {

using Boxed = BoxedMap<std::uint32_t, std::string>;
using Plain = std::map<std::uint32_t, std::string>;

TEST(BoxedMap, FollowsAMapThroughEveryWrite) {
  // A scrambled run of writes and erases, emptied now and then, against the
  // map it stands for.
  Boxed boxed;
  Plain plain;
  std::uint32_t x = 12345;
  for (int i = 0; i < 4000; ++i) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run and a failing step number
    // can be reproduced.
    x = x * 1103515245u + 12345u;
    const std::uint32_t key = (x >> 16) % 40;
    switch ((x >> 8) % 6) {
      case 0: boxed.insert_or_assign(key, std::to_string(i)); plain.insert_or_assign(key, std::to_string(i)); break;
      case 1: boxed[key] += "a"; plain[key] += "a"; break;
      case 2: boxed.try_emplace(key, "t"); plain.try_emplace(key, "t"); break;
      case 3: EXPECT_EQ(boxed.erase(key), plain.erase(key)); break;
      case 4:
        // Erasing by iterator goes straight through the box, so it needs a found entry; without a
        // box, find gives end() and the branch is skipped.
        if (auto it = boxed.find(key); it != boxed.end()) {
          boxed.erase(it);
          plain.erase(key);
        }
        break;
      default:
        if (i % 97 == 0) {
          boxed.clear();
          plain.clear();
        }
        break;
    }
    ASSERT_EQ(boxed.map(), plain) << i;
    ASSERT_EQ(boxed.size(), plain.size());
    ASSERT_EQ(boxed.contains(key), plain.contains(key));
  }
}

TEST(BoxedMap, EmptyReadsAsAnEmptyMapAndCopiesAreDeep) {
  Boxed none;
  EXPECT_TRUE(none.empty());
  // Comparable only because both iterators come from the same shared empty map.
  EXPECT_EQ(none.find(3), none.end());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(std::as_const(none).find(3), std::as_const(none).end());
  EXPECT_EQ(none.erase(3), 0u);

  // Emptied by erasing is equal to never written.
  Boxed emptied;
  emptied[1] = "x";
  emptied.erase(1);
  EXPECT_EQ(emptied, none);
  EXPECT_EQ(emptied.begin(), emptied.end());

  Boxed a = Plain{{1, "one"}, {2, "two"}};
  Boxed b = a;
  b[1] = "uno";
  EXPECT_EQ(a.at(1), "one");
  EXPECT_EQ(b.at(1), "uno");
  EXPECT_NE(a, b);
  // Binds through the implicit conversion to the held map, without copying it.
  const Plain& seen = a;
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace ziz
