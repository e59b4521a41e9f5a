/*
 * Checks the combat style readers against streams built by hand and by the test writer. Numbering
 * the floats from 1 makes each expected value the field's position in the stream, so two swapped
 * fields show up at once. The other tests cover the table form, cut input and a restriction word
 * that is too wide.
 */
#include "ziz/snap/gamedata/combat_style.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// The stream of a style whose n-th float is n (from 1), with the given
// weapon restrictions and the flags a..h of `flags`.
Bytes numbered_style(std::uint64_t restrictions, std::uint8_t flags) {
  // The pieces below must stay in stream order, since n runs on across the calls to floats.
  SnapWriter w;
  int n = 0;
  auto floats = [&](int count) {
    for (int i = 0; i < count; ++i) w.f32(static_cast<float>(++n));
  };
  // True is written as 0xFF rather than 1, so the reader has to accept a flag byte other than 1 as
  // true.
  auto flag = [&](int bit) { w.u8((flags >> bit) & 1 ? 0xFF : 0x00); };
  floats(12);
  flag(0);
  floats(12);
  w.varint(restrictions);
  floats(6);
  flag(1);
  floats(32);
  for (int bit = 2; bit < 8; ++bit) flag(bit);
  // Guards the helper itself: 12 + 12 + 6 + 32 = 62.
  EXPECT_EQ(n, 62);
  return w.take();
}

TEST(CombatStyles, StreamOrderOfTheFields) {
  const Bytes in = numbered_style(127, 0b10100101);
  // 62 floats of 4 bytes, 8 flag bytes and one varint byte for 127 make 248 + 8 + 1 = 257.
  ASSERT_EQ(in.size(), 257u);
  auto c = read_all(in, read_combat_style).value();
  EXPECT_EQ(c.block_chance, 1);
  EXPECT_EQ(c.power_attack_normal, 5);
  EXPECT_EQ(c.power_attack_right, 9);
  EXPECT_EQ(c.unconscious_bonus_to_attack, 12);
  EXPECT_EQ(c.hold_timer_min, 13);
  EXPECT_EQ(c.hold_timer_max, 14);
  EXPECT_EQ(c.attack_skill_modifier_base, 15);
  EXPECT_EQ(c.attack_skill_modifier_mult, 16);
  EXPECT_EQ(c.recoil_stagger_bonus_to_attack, 19);
  EXPECT_EQ(c.attack_during_block_mult, 24);
  EXPECT_EQ(c.weapon_restrictions, 127u);
  EXPECT_EQ(c.ranged_weapon_range_mult_min, 25);
  EXPECT_EQ(c.combat_radius, 30);
  EXPECT_EQ(c.cover_search_radius, 31);
  EXPECT_EQ(c.fire_timer_max, 38);
  EXPECT_EQ(c.dodge_chance, 39);
  EXPECT_EQ(c.idle_timer_max, 48);
  EXPECT_EQ(c.dodge_fatigue_mod_base, 49);
  EXPECT_EQ(c.dodge_while_under_attack_mult, 53);
  EXPECT_EQ(c.dodge_not_under_attack_mult, 54);
  EXPECT_EQ(c.power_attack_fatigue_mod_mult, 60);
  EXPECT_EQ(c.rushing_attack_distance_mult, 62);
  // Bit 0 is flag_a, so 0b10100101 sets a, c, f and h.
  const bool flags[] = {c.flag_a, c.flag_b, c.flag_c, c.flag_d, c.flag_e, c.flag_f, c.flag_g, c.flag_h};
  const bool expect[] = {true, false, true, false, false, true, false, true};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], expect[i]) << "flag " << i;
}

TEST(CombatStyles, TableRoundTripsAndTruncates) {
  auto a = read_all(numbered_style(0xFFFFFFFF, 0), read_combat_style).value();
  CombatStyleData b;
  b.take_cover_chance = 0.25f;
  // Form id 0x0001 appears twice with different styles, so the table must treat a repeated id as
  // table_of does.
  const std::vector<std::pair<FormId, CombatStyleData>> entries{{0x0001, a}, {0x0002, b}, {0x0001, b}};
  SnapWriter w;
  testing::write_combat_style_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_combat_style_map).value(), testing::table_of(entries));
  // The writer gives back the bytes it was read from.
  SnapWriter again;
  // With all flags false, the byte comparison does not depend on which non-zero byte the writer
  // uses for true.
  testing::write_combat_style(again, a);
  EXPECT_EQ(again.data(), numbered_style(0xFFFFFFFF, 0));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_combat_style_map), std::nullopt);
}

TEST(CombatStyles, Faults) {
  EXPECT_EQ(read_all(numbered_style(1ull << 32, 0), read_combat_style).error().message,
            "out of range for u32");
  // Cut inside the fifth value, the run of five floats.
  Bytes cut = numbered_style(0, 0);
  // Four floats take 16 bytes, and 9 more hold two floats of the run and one byte of the third.
  // That third float starts at 24, which is the offset the error names.
  cut.resize(16 + 9);
  EXPECT_EQ(read_all(cut, read_combat_style).error().message, "4 bytes past the end at 24");
}

}  // namespace
}  // namespace ziz::snap
