#include "ziz/game/json/summary.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

snap::SimData bases() {
  snap::SimData sim;
  auto add = [&](std::uint32_t id, snap::BaseData data) {
    snap::BaseRecord r;
    r.form_id = id;
    r.data = std::move(data);
    sim.bases.emplace(id, std::move(r));
  };
  add(0x100, snap::BaseItem{.kind = snap::ItemKind::Armor});
  add(0x200, snap::BaseItem{.kind = snap::ItemKind::Weapon});
  add(0x300, snap::BaseItem{.kind = snap::ItemKind::Weapon});
  add(0x400, snap::BaseItem{.kind = snap::ItemKind::Ammo});
  add(0x500, snap::BaseActor{});  // not an item at all
  add(0x600, snap::BaseContainer{});
  return sim;
}

TEST(SummaryWeapon, FirstEquippedWeaponInSequenceOrder) {
  const snap::SimData sim = bases();
  using Ids = std::vector<std::uint32_t>;
  struct Case {
    Ids equipped;
    std::optional<std::uint32_t> want;
  } cases[] = {
      {{}, std::nullopt},
      {{0x999, 0xFF000001}, std::nullopt},       // no base form of the snapshot
      {{0x100, 0x400, 0x500, 0x600}, std::nullopt},  // items of other kinds, other data
      {{0x100, 0x300}, 0x300},
      {{0x200, 0x300}, 0x200},
      {{0x300, 0x200}, 0x300},  // the sequence's order, not the lower id
      {{0x100, 0x300, 0x300}, 0x300},
  };
  for (const auto& c : cases) EXPECT_EQ(first_weapon_id(c.equipped, sim), c.want);
}

struct Doors {
  snap::WorldData world;

  Doors() {
    world.cell_worldspaces = {{0xC1, WASTELAND_WORLDSPACE}, {0xC2, 0x0012345}};
  }
  // A placed reference in `cell`, leading to `door` when given.
  void ref(std::uint32_t id, std::optional<std::uint32_t> cell,
           std::optional<std::uint32_t> door = std::nullopt, float x = 0) {
    snap::PlacedRef r;
    r.set_cell(cell);
    if (door) r.extras.edit().teleport = snap::RefTeleport{.door = *door, .pos = {x, 2, 3}};
    world.refs.emplace(id, std::move(r));
  }
};

TEST(SummaryExitDoor, LowestDoorLeadingIntoTheWasteland) {
  Doors d;
  constexpr std::uint32_t INTERIOR = 0xA0;
  d.ref(0x10, 0xC1);                  // a door's far side, in the wasteland
  d.ref(0x11, 0xC2);                  // a far side in another worldspace
  d.ref(0x12, 0xA9);                  // a far side in an interior
  d.ref(0x13, std::nullopt);          // a far side without a cell
  d.ref(0x20, INTERIOR);              // no link
  d.ref(0x21, INTERIOR, 0x11);        // other worldspace
  d.ref(0x22, INTERIOR, 0x12);        // interior
  d.ref(0x23, INTERIOR, 0x13);        // far side without a cell
  d.ref(0x24, INTERIOR, 0x77);        // no placed reference of the snapshot
  d.ref(0x30, INTERIOR, 0x10, 5.0f);  // the first that leads out
  d.ref(0x31, INTERIOR, 0x10, 6.0f);
  d.ref(0x40, 0xA1, 0x10, 7.0f);      // another cell's door

  const snap::RefTeleport* link = exit_door_destination(INTERIOR, d.world);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->pos[0], 5.0f);
  EXPECT_EQ(link, &*d.world.refs.at(0x30).extras->teleport);  // borrowed, not copied
  EXPECT_EQ(exit_door_destination(0xA1, d.world)->pos[0], 7.0f);
}

TEST(SummaryExitDoor, NoneWhenNoDoorLeadsOut) {
  Doors d;
  d.ref(0x11, 0xC2);
  d.ref(0x21, 0xA0, 0x11);  // the cell's only door leads to another worldspace
  EXPECT_EQ(exit_door_destination(0xA0, d.world), nullptr);
  EXPECT_EQ(exit_door_destination(0xBEEF, d.world), nullptr);  // no references, no cell
}

}  // namespace
}  // namespace ziz::game
