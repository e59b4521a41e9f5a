/*
 * Exercises the lookups on static data and on a world's own edits: cells by position, names, clone
 * aliases, slot masks, quest items, carrying records and lists of placed actors. The fixture gives
 * its tests a fresh snapshot and a world built on it, so entries written into the maps of w by one
 * test do not reach the next. Many tests write into those maps directly and then ask the lookup,
 * which pins down which source answers when several could. The last test needs no world, only the
 * table of placed references.
 */
#include "ziz/sim/world/lookups.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class Lookups : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  // Members are built in declaration order, and w is built from snap, so snap must stay declared
  // above it.
  World w = new_world(snap.sim, snap.world, {});
};

TEST_F(Lookups, ExteriorCellsByPosition) {
  struct Case {
    float x, y;
    std::optional<FormId> want;
  };
  // The cases sit on both sides of a cell edge. 4095.9 is still in CELL while 4096 is already in
  // the next cell, which has no record. -0.5 must round down to the western cell rather than
  // towards zero. NaN lands in cell 0, and 1e30 must give no cell rather than overflow into one.
  const Case cases[] = {
      {0.0f, 0.0f, CELL},          {4095.9f, 10.0f, CELL},
      {-0.5f, 0.0f, CELL_WEST},    {4096.0f, 0.0f, std::nullopt},
      {std::nanf(""), 0.0f, CELL}, {-4096.5f, 0.0f, std::nullopt},
      {1e30f, 0.0f, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exterior_cell_in_worldspace(snap.world, WORLDSPACE, c.x, c.y), c.want) << c.x;
    // Any cell of the worldspace will do as the starting point: CELL_WEST is passed for each
    // position, and the answer is the one the worldspace search gives.
    EXPECT_EQ(exterior_cell_at(snap.world, CELL_WEST, c.x, c.y), c.want) << c.x;
  }
  // An interior has no worldspace to search, so the position that gives CELL above gives nothing
  // here.
  EXPECT_EQ(exterior_cell_at(snap.world, INTERIOR, 0, 0), std::nullopt);
  EXPECT_EQ(exterior_cell_in_worldspace(snap.world, 0x7777, 0, 0), std::nullopt);
  EXPECT_EQ(cell_worldspace(snap.world, CELL), WORLDSPACE);
  EXPECT_EQ(cell_worldspace(snap.world, INTERIOR), std::nullopt);
}

TEST_F(Lookups, NamesInAnyCase) {
  EXPECT_EQ(global_by_name(snap.sim, "GameHour"), GAME_HOUR);
  EXPECT_EQ(global_by_name(snap.sim, "GAMEHOUR"), GAME_HOUR);
  EXPECT_EQ(global_by_name(snap.sim, "gamehour"), GAME_HOUR);
  EXPECT_EQ(global_by_name(snap.sim, "GameHours"), std::nullopt);
  EXPECT_EQ(form_signature(snap.sim, TERMINAL), testing::sig("TERM"));
  EXPECT_EQ(signature_text(snap.sim.bases.at(CHEST).signature), "CONT");
  const snap::Signature odd = {'A', 0xFF, 'B', 'C'};
  // 0xFF cannot occur in UTF-8, so it becomes the three bytes of U+FFFD and the four-byte
  // signature turns into six bytes of text. The literal is split because B and C would otherwise
  // be read as more hex digits of the last escape.
  EXPECT_EQ(signature_text(odd),
            "A\xEF\xBF\xBD"
            "BC");
}

