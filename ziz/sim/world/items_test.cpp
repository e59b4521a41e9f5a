/*
 * Checks how items enter, leave and move between the inventories of references in a small sample
 * world: single adds and removals, drops, transfers, refills, regeneration and clearing out. Each
 * test starts from a world built on the same sample data with a fixed seed, changes it through the
 * calls under test, then reads back reported counts, errors, stacks and the random generator's
 * position. Where two routes must behave alike, a second world with the same seed takes the other
 * route and the two are compared step by step. The rules that recur are that live stacks stay with
 * their holder, that counts stop at the largest 32-bit value, and that a refused call says why in
 * its error.
 */
#include "ziz/sim/world/items.hpp"

#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

// An id that no reference in the sample world has, so reaching for it gives unknown_ref.
constexpr FormId NOWHERE = 0xDEAD;

// Differs from a default key in the live flag alone, which is enough to keep its units in a stack
// of their own beside plain units of the same item.
ItemExtra live_key() {
  ItemExtra k;
  k.live = true;
  return k;
}

class Items : public ::testing::Test {
 protected:
  // Must stay declared before w: members are initialized in this order, and w is built from
  // snap.sim and snap.world.
  testing::SnapWorld snap = testing::sample_snap_world();
  // The twin worlds below repeat this seed and level, because equal rolls and equal leveled
  // results depend on both.
  World w = new_world(snap.sim, snap.world, {.seed = 11, .player_level = 3});

  // Dereferences without a check, so the reference must exist and hold an inventory. Going through
  // ref_mut also gives the reference a state in live_refs, which later at() look-ups rely on.
  Inventory& inv(FormId ref) { return *(*ref_mut(w, ref))->inventory; }
  // Meant for differences: read it before and after a call to learn how many random words the call
  // drew.
  std::uint64_t words_used() const { return w.rng.word_pos().lo; }
};

// The reference and the item are bad as well, so getting the count's error proves that the count
// is looked at before either of them.
TEST_F(Items, CountsBelowOneAreRefusedFirst) {
  // INT32_MIN has no positive counterpart in 32 bits, so it also covers code that would negate the
  // count.
  for (std::int32_t n : {0, -1, INT32_MIN}) {
    const SimError want = SimError::non_positive_count(n);
    EXPECT_EQ(add_item(w, NOWHERE, 0x9999, n, AddCondition::keep()).error(), want);
    EXPECT_EQ(add_item_plain(w, NOWHERE, 0x9999, n, {}).error(), want);
    EXPECT_EQ(remove_item(w, NOWHERE, 0x9999, n).error(), want);
    EXPECT_EQ(drop_items(w, NOWHERE, 0x9999, n, {}).error(), want);
  }
  EXPECT_EQ(SimError::non_positive_count(0).message(), "count must be positive, got 0");
  // A refused count must not leave a reference live as a side effect.
  EXPECT_TRUE(w.live_refs.empty());
}

TEST_F(Items, ReachingAnInventoryFailsInOrder) {
  ASSERT_TRUE(set_deleted(w, RAIDER_REF, true));
  ASSERT_TRUE(set_deleted(w, DOOR_REF, true));  // a deleted reference without an inventory
  struct Case {
    FormId ref;
    FormId item;
    SimError want;
  };
  // The rows have one fault each except the door, which is both deleted and without an inventory:
  // deletion has to be reported first there.
  const Case cases[] = {
      {PLAYER_REF, 0x9999, SimError::unknown_base(0x9999)},
      {PLAYER_REF, TERMINAL, SimError::not_inventory_item(TERMINAL)},
      {NOWHERE, STIMPAK, SimError::unknown_ref(NOWHERE)},
      {RAIDER_REF, STIMPAK, SimError::deleted(RAIDER_REF)},
      {ROCK_REF, STIMPAK, SimError::no_inventory(ROCK_REF)},
      {DOOR_REF, STIMPAK, SimError::deleted(DOOR_REF)},
  };
  for (const Case& c : cases) {
    auto got = add_item(w, c.ref, c.item, 1, AddCondition::keep());
    // Stops the test on an unexpected success, since error() may not be called on a result that
    // holds a value.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.want) << c.want.message();
  }
  EXPECT_EQ(SimError::unknown_base(0x9999).message(), "unknown base form 0x00009999");
  EXPECT_EQ(item_count(w, RAIDER_REF, PISTOL).error(), SimError::deleted(RAIDER_REF));
  // An item that is not carried counts as 0 and is no error, unlike the deleted holder above.
  EXPECT_EQ(item_count(w, PLAYER_REF, HAT), 0);
}

