/*
 * Checks equipping, unequipping, script locks and the re-dressing of outfitted actors on a sample
 * world extended with items for each case. Tests put units straight into an actor's inventory,
 * call the equip functions, then compare the returned outcome or error with the stacks and
 * `equipped_index` left behind. The last two tests drive `equip_each`: one holds it to the result
 * of `equip_item` called filter by filter in a second world, the other bounds its processor time
 * on a long row of stacks.
 */
#include "ziz/sim/world/equip.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <random>
#include <string>

#include "testing/cpu_time.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;
using snap::ItemKind;

constexpr FormId RIFLE = 0x105, HELMET = 0x106, GOGGLES = 0x107, VISOR = 0x108, POWER = 0x109,
                 FOOD = 0x10A, PILL = 0x10B, BOOK = 0x10C, AMMO = 0x10D, SHIRT = 0x10E;

// The sample's items with a second weapon, more armour and the used-up kinds.
testing::SnapWorld equip_world() {
  snap::SimData sim = testing::sample_sim_data();
  // Makes one item by copying the pistol's whole record, so the fields not set here keep usable
  // values, then replacing its id and its item data. The data starts from a fresh `BaseItem`, so
  // no item value of the pistol carries over. The returned pointer lets the caller set one more
  // field before the world is written.
  auto add = [&](FormId id, ItemKind kind, std::optional<std::uint32_t> mask = std::nullopt) {
    snap::BaseItem it;
    it.kind = kind;
    it.biped_flags = mask;
    snap::BaseRecord& r = sim.bases[id] = sim.bases.at(PISTOL);
    r.form_id = id;
    r.data = it;
    sim.form_types[id] = sim.form_types.at(PISTOL);
    return &std::get<snap::BaseItem>(r.data);
  };
  add(RIFLE, ItemKind::Weapon);
  // The masks decide what conflicts: 0x2 and 0x4 share no bit, so helmet and goggles can be worn
  // together, while the visor's 0x6 is 0x2 | 0x4 and displaces both. 0x8 overlaps none of the
  // three.
  add(HELMET, ItemKind::Armor, 0x2);
  add(GOGGLES, ItemKind::Armor, 0x4);
  add(VISOR, ItemKind::Armor, 0x6);
  add(POWER, ItemKind::Armor, 0x8)->power_armor = true;
  add(FOOD, ItemKind::Kind3);
  // This value is what separates the pill from the book below: both are `Kind4`, but the pill is
  // used up and the book is refused.
  add(PILL, ItemKind::Kind4)->opt_u16_a = 1;
  add(BOOK, ItemKind::Kind4);
  add(AMMO, ItemKind::Ammo);
  // No mask is given, so the slot mask counts as 0 and the shirt is refused although it is armour.
  add(SHIRT, ItemKind::Armor);
  return testing::written_snap_world(sim, testing::sample_world_data());
}

class Equip : public ::testing::Test {
 protected:
  testing::SnapWorld snap = equip_world();
  // Built from `snap`, so it must stay declared after it: members are initialised in the order
  // they are declared. GoogleTest makes a new fixture for each test, so no change to the world
  // reaches the next one.
  World w = new_world(snap.sim, snap.world, {});

  // Dereferences without a check, so it may only be called for a reference that exists and has an
  // inventory, as the raider and the player do here.
  Inventory& inv(FormId ref) { return *(*ref_mut(w, ref))->inventory; }
  void give(FormId ref, FormId item, std::int32_t n, ItemExtra key = {}) {
    insert_items(inv(ref), item, n, key);
  }
};