TEST_F(Lookups, BaseDataFollowsOneCloneStep) {
  w.clone_aliases[0xE000] = HAT;
  // A chain of two aliases. One step from 0xE001 ends at 0xE000, which has no static item data of
  // its own, so the lookup gives null instead of going on to HAT.
  w.clone_aliases[0xE001] = 0xE000;
  EXPECT_EQ(base_data(w, 0xE000), base_data_static(snap.sim, HAT));
  EXPECT_EQ(base_data(w, 0xE001), nullptr);
  // A known base that is not an item gives null, the same as an unknown id.
  EXPECT_EQ(base_data(w, CHEST), nullptr);
  EXPECT_EQ(base_data(w, 0x7777), nullptr);

  // Overrides of the source reach the clone; the clone's own come first.
  EXPECT_EQ(base_damage_threshold(w, HAT), 2.5f);
  w.base_overrides[HAT].damage_threshold = 9.0f;
  EXPECT_EQ(base_damage_threshold(w, 0xE000), 9.0f);
  // Overrides are taken as whole records, not merged field by field: once 0xE000 has an entry,
  // HAT's entry with 9.0 is no longer consulted for the clone.
  w.base_overrides[0xE000].slot_mask = 0x1;
  // The clone's own override holds no threshold: the source's item data answers.
  EXPECT_EQ(base_damage_threshold(w, 0xE000), 2.5f);
  EXPECT_EQ(base_slot_mask(w, 0xE000), 0x1u);
  w.base_overrides[HAT].damage_threshold.reset();
  EXPECT_FALSE(base_flag(w, HAT));
  w.base_overrides[HAT].power_armour = true;
  EXPECT_TRUE(base_flag(w, HAT));
}

