/*
 * Checks the inventory operations by comparing whole stack lists, so the order of stacks is tested
 * along with their counts. Small builders make the attribute sets, and `worn` and `live` can wrap
 * another set to combine them. Inserts are also run against a plain model that uses `merge_stack`,
 * to show that the cached lookup changes speed and not results. The remaining cases cover taking,
 * equipping, changes to single units and the live state, including requests for more than is held
 * or for items not held.
 */
#include "ziz/sim/inventory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

#include "testing/cpu_time.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

constexpr FormId GUN = 0x100;

ItemExtra plain() { return {}; }
ItemExtra with_condition(float c) {
  ItemExtra e;
  e.condition = c;
  return e;
}
ItemExtra owned(FormId owner) {
  ItemExtra e;
  e.owner = owner;
  return e;
}
ItemExtra worn(ItemExtra e = {}) {
  e.equipped = true;
  return e;
}
ItemExtra live(ItemExtra e = {}) {
  e.live = true;
  return e;
}

// Returns a copy, so later operations do not alter what a test holds, and an empty list for an
// item with no entry.
ItemStacks stacks(const Inventory& inv, FormId item) {
  auto it = inv.items.find(item);
  return it == inv.items.end() ? ItemStacks{} : it->second;
}

// The plain stack takes both plain inserts, 2 + 1 = 3, although the conditioned stack was added in
// between.
TEST(InventoryInsert, PlainStackLeadsAndCountsSaturate) {
  Inventory inv;
  EXPECT_EQ(insert_items(inv, GUN, 2, plain()), 2);
  EXPECT_EQ(insert_items(inv, GUN, 1, with_condition(0.5f)), 3);
  EXPECT_EQ(insert_items(inv, GUN, 1, plain()), 4);
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{3, plain()}, {1, with_condition(0.5f)}}));

  Inventory full;
  insert_items(full, GUN, std::numeric_limits<std::int32_t>::max(), plain());
  // 2147483647 + 5 must stop at the largest count and stay in the same stack, not spill into a
  // second one.
  insert_items(full, GUN, 5, plain());
  EXPECT_EQ(stacks(full, GUN), (ItemStacks{{std::numeric_limits<std::int32_t>::max(), plain()}}));
  // Two full stacks of one item count as a full count, not a wrapped one.
  EXPECT_EQ(insert_items(full, GUN, std::numeric_limits<std::int32_t>::max(), with_condition(0.5f)),
            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(item_units(full, GUN), std::numeric_limits<std::int32_t>::max());
}

// A refused insert reports the present total, 2 for the held item and 0 for the other. It must
// leave no trace: neither an `owned(9)` stack nor a map entry for 0x200.
TEST(InventoryInsert, CountsBelowOneAddNothing) {
  Inventory inv;
  insert_items(inv, GUN, 2, plain());
  for (std::int32_t n : {0, -3, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(insert_items(inv, GUN, n, owned(9)), 2) << n;
    EXPECT_EQ(insert_items(inv, 0x200, n, plain()), 0) << n;
  }
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{2, plain()}}));
  EXPECT_FALSE(inv.items.contains(0x200));
}

TEST(InventoryInsert, NanConditionsNeverMerge) {
  Inventory inv;
  float nan = std::numeric_limits<float>::quiet_NaN();
  insert_items(inv, GUN, 1, with_condition(nan));
  insert_items(inv, GUN, 1, with_condition(nan));
  EXPECT_EQ(inv.items.at(GUN).size(), 2u);
}

// What insert_items must keep doing: the first equal stack takes the units,
// else a plain stack goes first and any other last; the total is the
// wrapping sum of every stack.
std::int32_t reference_insert(ItemStacks& model, std::int32_t n, const ItemExtra& key) {
  // The test using this makes 3000 inserts of at most 3 units each, so the total stays far below
  // 2^31 and the wrapping sum here agrees with the clamped one from `insert_items`.
  if (n >= 1) merge_stack(model, key, n);
  std::uint32_t sum = 0;
  for (const ItemStack& st : model) sum += static_cast<std::uint32_t>(st.count);
  return static_cast<std::int32_t>(sum);
}

