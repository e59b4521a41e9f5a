/*
 * Runs `activate_ref` over a sample world extended with doors, activators, projectiles, a leveled
 * list and a reference to an unknown base. `activation_world` builds that data, the fixture makes
 * a fresh world from it for each test, and the tests compare both the returned result and the live
 * state left behind. Several tests activate the same target repeatedly, so their later
 * expectations depend on what the earlier calls changed.
 */
#include "ziz/sim/world/activate.hpp"

#include <gtest/gtest.h>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;
namespace act = activation;

constexpr FormId KEY = 0x555, DOOR = 0x620, ACTIVATOR = 0x621, TALKER = 0x622, MINE = 0x623,
                 DUD = 0x624, SCRIPT = 0x7777, CELL_EAST = 0x2003;
constexpr FormId FRONT_DOOR = 0x1010, BACK_DOOR = 0x1011, TOGGLE_DOOR = 0x1012, LEVER = 0x1013,
                 RADIO = 0x1014, MINE_REF = 0x1015, DUD_REF = 0x1016, LOOT_REF = 0x1017,
                 NOTE_REF = 0x1018, BROKEN_REF = 0x1019, RAIDER_MINE = 0x101A;

// Extends the sample data before `written_snap_world` turns it into the snapshot the worlds are
// built over, so every form and reference the tests need has to be added here.
testing::SnapWorld activation_world() {
  snap::SimData sim = testing::sample_sim_data();
  // Starts from the rock's record and replaces only the id, signature and data, so the other
  // fields of each new base are the rock's. The signature goes into `form_types` as well, to agree
  // with the record.
  auto add = [&](FormId id, const char(&sig)[5], snap::BaseData data) {
    snap::BaseRecord r = sim.bases.at(ROCK);
    r.form_id = id;
    r.signature = {static_cast<std::uint8_t>(sig[0]), static_cast<std::uint8_t>(sig[1]),
                   static_cast<std::uint8_t>(sig[2]), static_cast<std::uint8_t>(sig[3])};
    r.data = std::move(data);
    sim.form_types[id] = r.signature;
    sim.bases[id] = std::move(r);
  };
  add(KEY, "KEYM", snap::BaseItem{.kind = snap::ItemKind::Kind7});
  add(DOOR, "DOOR", snap::BaseDoor{});
  add(ACTIVATOR, "ACTI", snap::BaseActivator{});
  add(TALKER, "TACT", snap::BaseActivator{});
  add(MINE, "PROJ", snap::BaseProjectile{PISTOL, true});
  add(DUD, "PROJ", snap::BaseProjectile{PISTOL, false});
  // Gives the chest a script to report, which the lock test expects both when the chest is refused
  // and when it opens.
  sim.bases.at(CHEST).form_ref = SCRIPT;

  snap::WorldData wd = testing::sample_world_data();
  // Copies the rock's placement under a new id, base and cell. The returned reference points into
  // `wd.refs`, so a caller can still add a teleport or an owner to the stored entry.
  auto place = [&](FormId id, FormId base, FormId cell) -> snap::PlacedRef& {
    snap::PlacedRef p = wd.refs.at(ROCK_REF);
    p.base = base;
    p.set_cell(cell);
    wd.cell_refs.append(cell, id);
    return wd.refs[id] = p;
  };
  // The only door here given a teleport; the other two added doors have none, so activating them
  // toggles them.
  place(FRONT_DOOR, DOOR, INTERIOR).extras.edit().teleport =
      snap::RefTeleport{BACK_DOOR, {5000, 10, 0}, {0, 0, 2}, false};
  place(BACK_DOOR, DOOR, CELL);
  place(TOGGLE_DOOR, DOOR, CELL);
  place(LEVER, ACTIVATOR, CELL);
  place(RADIO, TALKER, CELL);
  place(MINE_REF, MINE, CELL).set_owner(PLAYER_REF);
  place(RAIDER_MINE, MINE, CELL).set_owner(RAIDER_REF);
  place(DUD_REF, DUD, CELL);
  place(LOOT_REF, LOOT_LIST, CELL);
  place(NOTE_REF, TERMINAL, CELL);
  // Base 0x9999 is given neither a record nor a type here, which leads to the unknown base error.
  place(BROKEN_REF, 0x9999, CELL);
  // The pistol brings 3 stimpaks along, a form the player already carries, so the tests must add
  // to the starting count.
  wd.refs.at(PISTOL_REF).extras.edit().ammo = snap::RefAmmo{STIMPAK, 3};
  // The grid cell that the front door's landing point, x 5000 and y 10, is expected to fall in.
  wd.cell_grid[WORLDSPACE][{1, 0}] = CELL_EAST;
  return testing::written_snap_world(sim, wd);
}