TEST_F(Lookups, SlotOverlap) {
  struct Case {
    FormId a, b;
    bool want;
  };
  // Two pieces clash when their masks share a bit, as in 0x4 & 0x6 = 0x4. Weapons clash with each
  // other, an item with no slot does not clash even with itself, and an unknown id clashes with
  // nothing.
  const Case cases[] = {
      {PIP_BOY, HAT, true},                          // 0x4 and 0x6
      {HAT, PIP_BOY, true}, {PISTOL, PISTOL, true},  // two weapons
      {PISTOL, HAT, false}, {HAT, PISTOL, false},   {STIMPAK, STIMPAK, false}, {HAT, 0x7777, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(equip_slots_overlap(w, c.a, c.b), c.want) << c.a << " " << c.b;
  // The override narrows HAT from 0x6 to 0x2, and 0x4 & 0x2 is 0, so the pair that overlapped in
  // the first case no longer does.
  w.base_overrides[HAT].slot_mask = 0x2;
  EXPECT_FALSE(equip_slots_overlap(w, PIP_BOY, HAT));
}

TEST_F(Lookups, QuestItemsAndWhatCannotBeDropped) {
  EXPECT_TRUE(is_quest_item(w, HOLOTAPE));
  EXPECT_FALSE(is_quest_item(w, STIMPAK));
  EXPECT_TRUE(is_undroppable(w, PLAYER_REF, HOLOTAPE));
  // Quest status binds the player only; the raider may drop the same item.
  EXPECT_FALSE(is_undroppable(w, RAIDER_REF, HOLOTAPE));
  EXPECT_TRUE(is_undroppable(w, RAIDER_REF, PIP_BOY));  // always-worn armour
  // An entry here beats the item's data in both directions: false frees HOLOTAPE, and true makes
  // STIMPAK a quest item.
  w.quest_objects[HOLOTAPE] = false;
  w.quest_objects[STIMPAK] = true;
  EXPECT_FALSE(is_undroppable(w, PLAYER_REF, HOLOTAPE));
  EXPECT_TRUE(is_quest_item(w, STIMPAK));
  w.base_overrides[PIP_BOY].always_worn = false;
  EXPECT_FALSE(is_undroppable(w, RAIDER_REF, PIP_BOY));
}

TEST_F(Lookups, CarryingRecordsKeepNoDefaults) {
  // The two bonuses bracket the point below which a value counts as zero. 0.000002 is kept exactly
  // as given, while -0.0000005 is small enough to remove the entry already there.
  set_carry_bonus(w, RAIDER_REF, 0.000002);
  EXPECT_EQ(w.carry_bonus.at(RAIDER_REF), 0.000002);
  set_carry_bonus(w, RAIDER_REF, -0.0000005);
  EXPECT_FALSE(w.carry_bonus.contains(RAIDER_REF));
  // Default rules must leave no entry, whether none existed, as here, or one has to be removed, as
  // at the end.
  set_weight_rules(w, RAIDER_REF, {});
  EXPECT_TRUE(w.weight_rules.empty());
  WeightRules r;
  r.ammo_weight = false;
  set_weight_rules(w, RAIDER_REF, r);
  EXPECT_EQ(w.weight_rules.at(RAIDER_REF), r);
  set_weight_rules(w, RAIDER_REF, {});
  EXPECT_TRUE(w.weight_rules.empty());
}

TEST_F(Lookups, PlacedActorsOfCells) {
  snap::WorldData wd = testing::sample_world_data();
  // Of these three only the raider is an actor: the chest is filtered out and 0x7777 has no
  // reference. CELL holds the raider too, so the id comes back twice; repeats are not merged. The
  // unknown cell in the request is passed over.
  wd.cell_refs.assign(INTERIOR, {CHEST_REF, RAIDER_REF, 0x7777});
  EXPECT_EQ(placed_actors_in_cells(wd, {CELL, 0x7777, INTERIOR}),
            (std::vector<FormId>{RAIDER_REF, RAIDER_REF}));
  EXPECT_TRUE(placed_actors_in_cells(wd, {CELL_WEST}).empty());
  EXPECT_EQ(placed_extra_item(wd, CHEST_REF), std::nullopt);
}

TEST(PlacedActors, TheActorsInIdOrderOfTheirOwnWorldDataOnly) {
  snap::WorldData wd = testing::sample_world_data();
  constexpr FormId CREATURE_REF = 0x0FFF;  // below every other id
  // A creature counts as an actor as well. It is added last but expected first, so the list must
  // be sorted by id rather than follow the table.
  wd.refs[CREATURE_REF].signature = testing::sig("ACRE");
  wd.refs[CREATURE_REF].base = 0x0ABC;
  const PlacedActors actors = placed_actors(wd);
  std::vector<FormId> ids;
  for (const auto& [id, base] : actors) {
    EXPECT_EQ(base, wd.refs.at(id).base) << "each actor with its placed base";
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<FormId>{CREATURE_REF, RAIDER_REF}));
  EXPECT_TRUE(actors.of(wd));

  // A copy holds equal references at other addresses; an empty list
  // belongs to no world data, not even an empty one.
  const snap::WorldData copy = wd;
  EXPECT_FALSE(actors.of(copy));
  EXPECT_FALSE(PlacedActors{}.of(snap::WorldData{}));
  EXPECT_TRUE(placed_actors(snap::WorldData{}).empty());

  // The function returns either the list it was given, if that belongs to the world data, or
  // found, refilled. Comparing addresses shows which one. Since the result may refer to found,
  // found has to outlive it.
  PlacedActors found;
  EXPECT_EQ(&placed_actors_of(wd, &actors, found), &actors);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(&placed_actors_of(copy, &actors, found), &found);
  EXPECT_TRUE(found.of(copy));
  EXPECT_EQ(found.size(), 2u);
  // Null means that no list is at hand. found still held the list of copy, so it has to be rebuilt
  // for wd.
  EXPECT_EQ(&placed_actors_of(wd, nullptr, found), &found);
  EXPECT_TRUE(found.of(wd));

  // A reference added since: the list no longer stands for the table, moved
  // or not.
  wd.refs.reserve(wd.refs.size() + 8);
  const PlacedActors before = placed_actors(wd);
  wd.refs[0x7777].signature = testing::sig("ACHR");
  EXPECT_FALSE(before.of(wd));
  EXPECT_EQ(placed_actors_of(wd, &before, found).size(), 3u);

  // The table taken anew in its place, as large as before: the old entries
  // are gone, so the list of them stands for nothing.
  const PlacedActors of_old_table = placed_actors(wd);
  // The copy has equal contents and the same size, so neither can reveal the exchange.
  auto taken = wd.refs;
  wd.refs = std::move(taken);
  EXPECT_FALSE(of_old_table.of(wd));
  EXPECT_EQ(&placed_actors_of(wd, &of_old_table, found), &found);
}

}  // namespace
}  // namespace ziz::sim