// Stacks alike to the bit, so that NaN conditions compare too.
bool identical(const ItemStacks& a, const ItemStacks& b) {
  // Comparing bits also tells -0 from 0, so the merged zero stack must keep the sign of the unit
  // that started it.
  auto bits = [](const std::optional<float>& c) { return c ? std::optional(std::bit_cast<std::uint32_t>(*c)) : std::nullopt; };
  return std::ranges::equal(a, b, [&](const ItemStack& x, const ItemStack& y) {
    return x.count == y.count && bits(x.extra.condition) == bits(y.extra.condition) && x.extra.owner == y.extra.owner &&
           x.extra.equipped == y.extra.equipped && x.extra.mods == y.extra.mods && x.extra.live == y.extra.live &&
           x.extra.magazine == y.extra.magazine;
  });
}

TEST(InventoryInsert, ManyStacksOfOneItemAsOneAtATime) {
  // Attributes that repeat in a scrambled order, among them -0 and 0 (one
  // stack), NaN (never merged), plain units and equipped ones, with other
  // operations in between that change the stacks behind the inserts' back.
  Inventory inv;
  ItemStacks model;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t i = 0; i < 3000; ++i) {
    // A fixed multiplier and the top 12 bits give values from 0 to 4095 that are the same on every
    // run. For `i` = 1, `r` is 2531: 2531 % 7 picks case 4, the owner is 2531 % 13 = 9, and `n` is
    // 2531 % 4 = 3.
    const std::uint32_t r = (i * 2654435761u) >> 20;
    ItemExtra key;
    switch (r % 7) {
      case 0: break;  // plain
      case 1: key.condition = static_cast<float>(r % 50) / 50.0f; break;
      case 2: key.condition = (r % 2) != 0 ? -0.0f : 0.0f; break;
      case 3: key.condition = nan; break;
      // The owner can come out as 0, which must stay a different stack from one with no owner.
      case 4: key.owner = r % 13; break;
      case 5: key = worn(with_condition(0.25f * static_cast<float>(r % 4))); break;
      default: key.magazine = r % 5; key.mods = static_cast<std::uint8_t>(r % 3); break;
    }
    const std::int32_t n = static_cast<std::int32_t>(r % 4);  // 0 adds nothing
    SCOPED_TRACE(i);
    // Each total is checked at once, so a lookup that goes wrong fails at the insert that shows
    // it. The full lists are compared only after the loop.
    ASSERT_EQ(insert_items(inv, GUN, n, key), reference_insert(model, n, key));
    // True six times, at 250, 750 and so on up to 2750, so inserts follow each disturbance.
    if (i % 500 == 250) {
      // Taken units, and an edit of the stacks by hand that says so after.
      take_items(inv, GUN, 3, {});
      ItemStacks& held = inv.items.at(GUN);
      held.back().extra.owner = 77;
      sync_equipped_index(inv, GUN);
      // The model does not replay the take or the edit; it restarts from the real stacks, and only
      // the inserts after this point are compared.
      model = held;
    }
  }
  EXPECT_TRUE(identical(stacks(inv, GUN), model));
  std::size_t worn_stacks = 0;
  // Counts equipped stacks, not units, because the index has one entry per stack.
  for (const ItemStack& st : model) worn_stacks += st.extra.equipped ? 1 : 0;
  EXPECT_EQ(static_cast<std::size_t>(std::count(inv.equipped_index.begin(), inv.equipped_index.end(), GUN)),
            worn_stacks);
  // A copy goes on from its own stacks.
  Inventory copy = inv;
  // The insert into the copy must neither use a lookup that points at the original's stacks nor
  // change the original, so both are compared afterwards.
  ItemStacks copied = model;
  EXPECT_EQ(insert_items(copy, GUN, 2, owned(4)), reference_insert(copied, 2, owned(4)));
  EXPECT_TRUE(identical(stacks(copy, GUN), copied));
  EXPECT_TRUE(identical(stacks(inv, GUN), model));
}

