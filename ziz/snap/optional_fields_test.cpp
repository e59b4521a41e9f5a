#include "ziz/snap/optional_fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// Boxes a pool makes share blocks, each freed with the last of its boxes:
// boxes outlive their pool, die in any order, move and copy as any box, and
// a box reset and made again is a box of its own. Under the address
// sanitizer a block freed early is a use after free, one never freed a leak.
TEST(OptionalFields, PooledBoxesOutliveTheirPoolAndEachOther) {
  const auto id = [](std::size_t i) { return "an editor id past the short-text buffer " + std::to_string(i); };
  std::vector<PlacedRef> refs(700);  // past the first blocks and a full-sized one
  {
    BoxPool<RefExtras> pool;
    for (std::size_t i = 0; i < refs.size(); ++i) {
      RefExtras& x = refs[i].extras.edit(pool);
      EXPECT_EQ(&x, &refs[i].extras.edit(pool)) << "a held box is not made again";
      x.editor_id = id(i);
      x.count = static_cast<std::int32_t>(i);
    }
  }
  PlacedRef copy = refs[5];
  EXPECT_EQ(copy, refs[5]);
  EXPECT_NE(&*copy.extras, &*refs[5].extras);
  PlacedRef moved = std::move(refs[300]);
  EXPECT_FALSE(refs[300].extras.boxed());
  refs[7] = refs[8];  // a pooled box assigned over by a copy
  refs[9] = std::move(refs[10]);
  refs[11].extras.reset();
  refs[11].extras.edit().count = -1;
  for (std::size_t i = 0; i < refs.size(); i += 2) refs[i].extras.reset();  // every block loses some
  refs.erase(refs.begin() + 400, refs.end());  // the last blocks lose all
  for (std::size_t i = 13; i < 300; i += 2) {
    ASSERT_TRUE(refs[i].extras->editor_id);
    EXPECT_EQ(*refs[i].extras->editor_id, id(i));
  }
  EXPECT_EQ(*refs[9].extras->editor_id, id(10));
  EXPECT_EQ(refs[11].extras->count, -1);
  refs.clear();
  EXPECT_EQ(*moved.extras->editor_id, id(300));
  EXPECT_EQ(copy.extras->count, 5);

  BoxPool<RefExtras> unused;  // a pool that made nothing holds nothing
}

// A small list holds its first values in line and the rest in a heap block;
// each way it can be filled, copied, moved and compared keeps the values of
// a vector filled the same way.
TEST(OptionalFields, SmallListsReadAsVectors) {
  using List = SmallList<ActivateParent, 1>;
  static_assert(sizeof(List) == 16);
  const auto values = [](std::size_t n) {
    std::vector<ActivateParent> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back({static_cast<std::uint32_t>(0x100 + i), 0.5f * i});
    return v;
  };
  const auto same = [](const List& l, const std::vector<ActivateParent>& v) {
    return l.size() == v.size() && std::equal(l.begin(), l.end(), v.begin(), v.end());
  };
  for (const std::size_t n : {0u, 1u, 2u, 3u, 9u}) {
    const std::vector<ActivateParent> v = values(n);
    List pushed;
    for (const ActivateParent& a : v) pushed.push_back(a);
    List assigned;
    assigned = v;
    List sized;
    sized.resize(n);
    for (std::size_t i = 0; i < n; ++i) sized[i] = v[i];
    for (const List* l : {&pushed, &assigned, &sized}) EXPECT_TRUE(same(*l, v)) << n;
    EXPECT_EQ(pushed, assigned);
    EXPECT_EQ(pushed.empty(), n == 0);

    List copy = pushed;
    EXPECT_TRUE(n < 2 || copy.data() != pushed.data()) << "a heap block is not shared";
    List moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(same(moved, v)) << n;
    for (const std::size_t m : {0u, 1u, 2u, 12u}) {  // over shorter and longer lists
      List over = moved;
      over = values(m);
      EXPECT_TRUE(same(over, values(m))) << n << " over " << m;
      over = moved;
      EXPECT_TRUE(same(over, v)) << n << " then " << m;
      List other;
      other = values(m);
      over = std::move(other);
      EXPECT_TRUE(same(over, values(m))) << n << " moved over " << m;
    }
    List& self = moved;
    moved = self;
    EXPECT_TRUE(same(moved, v)) << n;
    if (n > 0) {
      // A value of the list pushed onto it as it outgrows its block.
      List grown = pushed;
      while (grown.size() < grown.capacity()) grown.push_back(v[0]);
      grown.push_back(grown.back());
      EXPECT_EQ(grown.back(), grown[grown.size() - 2]);
      EXPECT_NE(grown, pushed);
    }
  }
  EXPECT_NE((List{{1, 0.0f}}), (List{{2, 0.0f}}));
  EXPECT_NE((List{{1, 0.0f}}), (List{{1, 0.0f}, {1, 0.0f}}));
  List one = {{}};
  EXPECT_EQ(one.size(), 1u);
  one = {};
  EXPECT_TRUE(one.empty());
}

}  // namespace
}  // namespace ziz::snap