TEST_F(Equip, WeaponsDisplaceEachOther) {
  give(RAIDER_REF, RIFLE, 1);
  ASSERT_TRUE(equip_item(w, RAIDER_REF, PISTOL, {}, false));
  auto out = equip_item(w, RAIDER_REF, RIFLE, {}, false);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (EquipOutcome{{PISTOL}, false}));
  EXPECT_EQ(inv(RAIDER_REF).equipped_index, std::vector<FormId>{RIFLE});
  // Again: the rifle comes off and one unit goes back on.
  give(RAIDER_REF, RIFLE, 1);
  // A weapon conflicts with itself, so the worn rifle is listed as displaced by its own equip.
  // Units only move between worn and unworn stacks, which is why the total stays 2.
  out = equip_item(w, RAIDER_REF, RIFLE, {}, false);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->unequipped, std::vector<FormId>{RIFLE});
  EXPECT_EQ(inv(RAIDER_REF).equipped_index, std::vector<FormId>{RIFLE});
  EXPECT_EQ(item_units(inv(RAIDER_REF), RIFLE), 2);
}

TEST_F(Equip, ArmourTakesOffWhatSharesASlot) {
  for (FormId a : {HELMET, GOGGLES, VISOR}) give(RAIDER_REF, a, 1);
  ASSERT_TRUE(equip_item(w, RAIDER_REF, GOGGLES, {}, false));
  ASSERT_TRUE(equip_item(w, RAIDER_REF, HELMET, {}, false));
  ASSERT_TRUE(equip_item(w, RAIDER_REF, PISTOL, {}, false));
  auto out = equip_item(w, RAIDER_REF, VISOR, {}, false);
  ASSERT_TRUE(out);
  // The displaced items come in the order of `equipped_index`, not in the order they were put on:
  // the goggles went on first but are listed second. The pistol stays, as a weapon shares no slot
  // with armour.
  EXPECT_EQ(out->unequipped, (std::vector<FormId>{HELMET, GOGGLES}));
  EXPECT_EQ(inv(RAIDER_REF).equipped_index, (std::vector<FormId>{PISTOL, VISOR}));
}

TEST_F(Equip, RefusalsNameTheirCause) {
  // These are held so that the refusals below come from the item's kind or missing slot and not
  // from a lack of units. The hat and the food are left out on purpose and must give
  // `no_unequipped`.
  for (FormId item : {SHIRT, AMMO, STIMPAK, BOOK}) give(RAIDER_REF, item, 1);
  struct Case {
    FormId item;
    SimError want;
  };
  const Case cases[] = {
      {TERMINAL, SimError::not_inventory_item(TERMINAL)},
      {SHIRT, SimError::cannot_equip(SHIRT)},  // armour without a slot
      {AMMO, SimError::cannot_equip(AMMO)},
      {STIMPAK, SimError::cannot_equip(STIMPAK)},
      {BOOK, SimError::cannot_equip(BOOK)},  // kind 4 without its value
      {HAT, SimError::no_unequipped(RAIDER_REF, HAT)},
      {FOOD, SimError::no_unequipped(RAIDER_REF, FOOD)},
  };
  for (const Case& c : cases) {
    auto got = equip_item(w, RAIDER_REF, c.item, {}, false);
    // Must stop the test on success, since reading `error()` of a result that holds a value is
    // undefined.
    ASSERT_FALSE(got) << c.item;
    EXPECT_EQ(got.error(), c.want) << c.want.message();
  }
  EXPECT_EQ(SimError::no_unequipped(RAIDER_REF, HAT).message(),
            "0x00001001 has no unequipped 0x00000102");
  // The pistol passes the item check first, so the error is about the rock having no inventory.
  EXPECT_EQ(equip_item(w, ROCK_REF, PISTOL, {}, false).error(), SimError::no_inventory(ROCK_REF));
  EXPECT_TRUE(inv(RAIDER_REF).equipped_index.empty());
}