// The first round appends 400000 stacks with distinct conditions and the second finds each again,
// so both the append and the search are timed. Every stack ends with 2 units, 800000 in all, and
// stack 1234 still holds the condition given at `i` = 1234.
TEST(InventoryInsert, FourHundredThousandStacksOfOneItem) {
  Inventory inv;
  const auto start = ziz::testing::process_cpu_time();
  std::int32_t total = 0;
  for (int round = 0; round < 2; ++round)
    for (std::int32_t i = 0; i < 400000; ++i) total = insert_items(inv, GUN, 1, with_condition(static_cast<float>(i) / 400000.0f));
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_EQ(total, 800000);
  const ItemStacks& all = inv.items.at(GUN);
  ASSERT_EQ(all.size(), 400000u);
  EXPECT_EQ(all[1234], (ItemStack{2, with_condition(1234.0f / 400000.0f)}));
  // Well under a second as built for use; the checked build is many times
  // slower, and one stack scanned per insert would take hours.
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(InventoryTake, PlainThenAttributedThenEquipped) {
  Inventory inv;
  insert_items(inv, GUN, 1, worn());
  // Plain units go to the front although the worn one came first, so the list before the take is 2
  // plain, 1 worn, 4 owned.
  insert_items(inv, GUN, 2, plain());
  insert_items(inv, GUN, 4, owned(0x33));
  ItemStacks got = take_items(inv, GUN, 5, {});
  EXPECT_EQ(got, (ItemStacks{{2, plain()}, {3, owned(0x33)}}));
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{1, worn()}, {1, owned(0x33)}}));
  EXPECT_EQ(inv.equipped_index, (std::vector<FormId>{GUN}));

  // Taking the equipped unit too clears its index entry.
  got = take_items(inv, GUN, 10, {});
  EXPECT_EQ(got, (ItemStacks{{1, owned(0x33)}, {1, worn()}}));
  EXPECT_FALSE(inv.items.contains(GUN));
  EXPECT_EQ(item_units(inv, GUN), 0);
  EXPECT_TRUE(inv.equipped_index.empty());
}

TEST(InventoryTake, LiveUnitsStayAndFiltersMatchExactly) {
  Inventory inv;
  insert_items(inv, GUN, 3, live());
  // Live units are not handed out even when nothing else is held, and the count of 3 is unchanged.
  EXPECT_TRUE(take_items(inv, GUN, 3, {}).empty());
  EXPECT_EQ(item_units(inv, GUN), 3);
  EXPECT_TRUE(take_items(inv, 0x999, 3, {}).empty());

  Inventory mixed;
  insert_items(mixed, GUN, 2, plain());
  insert_items(mixed, GUN, 2, with_condition(0.5f));
  struct Case {
    StackFilter filter;
    ItemStacks want;
  };
  // A filter of 1.0 finds the plain stack, whose condition is absent, while 0.25 finds nothing
  // because no stack has exactly that value.
  const Case cases[] = {
      {{1.0f, std::nullopt}, {{1, plain()}}},
      {{0.5f, std::nullopt}, {{1, with_condition(0.5f)}}},
      {{0.25f, std::nullopt}, {}},
      {{std::nullopt, std::uint8_t{1}}, {}},
  };
  for (const Case& c : cases) {
    Inventory copy = mixed;
    EXPECT_EQ(take_items(copy, GUN, 1, c.filter), c.want);
  }
  Inventory copy = mixed;
  EXPECT_TRUE(take_items(copy, GUN, -4, {}).empty());
  // The inventories compare equal although the take reset the copy's lookup, which plays no part
  // in equality.
  EXPECT_EQ(copy, mixed);
}

