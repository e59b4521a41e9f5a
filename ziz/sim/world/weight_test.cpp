/*
 * Checks capacity, inventory weight and the over-encumbered flag on the sample world, widened with
 * a few items of known weight. `weight_world` adds the items, the raider's Strength and the two
 * settings, and the fixture gives the raider exactly the stacks a test names. A test then sets a
 * bonus, rules or overrides on that world and compares the results with sums worked out by hand.
 */
#include "ziz/sim/world/weight.hpp"

#include <gtest/gtest.h>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;
using snap::ItemKind;

constexpr FormId GUN = 0x110, MOD_A = 0x111, MOD_C = 0x112, BULLETS = 0x113, SUIT = 0x114,
                 TIN = 0x115;

testing::SnapWorld weight_world(bool with_mult = true) {
  snap::SimData sim = testing::sample_sim_data();
  std::get<snap::BaseActor>(sim.bases.at(RAIDER).data).special =
      std::array<std::uint8_t, 7>{5, 1, 1, 1, 1, 1, 1};
  sim.settings["favdcarryweightsbase"] = snap::Setting(std::in_place_index<0>, 150.0f);
  // Held in a different alternative of the setting than the base above, so reading a number has to
  // cover both. Leaving it out gives a world where the setting is undefined.
  if (with_mult) sim.settings["favdcarryweightmult"] = snap::Setting(std::in_place_index<1>, 10);
  auto add = [&](FormId id, ItemKind kind, std::optional<float> weight) {
    // The copied pistol record fills in whatever these tests do not look at; only the id and the
    // item data are replaced.
    snap::BaseRecord& r = sim.bases[id] = sim.bases.at(PISTOL);
    r.form_id = id;
    snap::BaseItem it;
    it.kind = kind;
    it.weight = weight;
    r.data = it;
    sim.form_types[id] = sim.form_types.at(PISTOL);
    // Points into the record just stored, so that the caller can set one more field before the
    // data is written out.
    return &std::get<snap::BaseItem>(r.data);
  };
  add(GUN, ItemKind::Weapon, 12.0f)->mod_weights = {2.0f, 5.0f, 11.0f};
  add(MOD_A, ItemKind::Kind8, 1.0f);
  add(MOD_C, ItemKind::Weapon, 10.0f);
  add(BULLETS, ItemKind::Ammo, 0.5f);
  add(SUIT, ItemKind::Armor, 20.0f)->power_armor = true;
  add(TIN, ItemKind::Kind3, std::nullopt);
  return testing::written_snap_world(sim, testing::sample_world_data());
}

class Weight : public ::testing::Test {
 protected:
  // The worlds made below borrow this data, so it has to outlive them.
  testing::SnapWorld snap = weight_world();

  // A raider carrying exactly the given stacks.
  World carrying(std::initializer_list<std::tuple<FormId, std::int32_t, ItemExtra>> stacks,
                 SimConfig config = {}) {
    World w = new_world(snap.sim, snap.world, config);
    Inventory& inv = *(*ref_mut(w, RAIDER_REF))->inventory;
    // Drops what the raider carries in the sample data, which would otherwise add to the sums.
    inv = Inventory{};
    for (const auto& [item, n, key] : stacks) insert_items(inv, item, n, key);
    return w;
  }
};

TEST_F(Weight, CapacityComesFromStrengthAndSettings) {
  World w = carrying({});
  // 150 + 5 * 10.
  EXPECT_EQ(carry_weight(w, RAIDER_REF), 200.0f);
  set_carry_bonus(w, RAIDER_REF, 25);
  EXPECT_EQ(encumbrance(w, RAIDER_REF)->capacity, 225.0);

  auto bare = weight_world(false);
  World v = new_world(bare.sim, bare.world, {});
  EXPECT_EQ(carry_weight(v, RAIDER_REF).error(),
            SimError::game_setting_undefined("fAVDCarryWeightMult"));
  // Strength is read first.
  EXPECT_EQ(carry_weight(v, ROCK_REF).error(), SimError::no_actor_values(ROCK_REF));
}