TEST_F(Equip, UsedUpKindsTakeOneUnit) {
  give(RAIDER_REF, FOOD, 2);
  give(RAIDER_REF, PILL, 1);
  EXPECT_EQ(*equip_item(w, RAIDER_REF, FOOD, {}, false), (EquipOutcome{{}, true}));
  // Using up takes a single unit (2 becomes 1) and marks nothing as worn. The pill's only unit
  // goes the same way, so its second use finds none.
  EXPECT_EQ(item_units(inv(RAIDER_REF), FOOD), 1);
  EXPECT_EQ(*equip_item(w, RAIDER_REF, PILL, {}, false), (EquipOutcome{{}, true}));
  EXPECT_EQ(equip_item(w, RAIDER_REF, PILL, {}, false).error(),
            SimError::no_unequipped(RAIDER_REF, PILL));
  EXPECT_TRUE(inv(RAIDER_REF).equipped_index.empty());
}

TEST_F(Equip, BrokenWeaponsStayOffUnlessAllowedOrWorn) {
  ItemExtra broken;
  broken.condition = 0.0f;
  give(RAIDER_REF, RIFLE, 1, broken);
  EXPECT_EQ(equip_item(w, RAIDER_REF, RIFLE, {}, false).error(), SimError::broken(RIFLE));
  ASSERT_TRUE(equip_item(w, RAIDER_REF, RIFLE, {}, true));
  // Worn already: equipping again passes.
  EXPECT_TRUE(equip_item(w, RAIDER_REF, RIFLE, {}, false));
}

TEST_F(Equip, PowerArmourNeedsTrainingForThePlayer) {
  give(PLAYER_REF, POWER, 1);
  give(RAIDER_REF, POWER, 1);
  EXPECT_EQ(equip_item(w, PLAYER_REF, POWER, {}, false).error(), SimError::power_armour(POWER));
  // The training check applies to the player alone; the raider wears the same armour while
  // `power_armor_training` is still false.
  EXPECT_TRUE(equip_item(w, RAIDER_REF, POWER, {}, false));
  w.power_armor_training = true;
  ASSERT_TRUE(equip_item(w, PLAYER_REF, POWER, {}, false));
  // Once worn it may be put on again without the training.
  w.power_armor_training = false;
  EXPECT_TRUE(equip_item(w, PLAYER_REF, POWER, {}, false));
}

TEST_F(Equip, ScriptLocks) {
  give(RAIDER_REF, RIFLE, 1);
  ASSERT_TRUE(equip_item(w, RAIDER_REF, PISTOL, {}, false));
  ASSERT_TRUE(set_equip_lock(w, RAIDER_REF, PISTOL, EquipLock::NoUnequip));
  EXPECT_EQ(equip_lock_of(w, RAIDER_REF, PISTOL), EquipLock::NoUnequip);
  // The error names the pistol, the worn item that may not come off, not the rifle that was asked
  // for. `locked_conflict` skips the item being equipped, which is what lets the pistol itself go
  // on again below.
  EXPECT_EQ(equip_item(w, RAIDER_REF, RIFLE, {}, false).error(),
            SimError::script_locked(PISTOL, true));
  EXPECT_EQ(unequip_item(w, RAIDER_REF, PISTOL).error(), SimError::script_locked(PISTOL, true));
  // The lock on the item itself does not stop it going on again.
  EXPECT_TRUE(equip_item(w, RAIDER_REF, PISTOL, {}, false));

  ASSERT_TRUE(set_equip_lock(w, RAIDER_REF, PISTOL, std::nullopt));
  ASSERT_TRUE(set_equip_lock(w, RAIDER_REF, RIFLE, EquipLock::NoEquip));
  EXPECT_EQ(equip_item(w, RAIDER_REF, RIFLE, {}, false).error(),
            SimError::script_locked(RIFLE, false));
  EXPECT_EQ(SimError::script_locked(RIFLE, false).message(),
            "0x00000105 was locked by a script and cannot be equipped");
  // Unequipping something not worn is no error: the result is false, and a `NoEquip` lock plays no
  // part in taking off.
  EXPECT_EQ(unequip_item(w, RAIDER_REF, RIFLE), false);
  EXPECT_EQ(unequip_item(w, RAIDER_REF, PISTOL), true);
  EXPECT_TRUE(inv(RAIDER_REF).equipped_index.empty());
  EXPECT_EQ(set_equip_lock(w, 0x9999, RIFLE, EquipLock::NoEquip).error(),
            SimError::unknown_ref(0x9999));
}