TEST_F(Items, LeveledListsResolveOnlyThroughAddItem) {
  // Level 3 leaves the pistol alone: a percentage word, then the choice word.
  std::uint64_t before = words_used();
  auto added = add_item(w, PLAYER_REF, LOOT_LIST, 3, AddCondition::keep());
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, (ItemCounts{{PISTOL, 3}}));
  // Three units cost two words, so the list is rolled once for the whole count; a roll for each
  // unit would have drawn six.
  EXPECT_EQ(words_used(), before + 2);
  EXPECT_EQ(item_count(w, PLAYER_REF, PISTOL), 3);
  // The plain variant does not roll: it treats a leveled list like any other form that cannot lie
  // in an inventory.
  EXPECT_EQ(add_item_plain(w, PLAYER_REF, LOOT_LIST, 1, {}).error(),
            SimError::not_inventory_item(LOOT_LIST));
  // A plain item draws nothing.
  before = words_used();
  EXPECT_EQ(*add_item(w, PLAYER_REF, HAT, 2, AddCondition::keep()), (ItemCounts{{HAT, 2}}));
  EXPECT_EQ(words_used(), before);
  // A list that leads back to itself has to end in an error instead of resolving without end.
  EXPECT_EQ(add_item(w, PLAYER_REF, SELF_LIST, 1, AddCondition::keep()).error(),
            SimError::leveled_nesting(SELF_LIST));
}

// One vector of what was added, kept from add to add with the item's record
// found beforehand, holds what each add alone reports, on a twin world.
TEST_F(Items, AddingIntoAKeptVectorReportsEachAddAlone) {
  // Same seed and level as w, so both worlds roll the same as long as they draw the same number of
  // words.
  World twin = new_world(snap.sim, snap.world, {.seed = 11, .player_level = 3});
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  // Leaves room for two more hats: of the two adds of 5 below, the first reports 2 and the second
  // an empty list.
  for (World* v : {&w, &twin}) ASSERT_TRUE(add_item_plain(*v, PLAYER_REF, HAT, MAX - 2, {}));
  const struct {
    FormId item;
    std::int32_t count;
  } adds[] = {{LOOT_LIST, 3}, {HAT, 5}, {PISTOL, 1}, {HAT, 5}, {SELF_LIST, 1}, {PISTOL, 0}, {LOOT_LIST, 1}};
  // Starts with an entry that no add produces, so the first comparison fails if the call appends
  // to the vector instead of replacing what it held.
  ItemCounts kept{{0x1234, 9}};
  for (const auto& a : adds) {
    SCOPED_TRACE(::testing::Message() << std::hex << a.item << " " << std::dec << a.count);
    const auto alone = add_item(twin, PLAYER_REF, a.item, a.count, AddCondition::keep());
    const auto into = add_item_into(w, PLAYER_REF, a.item, base_record(snap.sim, a.item), a.count,
                                    AddCondition::keep(), kept);
    ASSERT_EQ(into.has_value(), alone.has_value());
    // After a refused add the errors are compared and the vector is left out, so this test
    // promises nothing about its contents then.
    if (alone) EXPECT_EQ(kept, *alone);
    else EXPECT_EQ(into.error(), alone.error());
  }
  // Compares the whole inventories, which also catches units put into a different stack under a
  // correct report.
  EXPECT_EQ(inv(PLAYER_REF), *(*ref_mut(twin, PLAYER_REF))->inventory);
}

