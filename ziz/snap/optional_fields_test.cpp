#include "ziz/snap/optional_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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
  copy.editor_id->append("X");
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
  EXPECT_EQ(*moved.editor_id, *door.editor_id);
  EXPECT_EQ(moved.editor_id, door.editor_id.value());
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

}  // namespace
}  // namespace ziz::snap
