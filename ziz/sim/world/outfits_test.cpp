/*
 * Checks the choice of armour and weapon, the one-time dressing of references, and the resetting
 * of inventories and cells. The choice tests build small item sets with outfit_world, put them in
 * an inventory and compare the returned ids, including their order. The later tests work on live
 * references and look at what is left in the world's tables afterwards.
 */
#include "ziz/sim/world/outfits.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;
using snap::ItemKind;

struct Armour {
  FormId id;
  std::uint32_t mask;
  // Threshold comes before rating in the rows below: {0x900, 1, 2, 3} has slot mask 1, threshold 2
  // and rating 3.
  float dt;
  float ar;
};
struct Weapon {
  FormId id;
  bool eligible;
  bool excluded;
  bool preferred;
  float rank;
};

testing::SnapWorld outfit_world(const std::vector<Armour>& armour,
                                const std::vector<Weapon>& weapons) {
  snap::SimData sim = testing::sample_sim_data();
  auto add = [&](FormId id, snap::BaseItem it) {
    // Each item starts as a copy of the pistol's record, and only its id and data are replaced.
    // The form type stays the pistol's even for armour, which does no harm here because the outfit
    // choice goes by the kind in the data.
    snap::BaseRecord& r = sim.bases[id] = sim.bases.at(PISTOL);
    r.form_id = id;
    r.data = std::move(it);
    sim.form_types[id] = sim.form_types.at(PISTOL);
  };
  for (const Armour& a : armour)
    add(a.id,
        snap::BaseItem{.kind = ItemKind::Armor, .biped_flags = a.mask, .dr = a.ar, .dt = a.dt});
  for (const Weapon& g : weapons) {
    snap::BaseItem it{.kind = ItemKind::Weapon, .opt_f32_c = g.rank};
    it.flag_c = g.eligible;
    it.flag_d = g.excluded;
    it.flag_e = g.preferred;
    add(g.id, it);
  }
  return testing::written_snap_world(sim, testing::sample_world_data());
}

// One unit of each item without extra data. A stack with no recorded condition counts as intact.
Inventory holding(std::initializer_list<FormId> items) {
  Inventory inv;
  for (FormId i : items) insert_items(inv, i, 1, {});
  return inv;
}

TEST(Outfits, ArmourByThresholdThenRatingThenHeldOrder) {
  // With the sign bit set the usual pattern is 0xFFC00000, whose sort key is 0x003FFFFF. That is
  // below the key of any negative number, so even -1e30 wins.
  const float NEG_NAN = -std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Armour> armour;
    std::vector<FormId> want;
  };
  // In most rows both pieces claim slot 1, so only the winner appears. In the row of separate
  // slots, 0x902 has mask 3 and shuts out masks 1 and 2. Disjoint pieces are listed by threshold,
  // not by id. The piece without a mask is not worn despite its good values.
  const Case cases[] = {
      {"larger threshold", {{0x900, 1, 1, 9}, {0x901, 1, 2, 0}}, {0x901}},
      {"equal thresholds, larger rating", {{0x900, 1, 2, 3}, {0x901, 1, 2, 4}}, {0x901}},
      {"equal keys, lower id", {{0x900, 1, 2, 3}, {0x901, 1, 2, 3}}, {0x900}},
      {"+0 above -0", {{0x900, 1, -0.0f, 0}, {0x901, 1, 0.0f, 0}}, {0x901}},
      {"negative NaN below all", {{0x900, 1, NEG_NAN, 9}, {0x901, 1, -1e30f, 0}}, {0x901}},
      {"separate slots", {{0x900, 1, 1, 0}, {0x901, 2, 2, 0}, {0x902, 3, 3, 0}}, {0x902}},
      {"disjoint pieces", {{0x900, 1, 1, 0}, {0x901, 2, 2, 0}}, {0x901, 0x900}},
      {"no slot mask", {{0x900, 0, 5, 5}}, {}},
  };
  for (const Case& c : cases) {
    // The world keeps a pointer to the static data, so built has to outlive w.
    auto built = outfit_world(c.armour, {});
    World w = new_world(built.sim, built.world, {});
    Inventory inv;
    for (const Armour& a : c.armour) insert_items(inv, a.id, 1, {});
    EXPECT_EQ(choose_outfit(w, RAIDER, inv), c.want) << c.what;
  }
}

