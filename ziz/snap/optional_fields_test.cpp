#include "ziz/snap/optional_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/snap_world_fixtures.hpp"
#include "ziz/snap/placed_ref.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

TEST(OptionalFields, PackedScalarsReadAsOptionals) {
  PackedOptional<std::uint32_t> id;
  EXPECT_FALSE(id);
  EXPECT_EQ(id, std::nullopt);
  EXPECT_EQ(id.value_or(9), 9u);
  EXPECT_THROW((void)id.value(), std::bad_optional_access);
  id = 0xFFFFFFFFu;
  EXPECT_TRUE(id.has_value());
  EXPECT_EQ(*id, 0xFFFFFFFFu);
  EXPECT_NE(id, -1);  // a form id is not a negative number
  EXPECT_EQ(std::optional<std::uint32_t>(id), 0xFFFFFFFFu);
  id = std::optional<std::uint32_t>{};
  EXPECT_EQ(id, std::optional<std::uint32_t>{});

  // Absent and present zero differ; a stale value behind an absent field is
  // not compared.
  PackedOptional<float> a, b = 0.0f;
  EXPECT_NE(a, b);
  b = std::nullopt;
  EXPECT_EQ(a, b);
  // As with std::optional, a NaN is unequal to itself.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(PackedOptional<float>(nan), PackedOptional<float>(nan));
}

TEST(OptionalFields, BoxedRecordsCopyDeep) {
  PlacedRef door = testing::full_placed_ref();
  ASSERT_TRUE(door.extras.boxed() && door.extras->teleport);
  PlacedRef copy = door;
  EXPECT_EQ(copy, door);
  EXPECT_NE(&*copy.extras, &*door.extras);
  copy.extras.edit().teleport->door += 1;
  copy.extras.edit().editor_id->append("X");
  EXPECT_NE(copy, door);
  EXPECT_EQ(door, testing::full_placed_ref());

  copy = door;  // assigning over present boxes
  EXPECT_EQ(copy, door);
  copy.extras.edit().teleport = std::nullopt;
  copy.extras.edit().activate_parents = {};
  EXPECT_EQ(door.extras->activate_parents.size(), 2u);
  EXPECT_NE(copy, door);
  PlacedRef moved = std::move(copy);
  EXPECT_FALSE(moved.extras->teleport);
  EXPECT_EQ(*moved.extras->editor_id, *door.extras->editor_id);
}

// Reading the extras of a reference without them makes no box, and a box
// holding only defaults is no extra data.
TEST(OptionalFields, FieldBoxesReadAsDefaultsUntilWritten) {
  PlacedRef bare, boxed;
  EXPECT_FALSE(bare.extras->teleport);
  EXPECT_EQ(bare.extras->count, std::nullopt);
  EXPECT_EQ(bare.count_or_default(), 1);
  EXPECT_FALSE(bare.extras.boxed());
  boxed.extras.edit();
  EXPECT_TRUE(boxed.extras.boxed());
  EXPECT_EQ(bare, boxed);
  boxed.extras.edit().count = 0;
  EXPECT_NE(bare, boxed);
  EXPECT_EQ(boxed.count_or_default(), 0);
  bare = boxed;
  EXPECT_EQ(bare, boxed);
  boxed.extras.reset();
  EXPECT_EQ(bare.extras->count, 0);
}

// A box lies wherever its record puts it, at any byte: copies, moves and
// assignments of boxes at odd addresses keep each value and free each box
// once.
TEST(OptionalFields, BoxesWorkAtAnyByte) {
  struct Odd {
    char lead = 0;
    BoxedOptional<std::string> name;
    BoxedFields<RefExtras> extras;
  };
  static_assert(alignof(Odd) == 1 && sizeof(Odd) % 2 == 1);
  const std::string long_name(40, 'n');  // past the short-string buffer
  std::vector<Odd> odd(3);
  odd[0].name = long_name;
  odd[0].extras.edit().count = 3;
  odd[1] = odd[0];
  EXPECT_NE(&*odd[1].name, &*odd[0].name);
  odd[2] = std::move(odd[1]);
  EXPECT_FALSE(odd[1].name);
  EXPECT_FALSE(odd[1].extras.boxed());
  odd[0] = odd[0];
  Odd& same = odd[0];
  odd[0] = std::move(same);  // a box moved onto itself keeps its value
  odd.reserve(odd.capacity() + 1);  // moves each to a new place
  for (const std::size_t i : {0u, 2u}) {
    ASSERT_TRUE(odd[i].name);
    EXPECT_EQ(*odd[i].name, long_name);
    EXPECT_EQ(odd[i].extras->count, 3);
  }
  odd[2].name.emplace("other");
  odd[2].name = std::nullopt;
  EXPECT_FALSE(odd[2].name);
}

}  // namespace
}  // namespace ziz::snap
