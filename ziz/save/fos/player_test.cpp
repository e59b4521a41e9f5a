/*
 * Writes small saves with FosWriter, reads them back and checks what read_player_record gathers
 * from them. A full save holds three change forms that feed one record: type 10 for the base data,
 * type 33 for the tag skills and type 1 for the player reference. The later tests change one part
 * at a time to separate damage that only leaves fields empty from damage that fails the whole
 * record. In the reference body the parts are read in order, so an early failure decides which
 * later values can still be found.
 */
#include "ziz/save/fos/player.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::extra_entry;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;

// With these bits the actor data goes on past its first byte to a scale, an extra list and an
// inventory; with no bits it is that byte alone. 0x400000 is the bit that has the base overrides
// looked for.
constexpr std::uint32_t PLAYER_FLAGS = 0x10 | 0x20 | 0x800 | 0x400000;
// Three position values, then three rotation values.
const std::array<float, 6> POS = {100, 200, 300, 0, 0, 1.5f};
// A NaN is not equal even to itself, so a test has to check it with isnan and cannot compare whole
// entries.
const float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();

const FosRef A = FosRef::form(0xA1);
// Resolves through the writer's form_ids, so a save that uses B must set them; here it becomes
// 0x01000BBB. A needs no table.
const FosRef B = FosRef::index(1);

// Every block of the tail is filled, so each scanner has something to find and must pick its own
// block from among the others.
testing::FosPlayerTail full_tail() {
  testing::FosPlayerTail t;
  t.magazine = 12;
  t.base_av_overrides = {{32, 4}};
  t.power_armor_flag = 1;
  t.notes = {A};
  t.perks = {{A, 2}};
  t.active_effects = {{A, 1, 2, 3, 4, B, FosRef::null(), 46}};
  t.teammate_perks = {{B, 1}};
  return t;
}

// The teammates come from entry 0x1D and the factions from 0x5E. The inventory lies after the
// list, so the other entries matter too: one read at a wrong length would shift everything behind
// it, and the inventory and tail would be lost.
FosBody actor_data() {
  return FosBody()
      .u8s(0)
      .f32s(1.25f)
      .extra_list({
          extra_entry(0x1D, FosBody().vsvals(2).refs(A).refs(FosRef::null())),
          extra_entry(0x5E, testing::fos_ranked_list({{B, 2}})),
          extra_entry(0x60, FosBody().u32s(1)),
          extra_entry(0x74, FosBody().refs(A)),
          extra_entry(0x75, FosBody().refs(A).refs(A).u8s(1)),
          extra_entry(0x18, FosBody().refs(A).fill(12).sep().f32s(1)),
      })
      .body(testing::fos_inventory({{A, 2, {}}}));
}

// The order is fixed: place, actor values, actor data, tail. The value slots form runs of 77, one
// slot for each index 0 to 76. Slot 80 is therefore index 80 - 77 = 3 of the second run, slot 170
// is index 170 - 154 = 16 of the third, and slot 231 = 3 * 77 is the first one after them.
FosBody player_ref_body(const FosBody& data, const testing::FosPlayerTail& tail) {
  return FosBody()
      .body(testing::fos_player_place(FosRef::form(0xDA7A), POS))
      .body(testing::fos_actor_values({{0, 5}, {5, -0.0f}, {6, NAN_VALUE}, {80, -2}, {170, 30}, {231, 12}}))
      .body(data)
      .body(testing::fos_player_tail(tail));
}

