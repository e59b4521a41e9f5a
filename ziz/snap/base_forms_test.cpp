/*
 * Checks the base-form readers against streams built in memory. The decoding tests encode bytes
 * with SnapWriter or a literal list, run one reader over them through read_all, and compare the
 * value, the bytes consumed or the error text. The consumed count matters as much as the value,
 * since a reader that stops a byte early or late would misread whatever comes next. The last test
 * uses no stream: it sets BaseItem fields directly and checks what is derived from them.
 */
#include "ziz/snap/base_forms.hpp"

#include <gtest/gtest.h>

#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

// The source and reader live only for this call, so what `f` returns must own its data. The count
// is taken after `f` has run and is stored even when the read failed, so callers check the result
// first.
template <class F>
auto read_all(const Bytes& bytes, F&& f, std::uint64_t* consumed = nullptr) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto out = f(r);
  if (consumed != nullptr) *consumed = r.consumed();
  return out;
}

TEST(BaseForms, EveryVariantReadsBack) {
  for (const auto& [id, b] : testing::full_sim_data().bases) {
    SnapWriter w;
    // The fixture writer and the reader must agree on field order; a field added to one alone
    // shows up here as a changed value or a different length.
    testing::write_base_record(w, b);
    std::uint64_t consumed = 0;
    auto got = read_all(w.data(), read_base_record, &consumed);
    ASSERT_TRUE(got) << id << ": " << got.error().message;
    EXPECT_EQ(*got, b) << id;
    EXPECT_EQ(consumed, w.size()) << id;
  }
}

// Item and weapon fields spelled out with bare primitives, in wire order.
TEST(BaseForms, ItemWireLayout) {
  SnapWriter w;
  w.variant(1);                    // Armor
  // With `value` absent and `alt_value` 12, unit_value() further down has to take its fallback.
  w.u8(0).present(true).i32(12);   // no value, alt value
  w.present(true).f32(2.5f);       // weight
  w.present(true).u32(0x4).u8(0);  // biped flags, no opt_u32_b
  w.present(true).i32(-100);       // health
  w.boolean(true).boolean(false);  // non-playable, flag_b
  w.variant(2).boolean(true);      // Heavy, power armour
  // The three optional floats in a row are dr 30, dt absent and opt_f32_c -1; the gap in the
  // middle shows that each has its own presence byte.
  w.present(true).f32(30).u8(0).present(true).f32(-1);
  w.f32(0.5f).f32(0.25f).f32(0.125f);  // mod weights
  w.boolean(false).boolean(true).boolean(false).boolean(true);
  w.present(true).string("t").present(true).i32(5).present(true).u16(7);
  w.boolean(true).boolean(false);
  w.present(true);  // weapon block
  // raw_a and raw_b go through fixed32 while the form id in mod slot 2 goes through u32, so the
  // two calls are not interchangeable here.
  w.present(true).u16(65535).boolean(true).fixed32(0xAABBCCDD).fixed32(2).f32(3);
  w.u8(0).f32(4).boolean(false).f32(5).f32(6).boolean(true);
  w.u8(0).present(true).u32(0x22).u8(0);  // mod slots 1..3

  BaseItem want;
  want.kind = ItemKind::Armor;
  want.alt_value = 12;
  want.weight = 2.5f;
  want.biped_flags = 0x4;
  want.health = -100;
  want.non_playable = true;
  want.armor_class = ArmorClass::Heavy;
  want.power_armor = true;
  want.dr = 30;
  want.opt_f32_c = -1;
  want.mod_weights = {0.5f, 0.25f, 0.125f};
  want.flag_d = true;
  want.flag_f = true;
  want.text_a = "t";
  want.opt_i32_b = 5;
  want.opt_u16_a = 7;
  want.flag_g = true;
  WeaponData wd;
  wd.opt_u16 = 65535;
  wd.flag_a = true;
  wd.raw_a = 0xAABBCCDD;
  wd.raw_b = 2;
  wd.float_a = 3;
  wd.float_b = 4;
  wd.float_c = 5;
  wd.float_d = 6;
  wd.flag_c = true;
  wd.mod_forms = {std::nullopt, 0x22u, std::nullopt};
  want.weapon = wd;

  std::uint64_t consumed = 0;
  auto got = read_all(w.data(), read_base_item, &consumed);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, want);
  EXPECT_EQ(consumed, w.size());
  EXPECT_EQ(got->unit_value(), 12);
  // Heavy gives 0x80, and power armour with non-playable gives the other two bits, 0xE0 in all.
  EXPECT_EQ(got->armor_flag_bits(), 0x80u | 0x20u | 0x40u);
}

