/*
 * Converts small saves built in memory and checks what arrives in the snapshot, the engine state
 * and the report. player_base and player_ref write the bodies for base form 7 and reference 0x14,
 * and a test adds the change forms it needs to the fixture's save before run() converts it. The
 * inputs mix usable values with ones of the wrong kind or from a plugin not loaded. Refused values
 * are looked up in the report by their exact text, so a reworded reason fails here.
 */
#include "ziz/game/convert/player.hpp"

#include <cmath>
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/game/session/validate.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;

constexpr std::uint32_t PLAYER_FLAGS = 0x10 | 0x20 | 0x800 | 0x400000;
const float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
// The save's form-id array holds MISSING_FORM at index 1.
const FosRef MISSING = FosRef::index(1);

// The player's base form 7: spells, S.P.E.C.I.A.L., the name and the
// appearance.
testing::Bytes player_base(const std::vector<FosRef>& spells, std::array<std::uint8_t, 7> special) {
  // HAIR is also put among the feature forms, where the conversion has to pass it over: three
  // forms go in and the first test expects the two head parts back, the repeated one included.
  testing::FosAppearance look;
  look.fill = 0.5f;
  look.feature_form_1 = FosRef::form(HAIR);
  look.feature_form_2 = FosRef::form(EYES);
  look.feature_color = 0x00332211;
  look.feature_forms = {FosRef::form(HEAD_PART), FosRef::form(HAIR), FosRef::form(HEAD_PART)};
  FosBody b;
  b.u8(0x01).fill(23).sep().vsvals(static_cast<std::uint32_t>(spells.size()));
  for (FosRef s : spells) b.refs(s);
  b.vsvals(1).fill(3).sep();
  for (std::uint8_t v : special) b.u8(v);
  b.sep().fill(20).sep().fill(28).sep().string("Courier").body(testing::fos_appearance(look)).u8s(0);
  return b.take();
}

// The player reference 0x14: its place, actor values, factions, teammates,
// inventory and tail.
testing::Bytes player_ref(const std::vector<std::pair<std::uint32_t, float>>& values,
                          const std::vector<std::pair<FosRef, std::uint8_t>>& factions,
                          const std::vector<testing::FosInventoryItem>& items, const testing::FosPlayerTail& tail) {
  // The sections have no labels, so their order matters. Extra entry 0x1D lists two teammates,
  // GUARD_REF, which is placed, and 0x9999, which is not; entry 0x5E holds the factions.
  return FosBody()
      .body(testing::fos_player_place(FosRef::form(CELL), {100, 200, 300, 0, 0, 1.5f}))
      .body(testing::fos_actor_values(values))
      .u8s(0)
      .f32s(1.25f)
      .extra_list({
          extra_entry(0x1D, FosBody().vsvals(2).refs(FosRef::form(GUARD_REF)).refs(FosRef::form(0x9999))),
          extra_entry(0x5E, testing::fos_ranked_list(factions)),
      })
      .body(testing::fos_inventory(items))
      .body(testing::fos_player_tail(tail))
      .take();
}

class Player : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so changes to save don't reach the next
  // one.
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();

  FosConversion run() { return testing::convert(*cooked, save, testing::convert_options()); }
};

// Spells, perks and factions each hold one usable form, one of another record kind and one from
// the missing plugin. Each list must bring over the first and report the other two under separate
// reasons.
TEST_F(Player, TheCharacterIsCarriedOverAndWhatCannotBeIsReported) {
  save.change_form(10, 0x7, 0x2 | 0x10 | 0x4 | 0x8 | 0x200 | 0x20 | 0x800 | 0x1000000,
                   player_base({FosRef::form(SPELL), FosRef::form(PERK), MISSING}, {1, 2, 3, 4, 5, 6, 7}));
  save.change_form(33, 0x57E6A, 0x2, FosBody().u32s(32).u32s(0xFFFFFFFF).u32s(41).u32s(45).take());
  testing::FosPlayerTail tail;
  tail.perks = {{FosRef::form(PERK), 2}, {FosRef::form(SPELL), 1}, {MISSING, 1}};
  save.change_form(1, 0x14, PLAYER_FLAGS,
                   player_ref({{5, 3}, {24, 250}, {54, 40}, {16, NAN_VALUE}},
                              {{FosRef::form(FACTION), 2}, {FosRef::form(PERK), 1}, {MISSING, 0}}, {}, tail));
  const FosConversion out = run();
  const GameSnapshot& s = out.body.snapshot;

  const ActorEntry& player = s.extra.at(0x14);
  EXPECT_EQ(player.spells, std::vector<FormId>{SPELL});
  EXPECT_EQ(player.factions, (std::map<FormId, std::int8_t>{{FACTION, 2}}));
  // Counted one per value, so the seven bytes given to player_base make 7.
  EXPECT_EQ(out.report.converted.at("player_special"), 7u);
  EXPECT_EQ(out.report.converted.at("player_perks"), 1u);

  const ReportCounts& left = out.report.left_out;
  EXPECT_EQ(left.at("player_spell: not a SPEL record"), 1u);
  EXPECT_EQ(left.at("player_spell: form of a plugin not loaded"), 1u);
  EXPECT_EQ(left.at("player_faction: not a FACT record"), 1u);
  EXPECT_EQ(left.at("player_faction: form of a plugin not loaded"), 1u);
  EXPECT_EQ(left.at("player_perk: not a PERK record"), 1u);
  EXPECT_EQ(left.at("player_perk: form of a plugin not loaded"), 1u);
  EXPECT_EQ(left.at("player_teammate: not a placed reference of load order"), 1u);
  EXPECT_EQ(out.report.converted.at("player_teammates"), 1u);
  EXPECT_TRUE(s.extra.at(GUARD_REF).teammate);

  // The look: head parts from the HDPT entries only, hair and eyes by type.
  ASSERT_TRUE(s.player.look);
  EXPECT_EQ(s.player.look->head_parts, (std::vector<FormId>{HEAD_PART, HEAD_PART}));
  EXPECT_EQ(s.player.look->hair, std::optional<FormId>(HAIR));
  EXPECT_EQ(s.player.look->eyes, std::optional<FormId>(EYES));
  EXPECT_EQ(s.player.look->race, RACE);

  // Which change forms of the player the final scan takes as handled.
  for (const auto& [text, n] : left) EXPECT_FALSE(text.starts_with("changed_form: ")) << text;
  ASSERT_TRUE(validate_snapshot(s));
}