class Activate : public ::testing::Test {
 protected:
  testing::SnapWorld snap = activation_world();
  // Must stay declared after `snap`: members are built in order, and the world keeps pointers to
  // the snapshot's data instead of copies.
  World w = new_world(snap.sim, snap.world, {});

  // Needs the player to be live with an inventory, so the tests call it after an activation;
  // `new_world` itself adds no live references.
  std::int32_t player_units(FormId item) {
    return item_units(*w.live_refs.at(PLAYER_REF).inventory, item);
  }
};

TEST_F(Activate, PickingUpAStackWithWhatComesWithIt) {
  auto got = activate_ref(w, PLAYER_REF, PISTOL_REF, false);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result, (ActivationResult{act::PickedUp{PLAYER_REF, PISTOL, 5}}));
  EXPECT_EQ(player_units(PISTOL), 5);
  // The stack's extra data travels with it: the condition of the placed pistol shows up in the
  // player's inventory.
  EXPECT_EQ(w.live_refs.at(PLAYER_REF).inventory->items.at(PISTOL)[0].extra.condition, 0.5f);
  EXPECT_EQ(player_units(STIMPAK), 3 + 3);
  EXPECT_TRUE(w.live_refs.at(PISTOL_REF).deleted);
  // Already deleted: picked up again, without the ammunition.
  got = activate_ref(w, PLAYER_REF, PISTOL_REF, false);
  ASSERT_TRUE(got);
  // The deleted reference still has its count of 5, so the second pick-up makes 10, while the
  // stimpaks stay at 3 + 3 = 6.
  EXPECT_EQ(player_units(PISTOL), 10);
  EXPECT_EQ(player_units(STIMPAK), 6);
}

// The cartridges' count is signed in the placed reference: a count below 1
// brings nothing along, never a wrapped-around heap of ammunition.
TEST(ActivateAlong, ACountBelowOneBringsNothing) {
  for (const std::int32_t count : {0, -5, INT32_MIN}) {
    snap::SimData sim = testing::sample_sim_data();
    snap::WorldData wd = testing::sample_world_data();
    // Set before the snapshot is written, since each count needs a world built over its own data.
    wd.refs.at(PISTOL_REF).extras.edit().ammo = snap::RefAmmo{STIMPAK, count};
    const testing::SnapWorld snap = testing::written_snap_world(sim, wd);
    World w = new_world(snap.sim, snap.world, {});
    const std::int32_t before = item_count(w, PLAYER_REF, STIMPAK).value();
    ASSERT_TRUE(activate_ref(w, PLAYER_REF, PISTOL_REF, false)) << count;
    EXPECT_EQ(item_count(w, PLAYER_REF, STIMPAK).value(), before) << count;
    // The pistols themselves still arrive, so a bad ammunition count does not spoil the pick-up.
    EXPECT_EQ(item_count(w, PLAYER_REF, PISTOL).value(), 5) << count;
  }
}

TEST_F(Activate, SimplePickUpTakesOneUnitAlone) {
  auto got = activate_ref(w, PLAYER_REF, PISTOL_REF, true);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result, (ActivationResult{act::PickedUp{PLAYER_REF, PISTOL, 1}}));
  EXPECT_EQ(player_units(PISTOL), 1);
  EXPECT_EQ(player_units(STIMPAK), 3);
  // The reference's own count drops from 5 to the 1 unit taken.
  EXPECT_EQ(w.live_refs.at(PISTOL_REF).count, 1);
  EXPECT_TRUE(w.live_refs.at(PISTOL_REF).deleted);
}

TEST_F(Activate, ItemsThatStayWhereTheyLie) {
  BaseOverride worn;
  // The override alone makes the pistol refuse; the same reference is picked up in the tests
  // above.
  worn.always_worn = true;
  w.base_overrides[PISTOL] = worn;
  auto got = activate_ref(w, PLAYER_REF, PISTOL_REF, false);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result, ActivationResult{act::NoDefault{"WEAP"}});
  EXPECT_FALSE(w.live_refs.at(PISTOL_REF).deleted);
  // The simple form takes it anyway; a receiver without inventory cannot.
  EXPECT_TRUE(activate_ref(w, PLAYER_REF, PISTOL_REF, true));
  // The call before has already deleted the pistol, yet the error is about the inventory, because
  // items are handled ahead of the deleted check.
  EXPECT_EQ(activate_ref(w, ROCK_REF, PISTOL_REF, true).error(), SimError::no_inventory(ROCK_REF));
}