TEST_F(Weight, OverEncumberedOnlyPastTheWholeCapacity) {
  struct Case {
    float unit;
    bool over;
  };
  // The capacity is 200, with no bonus set.
  for (Case c : {Case{200.9f, false}, Case{201.0f, true}}) {
    World w = carrying({{GUN, 1, {}}});
    set_base_override(w, GUN, BaseOverride{.weight = c.unit});
    auto e = encumbrance(w, RAIDER_REF);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->over, c.over) << c.unit;
    EXPECT_DOUBLE_EQ(e->weight, static_cast<double>(c.unit));
  }
}

TEST_F(Weight, RulesAndModsPerStack) {
  ItemExtra slots_1_3;
  // Bit 0 is the first slot. On GUN, 0b101 takes 2 and then 11 from 12, which stops at 0; 0b010
  // takes 5 and leaves 7.
  slots_1_3.mods = 0b101;
  ItemExtra slot_2;
  slot_2.mods = 0b010;
  ItemExtra worn;
  worn.equipped = true;
  // The heavy threshold includes its edge: MOD_C at exactly 10 is halved to 5. MOD_A is not of the
  // weapon kind, so its 1 can be halved by the light rule only.
  const WeightRules heavy_and_light{.light = std::pair{2.0f, 0.5f},
                                    .heavy_weapons = std::pair{10.0f, 0.5f}};
  struct Case {
    const char* what;
    FormId item;
    ItemExtra key;
    WeightRules rules;
    bool hardcore;
    // The weight of one item. Each case carries two, so the total must be twice this.
    double want;
  };
  const Case cases[] = {
      {"mods floored at 0", GUN, slots_1_3, {}, false, 0.0},
      {"one mod", GUN, slot_2, {}, false, 7.0},
      {"heavy weapon", MOD_C, {}, heavy_and_light, false, 5.0},
      {"light weapon", MOD_A, {}, heavy_and_light, false, 0.5},
      {"light only, heavy weapon", MOD_C, {}, {.light = std::pair{2.0f, 0.5f}}, false, 10.0},
      {"ammo, softcore", BULLETS, {}, {}, false, 0.0},
      {"ammo, hardcore", BULLETS, {}, {}, true, 0.5},
      {"ammo rule beats hardcore", BULLETS, {}, {.ammo_weight = false}, true, 0.0},
      {"weightless weapons", GUN, {}, {.weightless = 8}, false, 0.0},
      {"worn armour", SUIT, worn, {.weightless_worn_armor = true}, false, 0.0},
      {"worn power armour", SUIT, worn, {.weightless_worn_power_armor = true}, false, 0.0},
      {"carried power armour", SUIT, {}, {.weightless_worn_power_armor = true}, false, 20.0},
      {"no weight at all", TIN, {}, {}, false, 0.0},
  };
  for (const Case& c : cases) {
    World w = carrying({{c.item, 2, c.key}}, {.hardcore = c.hardcore});
    set_weight_rules(w, RAIDER_REF, c.rules);
    auto got = inventory_weight(w, RAIDER_REF);
    ASSERT_TRUE(got) << c.what;
    EXPECT_DOUBLE_EQ(*got, 2 * c.want) << c.what;
  }
}

TEST_F(Weight, AnOverrideWeightSkipsTheModReductions) {
  ItemExtra modded;
  modded.mods = 0b001;
  World w = carrying({{TIN, 1, {}}, {GUN, 1, modded}});
  // TIN has no weight of its own, so its 3 comes from the override alone. GUN has no override, and
  // its first mod leaves 12 - 2 = 10.
  set_base_override(w, TIN, BaseOverride{.weight = 3.0f});
  EXPECT_EQ(inventory_weight(w, RAIDER_REF), 3.0 + 10.0);
  EXPECT_EQ(inventory_weight(w, ROCK_REF).error(), SimError::no_inventory(ROCK_REF));
}

}  // namespace
}  // namespace ziz::sim