TEST(Outfits, BrokenArmourIsNeverChosen) {
  auto s = outfit_world({{0x900, 1, 9, 9}, {0x901, 1, 1, 1}}, {});
  World w = new_world(s.sim, s.world, {});
  for (float condition : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Inventory inv = holding({0x901});
    ItemExtra broken;
    broken.condition = condition;
    // Intact, 0x900 would win with 9 against 1. Zero, a negative value and NaN all fail the test
    // for a condition above 0, which leaves the weaker piece.
    insert_items(inv, 0x900, 2, broken);
    EXPECT_EQ(choose_outfit(w, RAIDER, inv), std::vector<FormId>{0x901}) << condition;
  }
}

TEST(Outfits, TheBestWeaponFollowsArmour) {
  // The weapon rows read eligible, excluded, preferred, rank. The two ranked 99 would win on rank
  // alone, but one is excluded and the other not eligible. The armour has threshold and rating 0
  // and is still worn, since nothing else claims its slot.
  auto s = outfit_world({{0x900, 1, 0, 0}}, {{0x910, true, false, true, 50},
                                             {0x911, true, false, false, 1},
                                             {0x912, true, false, false, 2},
                                             {0x913, true, true, false, 99},
                                             {0x914, false, false, false, 99}});
  World w = new_world(s.sim, s.world, {});
  struct Case {
    std::vector<FormId> held;
    std::optional<FormId> want;
  };
  const Case cases[] = {
      {{0x910, 0x911}, 0x911},  // preference flag clear beats a stronger one with it set
      {{0x911, 0x912}, 0x912},  // flags equal: the higher rank
      {{0x910}, 0x910},
      {{0x913, 0x914}, std::nullopt},  // excluded, not eligible
  };
  for (const Case& c : cases) {
    Inventory inv = holding({0x900});
    for (FormId g : c.held) insert_items(inv, g, 1, {});
    // The armour leads in each case; a chosen weapon is appended after it, and with none the list
    // ends there.
    std::vector<FormId> want{0x900};
    if (c.want) want.push_back(*c.want);
    EXPECT_EQ(choose_outfit(w, RAIDER, inv), want);
  }
}

// A piece cloned during play dresses as the piece it copies, with the
// world's edits of that piece.
TEST(Outfits, ClonedPiecesDressAsTheirSources) {
  auto s = outfit_world({{0x900, 1, 2, 0}, {0x901, 1, 1, 0}}, {{0x910, true, false, false, 5}});
  World w = new_world(s.sim, s.world, {});
  constexpr FormId HELMET_COPY = 0xFF800000, GUN_COPY = 0xFF800001;
  ASSERT_TRUE(add_clone_alias(w, HELMET_COPY, 0x901));
  ASSERT_TRUE(add_clone_alias(w, GUN_COPY, 0x910));
  // Both armour pieces claim slot 1. The copy has its source's threshold of 1 and loses to 0x900
  // with 2.
  const Inventory inv = holding({0x900, HELMET_COPY, GUN_COPY});
  EXPECT_EQ(choose_outfit(w, RAIDER, inv), (std::vector<FormId>{0x900, GUN_COPY}));
  // The edit is made to the source 0x901, not to the copy. The copy now answers 3 against 2 and
  // takes the slot.
  BaseOverride thicker;
  thicker.damage_threshold = 3;
  set_base_override(w, 0x901, thicker);
  EXPECT_EQ(choose_outfit(w, RAIDER, inv), (std::vector<FormId>{HELMET_COPY, GUN_COPY}));
}

TEST(Outfits, OnlyActorsAreDressed) {
  auto s = testing::sample_snap_world();
  World w = new_world(s.sim, s.world, {});
  Inventory empty;
  EXPECT_EQ(choose_outfit(w, CHEST, empty), std::nullopt);
  EXPECT_FALSE(outfit_inventory(w, CHEST, &empty));
  EXPECT_FALSE(outfit_inventory(w, RAIDER, nullptr));
  EXPECT_EQ(choose_outfit(w, RAIDER, empty), std::vector<FormId>{});

  // An empty outfit still dresses; the second call has nothing to do.
  (*ref_mut(w, RAIDER_REF))->inventory = Inventory{};
  EXPECT_EQ(ensure_outfitted(w, RAIDER_REF), true);
  EXPECT_TRUE(w.live_refs.at(RAIDER_REF).outfitted);
  EXPECT_EQ(ensure_outfitted(w, RAIDER_REF), false);
  // The player is turned away before the state is even fetched. The chest below gets as far as the
  // outfit choice and fails there, because its base is not an actor.
  EXPECT_EQ(ensure_outfitted(w, PLAYER_REF), false);
  EXPECT_EQ(ensure_outfitted(w, CHEST_REF), false);
  // An unknown reference is an error, not a plain false.
  EXPECT_EQ(ensure_outfitted(w, 0x9999).error(), SimError::unknown_ref(0x9999));
}