TEST_F(Equip, ReviewDressesOutfittedActorsOnly) {
  snap::SimData sim = testing::sample_sim_data();
  std::get<snap::BaseItem>(sim.bases.at(PISTOL).data).flag_c = true;
  // The world is written again because the fixture's own was made before the pistol's flag was
  // set.
  auto s = testing::written_snap_world(sim, snap.world);
  World v = new_world(s.sim, s.world, {});
  RefState& r = **ref_mut(v, RAIDER_REF);
  EXPECT_TRUE(equipment_review(v, RAIDER_REF).empty());  // never dressed
  r.outfitted = true;
  insert_items(*r.inventory, HAT, 1, {});
  // A piece that fails to go on is passed over.
  r.rare.edit().equip_locks[HAT] = EquipLock::NoEquip;
  using Review = std::vector<std::pair<FormId, std::vector<FormId>>>;
  EXPECT_EQ(equipment_review(v, RAIDER_REF), (Review{{PISTOL, {}}}));
  unequip_all_units(*r.inventory, PISTOL);
  r.rare.edit().equip_locks.clear();
  auto got = equipment_review(v, RAIDER_REF);
  // Items are put on in outfit order, hat first, whereas `equipped_index` below lists the pistol
  // first. The next review returns nothing because worn pieces are dropped from the outfit before
  // equipping; otherwise each would be taken off and put on again.
  EXPECT_EQ(got, (Review{{HAT, {}}, {PISTOL, {}}}));
  EXPECT_EQ(r.inventory->equipped_index, (std::vector<FormId>{PISTOL, HAT}));
  EXPECT_TRUE(equipment_review(v, RAIDER_REF).empty());
  (*ref_mut(v, PLAYER_REF))->outfitted = true;
  // The player is turned away before `outfitted` is even looked at.
  EXPECT_TRUE(equipment_review(v, PLAYER_REF).empty());
}

// The stacks as text, a NaN condition by its bits (it equals nothing).
std::string stacks_text(const Inventory& inv, FormId item) {
  std::string out;
  if (auto it = inv.items.find(item); it != inv.items.end())
    for (const ItemStack& s : it->second) {
      const ItemExtra& k = s.extra;
      // Bits keep 0 and -0 apart as well: -0 prints as c2147483648, 0 as c0, and no condition as
      // c-. Two worn units at condition 0.5 with mods 1 give "2 c1056964608 o0 m1 E; ".
      out += std::to_string(s.count) + " c" +
             (k.condition ? std::to_string(std::bit_cast<std::uint32_t>(*k.condition)) : std::string("-")) + " o" +
             std::to_string(k.owner.value_or(0)) + " m" + std::to_string(k.mods) + (k.equipped ? " E" : "") +
             (k.live ? " L" : "") + "; ";
    }
  for (FormId e : inv.equipped_index) out += " worn " + std::to_string(e);
  return out;
}

