/*
 * Checks the look-ups and setters on the sample world, extended with SPECIAL values and a weapon
 * that has mods. Several tests use `ref_mut` or `place_at` first, because a reference's own state
 * has to be live before it can be changed or listed.
 */
#include "ziz/sim/world/queries.hpp"

#include <gtest/gtest.h>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId SCOPE = 0x120, SILENCER = 0x121, MODDED_GUN = 0x122;

// The sample data has to be edited before it is written out, since the worlds under test are made
// from the written form.
testing::SnapWorld query_world() {
  snap::SimData sim = testing::sample_sim_data();
  // The player's seven values all differ, so reading the wrong position shows up. The raider has 2
  // throughout, which sets it apart from the player's strength and luck.
  std::get<snap::BaseActor>(sim.bases.at(PLAYER_BASE).data).special =
      std::array<std::uint8_t, 7>{6, 5, 4, 3, 2, 1, 9};
  std::get<snap::BaseActor>(sim.bases.at(RAIDER).data).special =
      std::array<std::uint8_t, 7>{2, 2, 2, 2, 2, 2, 2};
  // Starts from the pistol's record and form type and replaces only the id and the item data.
  auto add = [&](FormId id, snap::BaseItem it) {
    snap::BaseRecord& r = sim.bases[id] = sim.bases.at(PISTOL);
    r.form_id = id;
    r.data = std::move(it);
    sim.form_types[id] = sim.form_types.at(PISTOL);
  };
  add(SCOPE, snap::BaseItem{.kind = snap::ItemKind::Kind8, .value = 75});
  add(SILENCER, snap::BaseItem{.kind = snap::ItemKind::Kind8, .value = 40});
  snap::BaseItem gun{.kind = snap::ItemKind::Weapon};
  gun.weapon = snap::WeaponData{};
  // The middle slot stays empty, to cover a mod bit with no mod behind it.
  gun.weapon->mod_forms = {SCOPE, std::nullopt, SILENCER};
  add(MODDED_GUN, gun);
  return testing::written_snap_world(sim, testing::sample_world_data());
}

// `snap` comes before `w`, which is built from it.
class Queries : public ::testing::Test {
 protected:
  testing::SnapWorld snap = query_world();
  World w = new_world(snap.sim, snap.world, {});
};

TEST_F(Queries, SpecialValuesByNameInAnyCase) {
  for (const char* name : {"strength", "STRENGTH", "StReNgTh"})
    EXPECT_EQ(special_value(w, PLAYER_REF, name), 6.0f) << name;
  EXPECT_EQ(special_value(w, PLAYER_REF, "Luck"), 9.0f);
  EXPECT_EQ(special_value(w, RAIDER_REF, "agility"), 2.0f);
  // The player's values came from its base record: reading them did not make the reference live.
  EXPECT_FALSE(w.is_live(PLAYER_REF));

  EXPECT_EQ(special_value(w, PLAYER_REF, "Sneak").error(), SimError::unknown_actor_value("Sneak"));
  EXPECT_EQ(SimError::unknown_actor_value("Sneak").message(), "unknown actor value Sneak");
  // The setter reports the lowered name, while the getter above reports it as it was typed.
  EXPECT_EQ(set_special_value(w, PLAYER_REF, "Sneak", 1).error(),
            SimError::unknown_actor_value("sneak"));
  EXPECT_EQ(special_value(w, 0x9999, "luck").error(), SimError::unknown_ref(0x9999));
  // Both are known references, so the error is about their bases, which are not actors.
  for (FormId not_actor : {ROCK_REF, CHEST_REF})
    EXPECT_EQ(special_value(w, not_actor, "luck").error(), SimError::no_actor_values(not_actor));
  // The sample's own raider base has no SPECIAL values at all.
  auto plain = testing::sample_snap_world();
  World v = new_world(plain.sim, plain.world, {});
  EXPECT_EQ(special_value(v, RAIDER_REF, "luck").error(), SimError::no_actor_values(RAIDER_REF));
  EXPECT_EQ(SimError::no_actor_values(RAIDER_REF).message(), "0x00001001 has no actor values");
  EXPECT_EQ(set_special_value(v, RAIDER_REF, "luck", 3).error(),
            SimError::no_actor_values(RAIDER_REF));
}

TEST_F(Queries, AnOverrideWinsForItsReferenceOnly) {
  ASSERT_TRUE(set_special_value(w, RAIDER_REF, "Strength", 8.5f));
  // Stored under the lower-case name, though it was set as "Strength".
  EXPECT_EQ(w.live_refs.at(RAIDER_REF).rare->actor_values.at("strength"), 8.5f);
  EXPECT_EQ(special_value(w, RAIDER_REF, "STRENGTH"), 8.5f);
  FormId other = *place_at(w, RAIDER, CELL, {}, {}, 1);
  // A second raider with the same base still reads 2, so the 8.5 belongs to the first reference
  // alone.
  EXPECT_EQ(special_value(w, other, "strength"), 2.0f);
}