// A reference held from add to add reaches its inventory as a look-up each
// time does, on a twin world: the same results and errors in the same
// order, the same states made and recorded as changed, the same queue of
// the cell index (another reference changed in between), the same rolls.
TEST_F(Items, AHeldReferenceReachesAsALookUpEachTime) {
  struct Op {
    FormId item;
    std::int32_t count;  // below 0: removed
  };
  // A bad item or count comes before the reach, and leaves an untouched
  // reference untouched.
  const std::vector<Op> ops = {{TERMINAL, 1}, {STIMPAK, 0}, {STIMPAK, 2}, {LOOT_LIST, 3}, {STIMPAK, -1}, {HAT, 1}};
  struct Case {
    const char* what;
    FormId ref;
    bool deleted;
  };
  const Case cases[] = {
      {"the player, no placed record", PLAYER_REF, false},
      {"a placed container, made live at its first add", CHEST_REF, false},
      {"a deleted actor", RAIDER_REF, true},
      {"a placed rock, no inventory", ROCK_REF, false},
      {"no reference", NOWHERE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World looked = new_world(snap.sim, snap.world, {.seed = 11, .player_level = 3});
    World held = new_world(snap.sim, snap.world, {.seed = 11, .player_level = 3});
    // Built before the deletion below and before any state is looked up, so it has to find out
    // about both by itself at its first use.
    HeldRef ref(c.ref, placed_ref(snap.world, c.ref));
    std::vector<FormId> cell_refs;
    for (World* v : {&looked, &held}) {
      if (c.deleted) {
        ASSERT_TRUE(set_deleted(*v, c.ref, true));
      }
      live_refs_in_cell(*v, CELL, cell_refs);  // builds the index, which then queues changes
    }
    ItemCounts added_looked, added_held;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const Op& op = ops[i];
      SCOPED_TRACE(::testing::Message() << "op " << i);
      const snap::BaseRecord* record = base_record(snap.sim, op.item);
      // Adds and removals share one result type here: a successful add becomes 0, a removal gives
      // the count it took, and errors pass through unchanged.
      SimResult<std::int32_t> by_look_up{0}, by_held{0};
      if (op.count < 0) {
        by_look_up = remove_item(looked, c.ref, op.item, -op.count);
        by_held = remove_item(held, ref, op.item, -op.count);
      } else {
        auto a = add_item_into(looked, c.ref, op.item, record, op.count, AddCondition::keep(), added_looked);
        auto b = add_item_into(held, ref, op.item, record, op.count, AddCondition::keep(), added_held);
        by_look_up = a ? SimResult<std::int32_t>{0} : std::unexpected(a.error());
        by_held = b ? SimResult<std::int32_t>{0} : std::unexpected(b.error());
        // Compared after refused adds too, so both routes must leave the same contents in the
        // caller's vector when they fail.
        EXPECT_EQ(added_held, added_looked);
      }
      EXPECT_EQ(by_held, by_look_up);
      // Asks for the id without touching the reference; ref_mut here would make it live and hide
      // the difference being looked for.
      EXPECT_EQ(held.live_refs.contains(c.ref), looked.live_refs.contains(c.ref));
      EXPECT_EQ(held.changed_ids.contains(c.ref), looked.changed_ids.contains(c.ref));
      EXPECT_EQ(held.cell_index->index.pending, looked.cell_index->index.pending);
      EXPECT_EQ(held.rng.word_pos().lo, looked.rng.word_pos().lo);
      for (World* v : {&looked, &held}) ASSERT_TRUE(ref_mut(*v, DOOR_REF));
    }
    // Cases that made no state or hold no inventory are done at this point, as their errors and
    // live ids were compared after each step.
    if (const RefState* s = looked.live_ref(c.ref); s != nullptr && s->inventory) {
      ASSERT_NE(held.live_ref(c.ref), nullptr);
      EXPECT_EQ(*held.live_ref(c.ref)->inventory, *s->inventory);
    }
  }
}