FosWriter full_save() {
  FosWriter w;
  w.form_ids = {0x01000BBB};
  testing::FosAppearance look;
  look.fill = 0.5f;
  look.feature_form_1 = A;
  look.feature_form_2 = FosRef::bad();
  look.feature_scalar = 2;
  // A reference that does not resolve leaves this field empty and the rest of the appearance is
  // still read.
  look.feature_color = 0xAA332211;
  look.feature_forms = {B, FosRef::null()};
  // The blocks must stand in the order in which the reader takes them, each present because of a
  // bit in the change flags below. The first byte, 0x01, and the last, 0, disagree about the sex
  // on purpose.
  const FosBody base = FosBody()
                           .u8(0x01).fill(23).sep()
                           .vsvals(2).refs(A).refs(FosRef::bad()).vsvals(1).fill(3).sep()
                           .u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).sep()
                           .fill(20).sep().fill(28).sep()
                           .string("Courier")
                           .body(testing::fos_appearance(look))
                           .u8s(0);
  w.change_form(10, 0x7, 0x2 | 0x10 | 0x4 | 0x8 | 0x200 | 0x20 | 0x800 | 0x1000000, base.take());
  // Four slots, of which 0xFFFFFFFF is an empty one: it is dropped and the skills after it move
  // up, giving 32, 41, 45.
  w.change_form(33, 0x57E6A, 0x2, FosBody().u32s(32).u32s(0xFFFFFFFF).u32s(41).u32s(45).take());
  w.change_form(1, PLAYER_REF, PLAYER_FLAGS, player_ref_body(actor_data(), full_tail()).take());
  return w;
}