TEST(Outfits, ResettingAnInventoryKeepsLiveUnits) {
  auto s = outfit_world({{HAT + 0x800, 1, 0, 0}}, {});
  World w = new_world(s.sim, s.world, {});
  // These replace the raider's usual contents, so the reset must yield exactly one armour piece
  // and two stimpaks.
  w.content_overrides[RAIDER] = {ItemEntry{{}, HAT + 0x800, 1}, ItemEntry{{}, STIMPAK, 2}};
  RefState& r = **ref_mut(w, RAIDER_REF);
  // Without this flag the reset would fill the inventory but equip nothing.
  r.outfitted = true;
  r.inventory = Inventory{};
  ItemExtra live;
  live.live = true;
  // Neither the pistol nor the holotape is in the new contents. The pistol survives because its
  // stack is marked live, and the holotape is lost.
  insert_items(*r.inventory, PISTOL, 1, live);
  insert_items(*r.inventory, HOLOTAPE, 1, {});
  w.death_items[RAIDER_REF] = STIMPAK;

  EXPECT_EQ(reset_inventory(w, RAIDER_REF), true);
  EXPECT_FALSE(w.death_items.contains(RAIDER_REF));
  const Inventory& inv = *w.live_refs.at(RAIDER_REF).inventory;
  EXPECT_EQ(item_units(inv, PISTOL), 1);
  EXPECT_EQ(item_units(inv, HOLOTAPE), 0);
  EXPECT_EQ(item_units(inv, STIMPAK), 2);
  // The pistol is back but not worn: live stacks are added only after the outfit has been chosen.
  EXPECT_EQ(inv.equipped_index, std::vector<FormId>{HAT + 0x800});

  // A base without contents leaves the old inventory alone.
  insert_items((*ref_mut(w, ROCK_REF))->inventory.emplace(), HAT, 1, {});
  EXPECT_EQ(reset_inventory(w, ROCK_REF), false);
  EXPECT_EQ(item_units(*w.live_refs.at(ROCK_REF).inventory, HAT), 1);
}

TEST(Outfits, ResettingACellForgetsLiveRespawningContainers) {
  auto s = testing::sample_snap_world();
  World w = new_world(s.sim, s.world, {});
  EXPECT_TRUE(reset_cell(w, CELL).empty());  // nothing live yet
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  ASSERT_TRUE(ref_mut(w, ROCK_REF));
  w.ref_levels[CHEST_REF] = RefLevel{4, false};
  std::uint64_t stamp = w.change_stamp;
  // The rock is live in the same test, but it is not a respawning container, so it is neither
  // returned nor forgotten.
  EXPECT_EQ(reset_cell(w, CELL), std::vector<FormId>{CHEST_REF});
  EXPECT_FALSE(w.is_live(CHEST_REF));
  EXPECT_FALSE(w.live_ids.contains(CHEST_REF));
  EXPECT_TRUE(w.changed_ids.contains(CHEST_REF));
  EXPECT_FALSE(w.ref_levels.contains(CHEST_REF));
  // One forgotten container raises the stamp by exactly one.
  EXPECT_EQ(w.change_stamp, stamp + 1);
  EXPECT_TRUE(w.is_live(ROCK_REF));

  // The chest is made live again, so the empty result below comes from the override and not from a
  // lack of live references. The override is keyed by the base, not by the reference.
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  w.container_respawn_overrides[CHEST] = false;
  EXPECT_TRUE(reset_cell(w, CELL).empty());
  // A cell without a list of references gives an empty result, not an error.
  EXPECT_TRUE(reset_cell(w, 0x9999).empty());
}

}  // namespace
}  // namespace ziz::sim