// A held reference refuses items for its held state exactly where reaching
// its inventory fails, deleted or holding none; holding no state yet, it
// refuses nothing.
TEST_F(Items, AHeldReferenceRefusesWhereTheReachFails) {
  ASSERT_TRUE(set_deleted(w, RAIDER_REF, true));
  ASSERT_TRUE(set_deleted(w, DOOR_REF, true));
  const struct {
    const char* what;
    FormId ref;
    bool refused;
  } cases[] = {
      {"a placed container", CHEST_REF, false},
      {"the player", PLAYER_REF, false},
      {"a placed rock, no inventory", ROCK_REF, true},
      {"a deleted actor", RAIDER_REF, true},
      {"a deleted reference without an inventory", DOOR_REF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(HeldRef(c.ref, placed_ref(snap.world, c.ref)).refuses_inventory());
    // ref_mut still hands out the state of a deleted reference; it is ref_inventory that refuses
    // it.
    RefState* s = *ref_mut(w, c.ref);
    // Checks the table against the real reach first, so that the expectation for the held
    // reference cannot drift from it.
    EXPECT_EQ(!ref_inventory(w, c.ref).has_value(), c.refused);
    EXPECT_EQ(HeldRef(c.ref, placed_ref(snap.world, c.ref), s).refuses_inventory(), c.refused);
  }
}

// The state a caller reached itself, handed in: every later add to a
// created reference counts as a change of a created object, as a look-up's
// touch counts it.
TEST_F(Items, AHandedInCreatedReferenceCountsEachAdd) {
  World held = new_world(snap.sim, snap.world, {.seed = 11, .player_level = 3});
  const FormId looked_chest = *place_at(w, CHEST, CELL, {}, {}, 1);
  const FormId held_chest = *place_at(held, CHEST, CELL, {}, {}, 1);
  // Both worlds start alike and create one object each, so they give out the same id; the
  // comparisons below rest on that.
  ASSERT_EQ(held_chest, looked_chest);
  ASSERT_GE(held_chest, DYNAMIC_FIRST);
  // A created reference has no placed record, hence the null; the state comes from the caller's
  // own ref_mut.
  HeldRef ref(held_chest, nullptr, *ref_mut(held, held_chest));
  // Evens out the touch made by ref_mut on the held world one line up, without which the two
  // change counters would start apart.
  ASSERT_TRUE(ref_mut(w, looked_chest));
  ItemCounts added;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(add_item_into(w, looked_chest, STIMPAK, base_record(snap.sim, STIMPAK), 1, AddCondition::keep(), added));
    ASSERT_TRUE(add_item_into(held, ref, STIMPAK, base_record(snap.sim, STIMPAK), 1, AddCondition::keep(), added));
    EXPECT_EQ(held.dynamic_object_changes, w.dynamic_object_changes);
  }
  EXPECT_EQ(item_count(held, held_chest, STIMPAK), item_count(w, looked_chest, STIMPAK));
}

TEST_F(Items, AddingReportsWhatAFullStackTook) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  ASSERT_TRUE(add_item_plain(w, PLAYER_REF, HAT, MAX - 2, {}));
  EXPECT_EQ(*add_item(w, PLAYER_REF, HAT, 5, AddCondition::keep()), (ItemCounts{{HAT, 2}}));
  // A full stack gives an empty list, not an entry with a count of 0.
  EXPECT_EQ(*add_item(w, PLAYER_REF, HAT, 5, AddCondition::keep()), ItemCounts{});
  EXPECT_EQ(item_count(w, PLAYER_REF, HAT), MAX);

  // A stack of another kind is not full: its units count as added even when
  // the item's total had already stopped at the largest count.
  ASSERT_TRUE(add_item_plain(w, RAIDER_REF, STIMPAK, MAX, live_key()));
  EXPECT_EQ(*add_item(w, RAIDER_REF, STIMPAK, 5, AddCondition::keep()), (ItemCounts{{STIMPAK, 5}}));
  // Ten are asked for and five go: the plain units just added, while the full live stack is left
  // alone.
  EXPECT_EQ(remove_item(w, RAIDER_REF, STIMPAK, 10), 5);
}

TEST_F(Items, TheConditionArgumentRewritesResolvedKeys) {
  // The entry's last value, 0.5, is the condition its pistol arrives with, so each way of
  // rewriting it can be told from leaving it.
  w.leveled_overrides[LOOT_LIST].entries = {{1, PISTOL, 1, 0.5f}};
  struct Case {
    AddCondition condition;
    std::optional<float> want;
  };
  // keep passes the list's 0.5 on, full clears the value, since an item without one counts as
  // full, and set puts 0.25 in its place.
  const Case cases[] = {{AddCondition::keep(), 0.5f},
                        {AddCondition::full(), std::nullopt},
                        {AddCondition::set(0.25f), 0.25f}};
  for (const Case& c : cases) {
    // A fresh world for each case, as pistols of another condition from an earlier case would form
    // further stacks.
    World v = new_world(snap.sim, snap.world, {.seed = 1});
    v.leveled_overrides = w.leveled_overrides;
    ASSERT_TRUE(add_item(v, PLAYER_REF, LOOT_LIST, 1, c.condition));
    const ItemStacks& stacks = (*ref_mut(v, PLAYER_REF))->inventory->items.at(PISTOL);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0].extra.condition, c.want);
  }
}