TEST(PlayerRecord, ReadsAllThreeForms) {
  const auto p = read_player_record(full_save().read_back());
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->spells, (std::vector<std::optional<std::uint32_t>>{0xA1, std::nullopt}));
  EXPECT_EQ(p->special, (std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(p->sex, false);  // the last block overrides the flag block
  ASSERT_TRUE(p->appearance);
  EXPECT_EQ(p->appearance->facegen_geometry_symmetric[49], 0.5f);
  EXPECT_EQ(p->appearance->facegen_texture_symmetric[0], 0.5f);
  EXPECT_EQ(p->appearance->feature_form_1, 0xA1u);
  EXPECT_FALSE(p->appearance->feature_form_2);
  EXPECT_EQ(p->appearance->feature_scalar, 2.0f);
  // The colour 0xAA332211 gives its three low bytes, lowest first; the top byte 0xAA is not kept.
  EXPECT_EQ(p->appearance->feature_color, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(p->appearance->feature_forms, (std::vector<std::optional<std::uint32_t>>{0x01000BBB, std::nullopt}));
  EXPECT_EQ(p->tag_skills, (std::vector<std::uint32_t>{32, 41, 45}));

  ASSERT_TRUE(p->place);
  EXPECT_EQ(*p->place, (PlayerPlace{0xDA7A, {100, 200, 300}, {0, 0, 1.5f}}));
  EXPECT_TRUE(p->actor_values_read);
  // Slots 0, 5 and 6 were written. -0.0 compares equal to 0 while a NaN does not, so two entries
  // remain.
  ASSERT_EQ(p->av_effect_modifiers.size(), 2u);  // -0.0 is left out, a NaN kept
  EXPECT_EQ(p->av_effect_modifiers[0], (AvEntry{0, 5}));
  EXPECT_EQ(p->av_effect_modifiers[1].index, 6u);
  EXPECT_TRUE(std::isnan(p->av_effect_modifiers[1].value));
  EXPECT_EQ(p->av_permanent_modifiers, (std::vector<AvEntry>{{3, -2}}));
  EXPECT_EQ(p->av_damage_modifiers, (std::vector<AvEntry>{{16, 30}}));
  // The single value of slot 231, kept apart from the three indexed lists.
  EXPECT_EQ(p->health_damage, 12.0f);

  EXPECT_EQ(p->scale, 1.25f);
  EXPECT_EQ(p->teammates, (std::vector<std::optional<std::uint32_t>>{0xA1, std::nullopt}));
  EXPECT_EQ(p->factions, (std::vector<RankedForm>{{0x01000BBB, 2}}));
  ASSERT_TRUE(p->inventory);
  EXPECT_EQ(p->inventory->at(0).count, 2);

  EXPECT_EQ(p->weapon_magazine, 12u);
  EXPECT_EQ(p->base_av_overrides, (std::vector<AvEntry>{{32, 4}}));
  EXPECT_EQ(p->power_armor_training, true);
  EXPECT_EQ(p->perks, (std::vector<RankedForm>{{0xA1, 2}}));
  EXPECT_EQ(p->teammate_perks, (std::vector<RankedForm>{{0x01000BBB, 1}}));
  // The bad or null third reference of an effect is kept as an empty value, so the effect still
  // counts.
  EXPECT_EQ(p->active_effects,
            (std::vector<ActiveEffect>{{0xA1, 1, 2, 3, 4, 0x01000BBB, std::nullopt}}));
}

TEST(PlayerRecord, LenientPartsAndTheTwoFailures) {
  // Saves made here have only the player reference, so anything the record holds comes from that
  // one body.
  const auto with_ref = [](std::uint32_t flags, FosBody body) {
    FosWriter w;
    w.form_ids = {0x01000BBB};
    w.change_form(1, PLAYER_REF, flags, body.take());
    return w;
  };
  const FosBody power_armor = FosBody().bytes(testing::fos_deaddead()).body(testing::fos_notes_block(0, {A}));

  {  // Without 0x400000 the base overrides are not looked for.
    const auto p = read_player_record(
        with_ref(0x10 | 0x20, player_ref_body(actor_data(), full_tail())).read_back());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->base_av_overrides.empty());
    EXPECT_EQ(p->weapon_magazine, 12u);
  }
  {  // A body that ends inside the actor values still searches the whole body.
    FosBody body = testing::fos_player_place(FosRef::form(0xDA7A), POS);
    // Ten values are far fewer than the slots the reader expects, so it runs out inside them. The
    // place before them is kept.
    for (int i = 0; i < 10; ++i) body.f32s(1);
    const auto p = read_player_record(with_ref(PLAYER_FLAGS, body.body(power_armor)).read_back());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->place);
    EXPECT_FALSE(p->actor_values_read);
    EXPECT_TRUE(p->av_effect_modifiers.empty());
    EXPECT_FALSE(p->inventory);
    // False means that a flag of 0 was found; a search without a match would leave the optional
    // empty.
    EXPECT_EQ(p->power_armor_training, false);
  }
  {  // Actor data whose first byte is not 0 is passed over, and so is the tail.
    const auto p = read_player_record(
        with_ref(PLAYER_FLAGS, player_ref_body(FosBody().u8s(1), full_tail())).read_back());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->actor_values_read);
    EXPECT_FALSE(p->inventory);
    EXPECT_FALSE(p->scale);
    EXPECT_FALSE(p->weapon_magazine);
    EXPECT_EQ(p->power_armor_training, true);  // from the whole body
  }
  {  // A scale that is not finite fails the actor data.
    const auto p = read_player_record(
        with_ref(PLAYER_FLAGS, player_ref_body(FosBody().u8s(0).f32s(NAN_VALUE).extra_list({}), full_tail()))
            .read_back());
    // The bad scale does not fail the record, but the inventory and the tail lie behind it and are
    // lost with it.
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->scale);
    EXPECT_FALSE(p->inventory);
    EXPECT_FALSE(p->weapon_magazine);
  }
  {  // Actor data without a list bit has an empty inventory and no tail values.
    const auto p = read_player_record(
        with_ref(0, player_ref_body(FosBody().u8s(0), testing::FosPlayerTail{})).read_back());
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->inventory);
    EXPECT_TRUE(p->inventory->empty());
    // The default tail holds a magazine of 0, and getting 0 instead of an empty optional shows
    // that the tail was reached and read.
    EXPECT_EQ(p->weapon_magazine, 0u);
  }
  {  // A null cell leaves the place out.
    FosBody body = testing::fos_player_place(FosRef::null(), POS);
    // The body stops right after the place, and the record is still returned.
    const auto p = read_player_record(with_ref(0, body).read_back());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->place);
  }

  struct Failure {
    const char* name;
    FosWriter save;
    std::string error;
  };
  FosWriter short_tags;
  short_tags.change_form(33, 0x57E6A, 0x2, FosBody().u32s(1).u32(2).take());
  // The offsets follow from the field sizes. A reference and two floats end at 3 + 4 + 4 = 11,
  // where the third float wants 4 bytes. A reference and six floats end at 3 + 24 = 27, where the
  // '|' belongs. One value with its '|' and one without end at 5 + 4 = 9, where the missing '|' is
  // one byte.
  Failure failures[] = {
      {"place cut short", with_ref(0, FosBody().ref(A).f32(1).f32(2)), "4 bytes past the end at 11"},
      {"place without its separator", with_ref(0, FosBody().ref(A).fill(24).u8(0)), "expected | at 27, found 0x00"},
      {"tag skills cut short", short_tags, "1 bytes past the end at 9"},
  };
  for (auto& f : failures) {
    const auto p = read_player_record(f.save.read_back());
    ASSERT_FALSE(p) << f.name;
    EXPECT_EQ(p.error().message, f.error) << f.name;
  }
}