TEST(BaseForms, VariantBodies) {
  // (bytes after the head, expected consumed length of the data) per kind.
  struct Case {
    const char* name;
    Bytes data;
    std::size_t data_bytes;
  };
  SnapWriter actor_none, actor_special, container, leveled;
  // One byte each for the variant index, the empty inventory's count and the absent attributes
  // make 3; the present attributes add seven raw bytes with no length before them, making 10.
  actor_none.variant(5).count(0).u8(0);
  actor_special.variant(5).count(0).u8(1).bytes(std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7});
  // The flag byte is 5 rather than 1, and the door case uses 9 in the same way: a nonzero byte has
  // to read as true.
  container.variant(1).u8(0x05).count(1).u32(0x10).varint(9);
  testing::write_stack_props(container, StackProps{});
  // After the index come chance_none 50, the three flags (only each_in_count set, by a 2), no
  // global, then one entry: level 3, form 0x99, count 4, no condition.
  leveled.variant(6).u8(50).u8(0).u8(2).u8(0).u8(0).count(1).u16(3).u32(0x99).u16(4).u8(0);
  const Case cases[] = {
      {"activator", {3}, 1},
      {"plain", {4}, 1},
      {"door", {2, 0, 9}, 3},
      {"projectile", {7, 0, 1}, 3},
      {"actor without attributes", actor_none.data(), 3},
      {"actor with attributes", actor_special.data(), 10},
      {"container", container.data(), container.size()},
      {"leveled", leveled.data(), leveled.size()},
  };
  for (const Case& c : cases) {
    Bytes in = c.data;
    in.push_back(0xEE);  // the next value's first byte must stay unread
    std::uint64_t consumed = 0;
    auto got = read_all(in, read_base_data, &consumed);
    ASSERT_TRUE(got) << c.name << ": " << got.error().message;
    EXPECT_EQ(consumed, c.data_bytes) << c.name;
  }
  // The loop above compares lengths only, so the decoded values are checked here; std::get throws
  // if the index selected another alternative.
  auto actor = std::get<BaseActor>(read_all(actor_special.data(), read_base_data).value());
  EXPECT_EQ(actor.special, (std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(std::get<BaseActor>(read_all(actor_none.data(), read_base_data).value()).special,
            std::nullopt);
  auto cont = std::get<BaseContainer>(read_all(container.data(), read_base_data).value());
  EXPECT_TRUE(cont.flag);
  ASSERT_EQ(cont.inventory.size(), 1u);
  EXPECT_EQ(cont.inventory[0].count, -5);  // zigzag 9
  auto lvl = std::get<BaseLeveled>(read_all(leveled.data(), read_base_data).value());
  EXPECT_EQ(lvl.chance_none, 50);
  EXPECT_TRUE(lvl.each_in_count);
  EXPECT_EQ(lvl.entries, (std::vector<BaseLeveledEntry>{{3, 0x99, 4, std::nullopt}}));
}

TEST(BaseForms, EnumerationIndexes) {
  auto item_with_kind = [](std::uint64_t kind) { return SnapWriter().variant(kind).take(); };
  EXPECT_EQ(read_all({8}, read_base_data).error().message, "BaseData: no variant 8");
  // Kind 13 is the first index past the last kind, and 12 the highest accepted. The stream ends
  // right after it, so the index must be refused before any field is read.
  EXPECT_EQ(read_all(item_with_kind(13), read_base_item).error().message,
            "ItemKind: no variant 13");
  EXPECT_EQ(read_all(item_with_kind(12), read_item_kind).value(), ItemKind::Kind12);
  SnapWriter bad_class;
  bad_class.variant(0);
  for (int i = 0; i < 6; ++i) bad_class.u8(0);  // value .. health absent
  // Two false flags bring the reader to the armour class, where 3 is one past Heavy.
  bad_class.u8(0).u8(0).variant(3);
  EXPECT_EQ(read_all(bad_class.data(), read_base_item).error().message, "ArmorClass: no variant 3");
}

TEST(BaseForms, DerivedItemValues) {
  struct Case {
    ArmorClass cls;
    bool power, non_playable;
    std::uint32_t bits;
  };
  // The class bits are not a running number: Light adds nothing, Medium 0x08 and Heavy 0x80.
  const Case cases[] = {{ArmorClass::Light, false, false, 0x00},
                        {ArmorClass::Medium, false, false, 0x08},
                        {ArmorClass::Heavy, false, false, 0x80},
                        {ArmorClass::Light, true, true, 0x60}};
  for (const Case& c : cases) {
    BaseItem it;
    it.armor_class = c.cls;
    it.power_armor = c.power;
    it.non_playable = c.non_playable;
    EXPECT_EQ(it.armor_flag_bits(), c.bits);
  }
  BaseItem priced;
  priced.value = 0;
  priced.alt_value = 12;
  EXPECT_EQ(priced.unit_value(), 0);  // a present value wins even at 0
}

}  // namespace
}  // namespace ziz::snap