TEST_F(Items, RemovingNeverTakesLiveUnits) {
  ASSERT_TRUE(add_item_plain(w, PLAYER_REF, HAT, 3, {}));
  // The value returned is the item's total over all its stacks, 3 plain and 2 live, not the 2 just
  // added.
  EXPECT_EQ(*add_item_plain(w, PLAYER_REF, HAT, 2, live_key()), 5);
  // Asking for the whole total takes the 3 plain units and reports 3; the 2 live ones remain.
  EXPECT_EQ(remove_item(w, PLAYER_REF, HAT, 5), 3);
  EXPECT_EQ(item_count(w, PLAYER_REF, HAT), 2);
}

TEST_F(Items, DropsBecomeItemReferencesBesideTheHolder) {
  ItemExtra modded;
  modded.condition = 0.4f;
  modded.magazine = 30;
  modded.owner = 0x77;
  modded.mods = 3;
  Inventory& p = inv(PLAYER_REF);
  insert_items(p, PISTOL, 1, modded);
  equip_one_unit(p, PISTOL, {});

  auto ids = drop_items(w, PLAYER_REF, PISTOL, 1, {});
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 1u);
  // The inserted key was not equipped and equip_one_unit sets the flag on the carried unit, so
  // equality here means that the drop cleared it again.
  ItemExtra kept = modded;  // all but the equipped flag
  EXPECT_EQ(w.live_refs.at((*ids)[0]).extra, kept);
  // Dropping a worn item must also take it out of the equipped index, or the index would name an
  // item no longer carried.
  EXPECT_TRUE(inv(PLAYER_REF).equipped_index == std::vector<FormId>{PIP_BOY});
}

TEST_F(Items, TransfersLeaveWhatTheHolderMustKeep) {
  ItemExtra owned;
  owned.owner = 0x55;
  for (FormId from : {PLAYER_REF, RAIDER_REF}) {
    for (bool keep_owner : {false, true}) {
      World u = new_world(snap.sim, snap.world, {.seed = 3});
      Inventory& src = *(*ref_mut(u, from))->inventory;
      insert_items(src, HOLOTAPE, 1, {});
      insert_items(src, PIP_BOY, 1, {});
      insert_items(src, HAT, 2, owned);
      insert_items(src, HAT, 1, live_key());
      auto moved = transfer_all_items(u, from, CHEST_REF, keep_owner);
      ASSERT_TRUE(moved);
      // The holotape stays with the player but leaves the raider, while the Pip-Boy and the live
      // hat stay with both. The player's 3 stimpaks and the raider's pistol come from their base
      // contents.
      const ItemCounts want = from == PLAYER_REF ? ItemCounts{{HAT, 2}, {STIMPAK, 3}}
                                                 : ItemCounts{{PISTOL, 1}, {HAT, 2}, {HOLOTAPE, 1}};
      EXPECT_EQ(*moved, want) << from;
      const Inventory& chest = *u.live_refs.at(CHEST_REF).inventory;
      const ItemStacks& hats = chest.items.at(HAT);
      ASSERT_EQ(hats.size(), 1u);
      // Without keep_owner the owner is wiped on the way, so the hats arrive as a stack that
      // belongs to nobody.
      EXPECT_EQ(hats[0].extra.owner, keep_owner ? std::optional<FormId>(0x55) : std::nullopt);
      EXPECT_EQ(item_units(*u.live_refs.at(from).inventory, HAT), 1);  // the live one stays
      // The player already had one Pip-Boy, so with the one inserted above 2 remain.
      EXPECT_EQ(item_units(*u.live_refs.at(from).inventory, PIP_BOY), from == PLAYER_REF ? 2 : 1);
    }
  }
}

TEST_F(Items, KeepingLiveStacksOnly) {
  ASSERT_TRUE(keep_live_stacks_only(w, PLAYER_REF));
  // With no live stack to keep, the inventory itself goes, so counting gives an error where an
  // empty inventory would give 0.
  EXPECT_EQ(item_count(w, PLAYER_REF, STIMPAK).error(), SimError::no_inventory(PLAYER_REF));

  World v = new_world(snap.sim, snap.world, {});
  insert_items(*(*ref_mut(v, PLAYER_REF))->inventory, HAT, 2, live_key());
  ASSERT_TRUE(keep_live_stacks_only(v, PLAYER_REF));
  const Inventory& left = *v.live_refs.at(PLAYER_REF).inventory;
  EXPECT_EQ(left.items.size(), 1u);
  EXPECT_EQ(item_units(left, HAT), 2);
  // The worn Pip-Boy is not spared here, unlike in transfers, and its place in the index goes with
  // it.
  EXPECT_TRUE(left.equipped_index.empty());
  // A reference without an inventory has nothing to strip, which counts as success.
  EXPECT_TRUE(keep_live_stacks_only(v, ROCK_REF));
}