TEST_F(Activate, LockedContainersNeedTheKey) {
  auto got = activate_ref(w, PLAYER_REF, CHEST_REF, false);
  ASSERT_TRUE(got);
  // The script is reported even though the lock refused the activation.
  EXPECT_EQ(*got, (Activation{std::nullopt, SCRIPT, act::Locked{50}}));
  EXPECT_TRUE(w.live_refs.at(CHEST_REF).lock->locked);

  // The key goes straight into the live inventory, which the refused activation above has already
  // made available.
  insert_items(*w.live_refs.at(PLAYER_REF).inventory, KEY, 1, {});
  got = activate_ref(w, PLAYER_REF, CHEST_REF, false);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (Activation{KEY, SCRIPT, act::OpenedContainer{CHEST_REF}}));
  EXPECT_FALSE(w.live_refs.at(CHEST_REF).lock->locked);

  // A lock without a key never opens here.
  w.live_refs.at(CHEST_REF).lock = RefLock{10, std::nullopt, true};
  EXPECT_EQ(activate_ref(w, PLAYER_REF, CHEST_REF, false)->result,
            ActivationResult{act::Locked{10}});
}

TEST_F(Activate, DoorsTeleportTheActivatorOrToggle) {
  auto got = activate_ref(w, PLAYER_REF, FRONT_DOOR, false);
  ASSERT_TRUE(got);
  // The destination stands in CELL; the point lies in the grid cell east of it.
  EXPECT_EQ(got->result,
            (ActivationResult{act::Teleported{BACK_DOOR, CELL_EAST, {5000, 10, 0}, {0, 0, 2}}}));
  const RefState& player = w.live_refs.at(PLAYER_REF);
  EXPECT_EQ(player.cell, CELL_EAST);
  EXPECT_EQ(player.pos, (Vec3{5000, 10, 0}));
  // Passing through a teleporting door leaves its open state alone.
  EXPECT_FALSE(w.live_refs.at(FRONT_DOOR).open);

  // The door starts closed and each activation flips it, so the first result is open.
  for (bool want : {true, false, true})
    EXPECT_EQ(activate_ref(w, PLAYER_REF, TOGGLE_DOOR, false)->result,
              ActivationResult{act::DoorToggled{want}});
}

TEST_F(Activate, ByKindOfBase) {
  struct Case {
    FormId target;
    bool simple;
    ActivationResult want;
  };
  // The lever and the radio share one kind of data and differ by signature alone. The dud and the
  // mine give the same answer for different reasons: the dud's flag is off, the mine is activated
  // in the simple form.
  const Case cases[] = {
      {LEVER, false, act::Activated{}},          {ROCK_REF, false, act::Activated{}},
      {RADIO, false, act::Talk{RADIO}},          {RAIDER_REF, false, act::Talk{RAIDER_REF}},
      {LOOT_REF, false, act::NoDefault{"LVLI"}}, {NOTE_REF, false, act::NoDefault{"TERM"}},
      {DUD_REF, false, act::NoDefault{"PROJ"}},  {MINE_REF, true, act::NoDefault{"PROJ"}},
      {DOOR_REF, false, act::Disabled{}},
  };
  for (const Case& c : cases) {
    auto got = activate_ref(w, PLAYER_REF, c.target, c.simple);
    ASSERT_TRUE(got) << c.target;
    EXPECT_EQ(got->result, c.want) << c.target;
    // None of these targets is opened with a key, so no key may be reported.
    EXPECT_EQ(got->unlocked_with, std::nullopt);
  }
  // The lever gave `Activated` in the loop above; deletion alone turns it into `Disabled`.
  ASSERT_TRUE(set_deleted(w, LEVER, true));
  EXPECT_EQ(activate_ref(w, PLAYER_REF, LEVER, false)->result, ActivationResult{act::Disabled{}});
  EXPECT_EQ(activate_ref(w, PLAYER_REF, BROKEN_REF, false).error(), SimError::unknown_base(0x9999));
  EXPECT_EQ(activate_ref(w, PLAYER_REF, 0x9998, false).error(), SimError::unknown_ref(0x9998));
}

TEST_F(Activate, DisarmingLeavesTheItemBehind) {
  struct Case {
    FormId mine;
    std::optional<FormId> owner;
  };
  // The first mine belongs to the player, so its item is expected to have no owner; the second
  // passes its raider owner on.
  for (Case c : {Case{MINE_REF, std::nullopt}, Case{RAIDER_MINE, RAIDER_REF}}) {
    auto got = activate_ref(w, PLAYER_REF, c.mine, false);
    ASSERT_TRUE(got);
    const auto* d = std::get_if<act::Disarmed>(&got->result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->item, PISTOL);
    ASSERT_TRUE(d->placed);
    const RefState& placed = w.live_refs.at(*d->placed);
    EXPECT_EQ(placed.base, PISTOL);
    // The item lies where the mine lay, and the mine stays readable because deletion keeps it
    // among the live references.
    EXPECT_EQ(placed.pos, w.live_refs.at(c.mine).pos);
    EXPECT_EQ(placed.extra.owner, c.owner);
    EXPECT_TRUE(w.live_refs.at(c.mine).deleted);
  }
  EXPECT_EQ(w.live_ref(0x9998), nullptr);
}

}  // namespace
}  // namespace ziz::sim