TEST(PlayerRecord, BaseFormAndTagSkillForms) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    FosBody body;
    std::optional<bool> sex;
    std::size_t spells;
    bool appearance;
  };
  // The blocks are read in turn, and a broken one keeps what was complete before it. A list that
  // breaks off is dropped whole: the count says two spells and one is there, so none is kept. In
  // the last case the spells were complete and stay, while the block cut after them gives nothing.
  const Case cases[] = {
      {"a broken spell list keeps the flag block", 0x2 | 0x10, FosBody().u8(1).fill(23).sep().vsvals(2).refs(A), true,
       0, false},
      {"a broken appearance is passed over", 0x2 | 0x800, FosBody().u8(1).fill(23).sep().u8s(0).f32s(1), true, 0,
       false},
      {"the sex byte alone", 0x1000000, FosBody().u8s(1), true, 0, false},
      {"spells, then a cut block", 0x10 | 0x4, FosBody().vsvals(1).refs(A).vsvals(0).fill(3), std::nullopt, 1, false},
  };
  for (const auto& c : cases) {
    FosWriter w;
    w.change_form(10, 0x7, c.flags, c.body.data());
    const auto p = read_player_record(w.read_back());
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->sex, c.sex) << c.name;
    EXPECT_EQ(p->spells.size(), c.spells) << c.name;
    EXPECT_EQ(p->appearance.has_value(), c.appearance) << c.name;
    EXPECT_FALSE(p->special) << c.name;
  }

  // Only the first tag-skill form counts, and only with its flag 0x2.
  FosWriter w;
  // This form comes first and lacks 0x2, so it settles the matter: the valid form after it is not
  // used instead.
  w.change_form(33, 0x57E6A, 0x4, FosBody().u32s(1).u32s(2).u32s(3).u32s(4).take());
  w.change_form(33, 0x57E6A, 0x2, FosBody().u32s(1).u32s(2).u32s(3).u32s(4).take());
  EXPECT_TRUE(read_player_record(w.read_back())->tag_skills.empty());
  FosWriter none;
  // Four empty slots are a valid form with no skills, not a failure.
  none.change_form(33, 0x57E6A, 0x2, FosBody().u32s(0xFFFFFFFF).u32s(0xFFFFFFFF).u32s(0xFFFFFFFF).u32s(0xFFFFFFFF).take());
  EXPECT_TRUE(read_player_record(none.read_back())->tag_skills.empty());
  // With none of the three forms in the save the read still succeeds, so callers must not take
  // success to mean that a player was found.
  EXPECT_TRUE(read_player_record(FosWriter().read_back()));
}

}  // namespace
}  // namespace ziz::save