TEST_F(Items, RegeneratingRecordsWhereTheContentsCameFrom) {
  // The rock has no inventory of its own; one is made by hand so that there is a live unit to
  // carry over.
  insert_items((*ref_mut(w, ROCK_REF))->inventory.emplace(), HAT, 1, live_key());
  ASSERT_TRUE(regenerate_inventory(w, ROCK_REF, RAIDER));
  EXPECT_EQ(w.inventory_sources.at(ROCK_REF), RAIDER);
  const RefState& rock = w.live_refs.at(ROCK_REF);
  EXPECT_TRUE(rock.outfitted);
  EXPECT_EQ(item_units(*rock.inventory, PISTOL), 1);
  EXPECT_EQ(item_units(*rock.inventory, HAT), 1);  // the live unit came along

  FormId made = 0xFF000010;
  // The state is put in by hand, so its id has to be entered in live_ids as well to keep the two
  // in step.
  w.live_refs[made] = RefState{.base = ROCK};
  w.live_ids.insert(made);
  // An old source in the map for placed references: regenerating a created one must remove it and
  // record the new source in the other map.
  w.inventory_sources[made] = CHEST;
  ASSERT_TRUE(regenerate_inventory(w, made, ROCK));
  EXPECT_FALSE(w.inventory_sources.contains(made));
  EXPECT_EQ(w.created_inventory_sources.at(made), ROCK);
  // A rock's base lists no contents, so no inventory is made, not even an empty one, and there is
  // nothing to outfit.
  EXPECT_FALSE(w.live_refs.at(made).inventory);
  EXPECT_FALSE(w.live_refs.at(made).outfitted);
}

TEST_F(Items, RefillingTopsUpToTheBaseContents) {
  struct Case {
    std::int32_t carried;
    ItemCounts want;
  };
  // The base contents hold 3 stimpaks: carrying 1 brings 2 more, carrying 3 brings none, and
  // carrying 5 brings none and takes none away.
  const Case cases[] = {{1, {{STIMPAK, 2}}}, {3, {}}, {5, {}}};
  for (const Case& c : cases) {
    World v = new_world(snap.sim, snap.world, {});
    Inventory& p = *(*ref_mut(v, PLAYER_REF))->inventory;
    // Takes the player's own 3 away first, so that carried is the exact number held before the
    // refill.
    take_items(p, STIMPAK, 3, {});
    insert_items(p, STIMPAK, c.carried, {});
    auto got = refill_inventory(v, PLAYER_REF);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.want) << c.carried;
    EXPECT_EQ(item_units(*v.live_refs.at(PLAYER_REF).inventory, STIMPAK), std::max(c.carried, 3));
  }
  // No contents: nothing changes.
  EXPECT_EQ(*refill_inventory(w, ROCK_REF), ItemCounts{});
  EXPECT_FALSE(w.live_refs.at(ROCK_REF).inventory);
}

// A base may list a great many items: each is topped up and counted once,
// without a search of what was counted before it.
TEST_F(Items, RefillingManyItemsCountsEachOnce) {
  constexpr FormId ITEMS = 100000;
  std::vector<ItemEntry> contents;
  for (FormId i = 0; i < ITEMS; ++i) {
    // Each item is listed twice, with counts 1 and 2, and must come back as a single entry of 3.
    contents.push_back(ItemEntry{{}, 0x200000 + i, 1});
    contents.push_back(ItemEntry{{}, 0x200000 + i, 2});
  }
  w.content_overrides[(*ref_mut(w, PLAYER_REF))->base] = std::move(contents);
  const auto started = testing::process_cpu_time();
  auto got = refill_inventory(w, PLAYER_REF);
  // Searching all items counted so far for each of the 200000 entries would take about ten billion
  // comparisons, far past this limit; one pass with direct look-ups stays well under it.
  EXPECT_LT(std::chrono::duration<double>(testing::process_cpu_time() - started).count(), 5.0);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), ITEMS);
  // The first and last entries also show that the report follows the order of the contents.
  EXPECT_EQ(got->front(), (std::pair<FormId, std::int32_t>{0x200000, 3}));
  EXPECT_EQ(got->back(), (std::pair<FormId, std::int32_t>{0x200000 + ITEMS - 1, 3}));
}