// Many worn stacks of one item in a row: `equip_each` against `equip_item`
// called with each filter, on random stacks (broken, plain, owned, live,
// worn, NaN conditions) and filters that match one stack, several or none.
TEST_F(Equip, EquippingEachFilterInTurnEndsAsOneByOne) {
  // A fixed seed repeats the same trials on each run with the same standard library, so the traced
  // trial number is enough to find a failure again.
  std::mt19937 rng(11);
  auto pick = [&](auto const& options) { return options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(rng)]; };
  const std::vector<std::optional<float>> conditions{std::nullopt, 0.0f, -0.0f, 0.25f, 0.5f, 1.0f, std::nanf("")};
  const std::vector<std::uint8_t> mods{0, 1, 2};
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    World one = new_world(snap.sim, snap.world, {});
    World each = new_world(snap.sim, snap.world, {});
    const FormId item = trial % 3 == 0 ? HELMET : RIFLE;
    const int stacks = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < stacks; ++i) {
      ItemExtra k;
      k.condition = pick(conditions);
      k.mods = pick(mods);
      if (rng() % 5 == 0) k.owner = 7;
      k.live = rng() % 9 == 0;
      k.equipped = !k.live && rng() % 9 == 0;
      const auto n = static_cast<std::int32_t>(1 + rng() % 3);
      // Both worlds get identical stacks in the same order; a difference at the end can then only
      // come from how the filters were applied.
      for (World* v : {&one, &each}) insert_items(*(*ref_mut(*v, RAIDER_REF))->inventory, item, n, k);
    }
    // With this lock each equip is refused, so `equip_each` never reaches its batch path and must
    // leave the stacks as they were.
    if (trial % 7 == 0) {
      for (World* v : {&one, &each}) ASSERT_TRUE(set_equip_lock(*v, RAIDER_REF, item, EquipLock::NoEquip));
    }
    std::vector<StackFilter> filters(std::uniform_int_distribution<std::size_t>(1, 10)(rng));
    for (StackFilter& f : filters) {
      // No stack is given 0.75, so about a quarter of the filters match by no condition. An empty
      // condition matches on mods alone. Mods are always named, since `reequip_each` declines the
      // whole batch otherwise.
      f.condition = rng() % 4 == 0 ? std::optional<float>(0.75f) : pick(conditions);
      f.mods = pick(mods);
    }
    for (const StackFilter& f : filters) ziz::ignore(equip_item(one, RAIDER_REF, item, f, false),
                                                     "the test reads the equipped stacks afterwards");
    equip_each(each, RAIDER_REF, item, filters);
    const Inventory& a = *one.live_ref(RAIDER_REF)->inventory;
    const Inventory& b = *each.live_ref(RAIDER_REF)->inventory;
    ASSERT_EQ(stacks_text(b, item), stacks_text(a, item));
    ASSERT_EQ(stacks_text(b, PISTOL), stacks_text(a, PISTOL));
  }
}

TEST_F(Equip, ThousandsOfWornStacksOfOneItemEquipInTurnQuickly) {
  // A save's 20,000 worn stacks of one rifle, each its own condition: each
  // equip took the worn one off and searched, erased and appended across
  // all 20,000 stacks. The bound leaves room for a loaded machine.
  constexpr int N = 20000;
  std::vector<StackFilter> filters;
  for (int i = 0; i < N; ++i) {
    // Runs from 1/20001 to 20000/20001, so the conditions are distinct and strictly between 0 and
    // 1, and each filter matches exactly one stack.
    const float c = static_cast<float>(i + 1) / (N + 1);
    give(RAIDER_REF, RIFLE, 1, ItemExtra{.condition = c});
    filters.push_back({c, 0});
  }
  const auto start = ziz::testing::process_cpu_time();
  // The first filter goes through `equip_item`; from then on the rifle is worn and displaces only
  // itself, so the other 19,999 are handled in one batch. With three stacks the order runs 0 1 2,
  // then 1 2 0, then 2 0 1, then 0 1 2, the last one worn each time.
  equip_each(w, RAIDER_REF, RIFLE, filters);
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(3));
  const ItemStacks& stacks = inv(RAIDER_REF).items.at(RIFLE);
  // Has to hold before the loop, which indexes the stacks up to N - 1.
  ASSERT_EQ(stacks.size(), std::size_t{N});
  // One by one, each worn unit went back last: the order is the save's, the
  // last stack worn.
  for (int i = 0; i < N; ++i) ASSERT_EQ(stacks[i].extra.condition, filters[i].condition) << i;
  EXPECT_TRUE(stacks.back().extra.equipped);
  EXPECT_EQ(inv(RAIDER_REF).equipped_index, std::vector<FormId>{RIFLE});
}

}  // namespace
}  // namespace ziz::sim