TEST(InventoryEquip, OneUnitOffAPlainStackAndBack) {
  Inventory inv;
  insert_items(inv, GUN, 3, plain());
  ASSERT_TRUE(equip_one_unit(inv, GUN, {}));
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{2, plain()}, {1, worn()}}));
  EXPECT_EQ(inv.equipped_index, (std::vector<FormId>{GUN}));
  EXPECT_TRUE(is_equipped(inv, GUN));
  EXPECT_EQ(equipped_condition(inv, GUN), 1.0f);

  ASSERT_TRUE(unequip_all_units(inv, GUN));
  // The worn unit merges back into the plain stack, 2 + 1 = 3, instead of staying as a stack of
  // its own.
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{3, plain()}}));
  EXPECT_TRUE(inv.equipped_index.empty());
  EXPECT_FALSE(unequip_all_units(inv, GUN));
  EXPECT_FALSE(equip_one_unit(inv, 0x999, {}));
}

TEST(InventoryEquip, ChoiceAmongStacks) {
  struct Case {
    const char* name;
    ItemStacks list;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {"unbroken beats an earlier broken", {{1, with_condition(0.0f)}, {1, owned(5)}}, 1},
      {"plain beats an earlier owned", {{1, owned(5)}, {1, plain()}}, 1},
      {"ties keep the earlier", {{1, owned(5)}, {1, owned(6)}}, 0},
      {"worn and live stacks are not candidates", {{1, worn()}, {1, live()}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_equip_stack(c.list, {}), c.want) << c.name;
}

// Each change takes one unit off the stack named by its full attributes and merges it where the
// new attributes belong.
TEST(InventoryUnits, ConditionChangesMoveOneUnit) {
  Inventory inv;
  insert_items(inv, GUN, 2, plain());
  insert_items(inv, GUN, 1, with_condition(0.5f));
  // Setting the condition to 1.0 clears the field, so the repaired unit joins the 2 plain ones.
  ASSERT_TRUE(set_unit_condition(inv, GUN, with_condition(0.5f), 1.0f));
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{3, plain()}}));
  // -2 is raised to 0, which makes one broken unit and leaves 2 plain.
  ASSERT_TRUE(set_unit_condition(inv, GUN, plain(), -2.0f));
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{2, plain()}, {1, with_condition(0.0f)}}));
  // The filter narrows the search to condition 0, where the only unit is broken. Without it the 2
  // plain units answer.
  EXPECT_FALSE(has_unbroken_unit(inv, GUN, {0.0f, std::nullopt}));
  EXPECT_TRUE(has_unbroken_unit(inv, GUN, {}));
  ASSERT_TRUE(set_unit_mods(inv, GUN, plain(), 3));
  EXPECT_EQ(item_units(inv, GUN), 3);
  // No stack has that owner, so there is nothing to change and the call reports false.
  EXPECT_FALSE(set_unit_mods(inv, GUN, owned(1), 3));
}

TEST(InventoryUnits, LiveUnitsComeAndGo) {
  Inventory inv;
  insert_items(inv, GUN, 1, worn());
  insert_items(inv, GUN, 2, plain());
  EXPECT_EQ(set_live_units(inv, GUN, 2), 2);
  // Plain units turn live first; the worn one stays on.
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{1, worn()}, {2, live()}}));
  // Only 3 units exist, so a request for 5 ends at 3. The worn unit turns live last and loses its
  // place in the index.
  EXPECT_EQ(set_live_units(inv, GUN, 5), 3);
  EXPECT_TRUE(inv.equipped_index.empty());
  // `exclusive` would let worn units count, but all 3 are live by now.
  EXPECT_FALSE(has_equip_candidate(inv, GUN, {}, true));

  Inventory copy;
  copy_live_stacks(copy, inv);
  EXPECT_EQ(stacks(copy, GUN), (ItemStacks{{3, live()}}));

  // -1 is treated as 0. The unit that was once worn comes back plain, since turning live cleared
  // its equipped flag.
  EXPECT_EQ(set_live_units(inv, GUN, -1), 0);
  EXPECT_EQ(stacks(inv, GUN), (ItemStacks{{3, plain()}}));
}

}  // namespace
}  // namespace ziz::sim