TEST_F(Items, RefillingRedressesOnlyWhatCameBack) {
  constexpr FormId RIFLE = 0x105;
  snap::SimData sim = testing::sample_sim_data();
  std::get<snap::BaseItem>(sim.bases.at(PISTOL).data).flag_c = true;  // the outfit's weapon
  // Borrows the rock's record for a new form, then gives it item data and the pistol's form type,
  // so that it passes for a weapon.
  sim.bases[RIFLE] = sim.bases.at(ROCK);
  sim.bases[RIFLE].data = snap::BaseItem{};
  sim.form_types[RIFLE] = sim.form_types.at(PISTOL);
  // Written out after the edits above, because the worlds below read this copy and not sim.
  auto s = testing::written_snap_world(sim, snap.world);
  for (bool holds_rifle : {false, true}) {
    World v = new_world(s.sim, s.world, {});
    RefState& r = **ref_mut(v, RAIDER_REF);
    // Marks the raider as already dressed, the state in which a refill has to decide what to put
    // back on.
    r.outfitted = true;
    take_items(*r.inventory, PISTOL, 1, {});
    if (holds_rifle) {
      insert_items(*r.inventory, RIFLE, 1, {});
      equip_one_unit(*r.inventory, RIFLE, {});
    }
    auto got = refill_inventory(v, RAIDER_REF);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (ItemCounts{{PISTOL, 1}}));
    // The pistol goes on again unless a worn weapon competes for the hands.
    const Inventory& after = *v.live_refs.at(RAIDER_REF).inventory;
    EXPECT_EQ(after.equipped_index, std::vector<FormId>{holds_rifle ? RIFLE : PISTOL});
  }
}

TEST_F(Items, RemoveAllKeepsLiveAndUndroppableItems) {
  Inventory& p = inv(PLAYER_REF);
  insert_items(p, HOLOTAPE, 1, {});
  insert_items(p, HAT, 2, {});
  insert_items(p, HAT, 1, live_key());
  auto removed = remove_all_items(w, PLAYER_REF);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, (ItemCounts{{HAT, 2}, {STIMPAK, 3}}));
  const Inventory& left = *w.live_refs.at(PLAYER_REF).inventory;
  EXPECT_EQ(item_units(left, HOLOTAPE), 1);
  EXPECT_EQ(item_units(left, PIP_BOY), 1);
  EXPECT_EQ(left.equipped_index, std::vector<FormId>{PIP_BOY});
  EXPECT_EQ(item_units(left, HAT), 1);
  // A second pass finds only what must stay.
  EXPECT_EQ(*remove_all_items(w, PLAYER_REF), ItemCounts{});
  EXPECT_EQ(remove_all_items(w, ROCK_REF).error(), SimError::no_inventory(ROCK_REF));
}

TEST_F(Items, RemoveAllReportsEveryUnitThatWentEvenPastAFullTotal) {
  // The live stack alone fills the item's total, which stops at the largest
  // count: the plain units that go must still be reported, or whatever moves
  // the removed items on never hears of them.
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  Inventory& r = inv(RAIDER_REF);
  // Empties the raider first, so that his base contents do not show up in the report.
  r = Inventory{};
  insert_items(r, STIMPAK, MAX, live_key());
  insert_items(r, STIMPAK, 7, {});
  insert_items(r, HAT, MAX, {});
  ItemExtra worn_out;
  worn_out.condition = 0.25f;
  insert_items(r, HAT, MAX, worn_out);
  auto removed = remove_all_items(w, RAIDER_REF);
  ASSERT_TRUE(removed);
  // Two full stacks of hats go, but their sum does not fit in 32 bits, so the report stops at MAX
  // instead of wrapping round.
  EXPECT_EQ(*removed, (ItemCounts{{HAT, MAX}, {STIMPAK, 7}}));
  const Inventory& left = *w.live_refs.at(RAIDER_REF).inventory;
  EXPECT_EQ(item_units(left, STIMPAK), MAX);
  EXPECT_EQ(item_units(left, HAT), 0);
}

}  // namespace
}  // namespace ziz::sim