TEST_F(Queries, WornItemsOfUndressedActorsAreWhatTheyWouldWear) {
  EXPECT_FALSE(worn_items(w, RAIDER_REF));  // not live
  RefState& r = **ref_mut(w, RAIDER_REF);
  insert_items(*r.inventory, HAT, 1, {});
  // The hat is carried but not equipped, so this list is the computed choice.
  EXPECT_EQ(worn_items(w, RAIDER_REF), std::vector<FormId>{HAT});
  r.outfitted = true;
  // Once the actor counts as dressed, only equipped items are listed, and there are none.
  EXPECT_EQ(worn_items(w, RAIDER_REF), std::vector<FormId>{});
  ASSERT_TRUE(ref_mut(w, PLAYER_REF));
  // The player's equipped items are listed without the `outfitted` flag being set here.
  EXPECT_EQ(worn_items(w, PLAYER_REF), std::vector<FormId>{PIP_BOY});
  ASSERT_TRUE(ref_mut(w, ROCK_REF));
  // A live rock has no inventory, which gives no value at all and not an empty list.
  EXPECT_FALSE(worn_items(w, ROCK_REF));
}

TEST_F(Queries, BaseSetters) {
  set_container_respawn(w, CHEST, false);
  set_container_respawn(w, ROCK, true);
  // The call for the rock left no entry, because it is not a container.
  EXPECT_EQ(w.container_respawn_overrides, (std::map<FormId, bool>{{CHEST, false}}));

  EXPECT_TRUE(add_clone_alias(w, 0xFF800001, HAT));
  EXPECT_TRUE(add_clone_alias(w, 0xFF800002, 0xFF800001));
  // The second clone points at the hat and not at the first clone.
  EXPECT_EQ(w.clone_aliases.at(0xFF800002), HAT);
  // A rock has no item data, so it cannot be the source of an alias.
  EXPECT_FALSE(add_clone_alias(w, 0xFF800003, ROCK));
  EXPECT_FALSE(w.clone_aliases.contains(0xFF800003));

  EXPECT_EQ(weight_rules_of(w, RAIDER_REF), WeightRules{});
}

TEST_F(Queries, DroppedReferencesAndDynamicIds) {
  (*ref_mut(w, RAIDER_REF))->rare.edit().dropped_by = PLAYER_REF;  // placed: never listed
  std::vector<FormId> made;
  for (int i = 0; i < 4; ++i) made.push_back(*place_at(w, ROCK, CELL, {}, {}, 1));
  // All four start out as the player's drops. Then one is disabled, one is marked deleted and one
  // is given to another dropper, which leaves only the first to be listed.
  for (FormId id : made) w.live_refs.at(id).rare.edit().dropped_by = PLAYER_REF;
  w.live_refs.at(made[1]).enabled = false;
  w.live_refs.at(made[2]).deleted = true;
  w.live_refs.at(made[3]).rare.edit().dropped_by = RAIDER_REF;
  EXPECT_EQ(refs_dropped_by(w, PLAYER_REF), std::vector<FormId>{made[0]});
  std::vector<FormId> ids(dynamic_ref_ids(w).begin(), dynamic_ref_ids(w).end());
  // The id range does not look at the states, so the disabled and deleted references are still in
  // it.
  EXPECT_EQ(ids, made);
}

TEST_F(Queries, SceneAliasesByKeyOrSource) {
  w.scene_copies[0xABC] = SceneSource{std::nullopt, ROCK};
  EXPECT_TRUE(is_scene_alias(w, 0xABC));
  EXPECT_TRUE(is_scene_alias(w, ROCK));
  EXPECT_FALSE(is_scene_alias(w, HAT));
}

TEST_F(Queries, WeaponModsAddTheirValues) {
  struct Case {
    FormId weapon;
    std::uint8_t mods;
    std::int32_t want;
  };
  // Bit 0 gives the scope's 75, bit 1 meets the empty slot, and 7 gives 75 + 40 = 115. The pistol
  // has no mod forms to count, and the rock is not a weapon.
  const Case cases[] = {{MODDED_GUN, 0, 0},   {MODDED_GUN, 1, 75}, {MODDED_GUN, 2, 0},
                        {MODDED_GUN, 7, 115}, {PISTOL, 7, 0},      {ROCK, 7, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(weapon_mods_value(snap.sim, c.weapon, c.mods), c.want) << int{c.mods};
}

// Has just the two members that `effect_ids_on_actor` reads.
struct Effect {
  FormId target;
  std::uint32_t id;
};

TEST(EffectIds, OnePerQualifyingEntryInListOrder) {
  // Actor 1 has 7, 8, 7 and 9. The 8 is not wanted and the second entry belongs to actor 2, so 7,
  // 7, 9 remain with the repeat kept.
  const std::vector<Effect> effects{{1, 7}, {2, 7}, {1, 8}, {1, 7}, {1, 9}};
  const std::uint32_t wanted[] = {7, 9};
  std::vector<std::uint32_t> got;
  for (std::uint32_t id : effect_ids_on_actor(effects, 1, wanted)) got.push_back(id);
  EXPECT_EQ(got, (std::vector<std::uint32_t>{7, 7, 9}));
  EXPECT_TRUE(std::ranges::empty(effect_ids_on_actor(effects, 1, {})));
  EXPECT_TRUE(std::ranges::empty(effect_ids_on_actor(effects, 3, wanted)));
}

}  // namespace
}  // namespace ziz::sim