// Two numbers are written where the other tests write four. The failed decode must end the player
// stage as a whole, with one reason and one warning.
TEST_F(Player, ABrokenPlayerRecordSkipsTheStageWithAWarning) {
  // Tag skills that stop short make the record unreadable.
  save.change_form(33, 0x57E6A, 0x2, FosBody().u32s(1).u32(2).take());
  const FosConversion out = run();
  EXPECT_EQ(out.report.left_out.at("player: player record malformed"), 1u);
  EXPECT_NE(std::ranges::find(out.report.warnings, "failed to decode player record"), out.report.warnings.end());
  // The inventory step adds this line when it runs without a readable inventory, so its absence
  // shows that the stage stopped before it.
  EXPECT_FALSE(out.report.left_out.contains("player_inventory: not read (missing player record or unmapped layout)"));
}

TEST_F(Player, InventoryEquipmentHotkeysAndAmmunition) {
  save.change_form(33, 0x57E6A, 0x2, FosBody().u32s(32).u32s(41).u32s(45).u32s(0xFFFFFFFF).take());
  // Each entry is a form, a count and its stacks of extra data. By type, 0x16 marks a stack as
  // worn, 0x25 holds its condition, 0x6E its ammunition and rounds, 0x4A its hotkey slot, 0x24 its
  // count and 0x21 its owner.
  const std::vector<testing::FosInventoryItem> items = {
      // Worn, half worn down, 12 rounds of AMMO loaded, on hotkey 2.
      {FosRef::form(RIFLE), 1,
       {{extra_entry(0x16), extra_entry(0x25, FosBody().f32s(50)),
         extra_entry(0x6E, FosBody().refs(FosRef::form(AMMO)).u32s(12)), extra_entry(0x4A, FosBody().u8s(2))}}},
      // Two stacks: one of a single helmet at 100 of 200, one owned by a
      // form of the missing plugin.
      {FosRef::form(HELMET), 2,
       {{extra_entry(0x25, FosBody().f32s(100)), extra_entry(0x24, FosBody().u16s(1))},
        {extra_entry(0x21, FosBody().refs(MISSING))}}},
      {FosRef::form(STIMPAK), 3, {{extra_entry(0x4A, FosBody().u8s(3))}}},
      {FosRef::form(PISTOL), 1, {{extra_entry(0x4A, FosBody().u8s(1))}}},
      {MISSING, 1, {}},
  };
  save.change_form(1, 0x14, PLAYER_FLAGS, player_ref({}, {}, items, {}));
  const FosConversion out = run();

  EXPECT_EQ(out.body.engine.chosen_ammo, (std::map<FormId, FormId>{{RIFLE, AMMO}}));
  ASSERT_TRUE(out.body.engine.weapon_magazine);
  EXPECT_EQ(*out.body.engine.weapon_magazine, (WeaponMagazine{RIFLE, 12, AMMO}));
  // The section has a place for each of the eight slots, and just slot 2 is filled: the stimpak on
  // 3 is refused for its kind, and the pistol on 1 for its slot, before its kind is looked at.
  JsonArray slots(8, JsonValue(nullptr));
  slots[2] = JsonObject{{"item", JsonValue(std::uint64_t{RIFLE})}, {"mods", JsonValue(std::uint64_t{0})}};
  EXPECT_EQ(out.body.engine.sections.at("hotkeys"), JsonValue(slots));

  const ReportCounts& left = out.report.left_out;
  EXPECT_EQ(left.at("player_hotkey: item kind cannot be hotkeyed"), 1u);
  EXPECT_EQ(left.at("player_hotkey: reserved or out-of-range hotkey slot"), 1u);
  EXPECT_EQ(left.at("player_item: form of a plugin not loaded"), 1u);
  // The owner alone is lost; the helmet itself still counts towards the two checked below.
  EXPECT_EQ(left.at("player_item_owner: form of a plugin not loaded"), 1u);
  // Entries are counted, not pieces: rifle, helmets, stimpaks and pistol make 4, though they hold
  // 7 items.
  EXPECT_EQ(out.report.converted.at("player_items"), 4u);
  EXPECT_EQ(out.report.converted.at("player_equipped"), 1u);
  EXPECT_EQ(out.report.hypothesis_fields.at("player_chosen_ammo (extra 0x6E) [hypothesis]"), 1u);

  // The helmets: one at half condition, one without; the rifle worn.
  const auto& player = out.body.snapshot.sim.refs.at(0x14);
  ASSERT_TRUE(player.inventory);
  // Pieces are summed over the stacks, so the test doesn't depend on how the inventory groups
  // them.
  std::int32_t helmets = 0, half = 0;
  for (const auto& stack : player.inventory->items.at(HELMET)) {
    helmets += stack.count;
    // 100 of 200 is 0.5, which a float holds exactly, so == is enough. A stack without a condition
    // doesn't match.
    if (stack.extra.condition == 0.5f) half += stack.count;
  }
  const bool rifle_worn = sim::is_equipped(*player.inventory, RIFLE);
  EXPECT_EQ(helmets, 2);
  EXPECT_EQ(half, 1);
  EXPECT_TRUE(rifle_worn);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

// Six effects go in and two come out. Three are reported, for an index the source doesn't have, a
// plugin not loaded and a NaN magnitude; the one whose elapsed time of 5 has reached its duration
// is dropped as run out.
TEST_F(Player, ActiveEffectsAndThePlace) {
  save.change_form(33, 0x57E6A, 0x2, FosBody().u32s(32).u32s(41).u32s(45).u32s(0xFFFFFFFF).take());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  testing::FosPlayerTail tail;
  // (source, index, elapsed, magnitude, duration, caster, third reference)
  tail.active_effects = {
      {FosRef::form(SPELL), 0, 1, 0, 10, FosRef::form(GUARD_REF), FosRef::null(), 46},  // applied now
      {FosRef::form(SPELL), 1, 0, 30.4f, 10, FosRef::null(), FosRef::null(), 46},  // its condition fails
      {FosRef::form(SPELL), 5, 0, 1, 10, FosRef::null(), FosRef::null(), 46},
      {FosRef::form(SPELL), 0, 5, 1, 5, FosRef::null(), FosRef::null(), 46},  // run out: passed over
      {MISSING, 0, 0, 1, 10, FosRef::null(), FosRef::null(), 46},
      {FosRef::form(SPELL), 0, 0, nan, 10, FosRef::null(), FosRef::null(), 46},
  };
  save.change_form(1, 0x14, PLAYER_FLAGS, player_ref({}, {}, {}, tail));
  const FosConversion out = run();
  const GameSnapshot& s = out.body.snapshot;

  const std::vector<ActiveEffect>& effects = s.effects;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].source, SPELL);
  // The save stores the effect's index within its source, and index 0 of SPELL leads to
  // HEALTH_EFFECT.
  EXPECT_EQ(effects[0].effect, HEALTH_EFFECT);
  EXPECT_EQ(effects[0].magnitude, 7u);  // the record's magnitude when the save holds 0
  EXPECT_EQ(effects[0].caster, std::optional<FormId>(GUARD_REF));
  EXPECT_FALSE(effects[0].inactive);
  // Magnitudes are whole numbers in the snapshot, so the saved 30.4 arrives as 30.
  EXPECT_EQ(effects[1].magnitude, 30u);
  EXPECT_TRUE(effects[1].inactive);
  EXPECT_EQ(effects[1].id, effects[0].id + 1);
  EXPECT_EQ(out.report.left_out.at("player_active_effect: effect index not in source record"), 1u);
  EXPECT_EQ(out.report.left_out.at("player_active_effect: form of a plugin not loaded"), 1u);
  EXPECT_EQ(out.report.left_out.at("player_active_effect: non-finite value"), 1u);

  // The place: CELL, an exterior cell of WORLDSPACE.
  const sim::RefState& player = s.sim.refs.at(0x14);
  EXPECT_EQ(player.cell, std::optional<FormId>(CELL));
  EXPECT_EQ(player.pos, (sim::Vec3{100, 200, 300}));
  EXPECT_EQ(out.header.place.found, 1u);
  EXPECT_EQ(out.header.place.worldspace, WORLDSPACE);
  EXPECT_EQ(out.header.place.interior, 0u);
  EXPECT_EQ(out.header.place.cell, CELL);
  // The last angle in player_ref's place is 1.5 radians, and 1.5 * 180 / pi is 85.9437 degrees.
  // The tolerance absorbs float rounding.
  EXPECT_NEAR(out.header.place.heading_deg, 85.9437f, 1e-3);
  EXPECT_EQ(out.report.converted.at("player_place"), 1u);
  ASSERT_TRUE(validate_snapshot(s));
}

}  // namespace
}  // namespace ziz::game
