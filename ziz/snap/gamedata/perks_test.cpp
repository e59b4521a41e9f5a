/*
 * Checks the perk readers by writing sample perks with the test writer and reading them back, and
 * by feeding them short hand-made byte strings. The two sample builders supply a perk whose
 * entries cover the four effect alternatives, which the record and table tests share. The later
 * tests pin what a round trip cannot show: how an absent list differs from an empty one, which
 * bytes count as true, and the error text for bad input.
 */
#include "ziz/snap/gamedata/perks.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Number fields sit at or near the top of their range, such as UINT64_MAX and 0xFFFFFFFF, so a
// field read at a narrower width comes back unequal.
PerkEntryPoint full_entry_point() {
  PerkEntryPoint ep;
  ep.entry_point = 12;
  ep.entry_function = 3;
  ep.value = 1.5f;
  ep.extra_byte = 0xFE;
  ep.data_bytes = {0, 1, 0xFF};
  Condition c;
  c.cmp = Cmp::Less;
  c.run_on = RunOnTarget{};
  c.function = 109;
  c.operand = GlobalOperand{0x42};
  ep.condition_tabs = std::vector<PerkConditionTab>{{0, c}, {2, c}};
  ep.text = "Bloody Mess";
  ep.flag = true;
  ep.wide_number = UINT64_MAX;
  ep.number = 0xFFFFFFFF;
  return ep;
}

PerkData sample_perk() {
  PerkData p;
  p.name = "Toughness";
  p.text_b = "";
  p.text_c = "perk\\toughness.dds";
  p.is_trait = false;
  p.min_level = 4;
  p.ranks = 2;
  p.playable = true;
  p.conditions = ConditionList{};
  // One entry for each effect index from 0 to 3. The alternatives are picked by index, since the
  // index is what the stored form carries; index 3 has no payload.
  p.entries = {
      PerkEntry{1, 0, PerkEffect(std::in_place_index<0>, std::uint32_t{0x9A}), 7},
      PerkEntry{1, 2, PerkEffect(std::in_place_index<1>, full_entry_point()), 0},
      PerkEntry{2, 1, PerkEffect(std::in_place_index<2>, PerkEffectIdByte{0x10, 0xFF}), 0xFFFFFFFF},
      PerkEntry{2, 9, PerkEffect(std::in_place_index<3>), 0},
  };
  return p;
}

TEST(Perks, RecordsRoundTrip) {
  PerkData bare;
  bare.entries = {PerkEntry{0, 0, PerkEffect(std::in_place_index<1>, PerkEntryPoint{}), 0}};
  // The three perks go from full to default: `bare` holds one entry point left at its defaults,
  // and the last has no entries at all.
  for (const PerkData& p : {sample_perk(), bare, PerkData{}}) {
    SnapWriter w;
    testing::write_perk(w, p);
    auto back = read_all(w.data(), read_perk);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, p);
  }
}

TEST(Perks, TableRoundTripsAndTruncates) {
  PerkData other;
  other.name = "Trait";
  other.is_trait = true;
  const std::vector<std::pair<FormId, PerkData>> entries{{0x00031DB0, sample_perk()},
                                                         {0x00044, other}};
  SnapWriter w;
  testing::write_perk_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_perk_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_perk_map), std::nullopt);
}

TEST(Perks, AbsentConditionsDifferFromAnEmptyList) {
  // name, text_b, no text_c, five property bytes (0x05 reads as true),
  // then the conditions and an empty entry list.
  auto perk_with = [](Bytes conditions) {
    Bytes in{0x01, 'P', 0x00, 0x00, 0x05, 0x00, 0x00, 0x05, 0x05};
    in.insert(in.end(), conditions.begin(), conditions.end());
    in.push_back(0x00);
    return read_all(in, read_perk).value();
  };
  // A lone 0x00 is the presence byte saying there is no list; 0x01, 0x00 says there is one, with a
  // count of zero.
  const PerkData absent = perk_with({0x00});
  const PerkData empty = perk_with({0x01, 0x00});
  EXPECT_EQ(absent.conditions, std::nullopt);
  EXPECT_EQ(empty.conditions, std::optional<ConditionList>(ConditionList{}));
  EXPECT_TRUE(absent.is_trait && absent.playable && absent.hidden);
  EXPECT_EQ(absent.min_level, 0);
  EXPECT_EQ(absent.ranks, 0);
  // The same for an entry point's condition tabs.
  auto ep = read_all(Bytes{0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00},
                     read_perk_entry_point)
                .value();
  EXPECT_EQ(ep.condition_tabs, std::optional<std::vector<PerkConditionTab>>(std::vector<PerkConditionTab>{}));
  EXPECT_TRUE(ep.flag);
}

TEST(Perks, EffectsAndFaults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  const Case effects[] = {
      {"index 3 takes nothing more", {0x03}, "ok"},
      {"index 2 takes a varint and one byte", {0x02, 0x80, 0x01, 0xFF}, "ok"},
      {"index 4", {0x04}, "PerkEffect: no variant 4"},
      {"index 0 past 32 bits", SnapWriter().variant(0).varint(1ull << 32).take(), "out of range for u32"},
  };
  for (const Case& c : effects) {
    auto res = read_all(c.in, read_perk_effect);
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
  // The varint 0x80, 0x01 gives 0 + (1 << 7) = 128, and the 0xFF after it is the plain byte 255.
  EXPECT_EQ(std::get<2>(read_all(Bytes{0x02, 0x80, 0x01, 0xFF}, read_perk_effect).value()),
            (PerkEffectIdByte{128, 255}));
  // The entry's value fails after its effect was read.
  auto entry = read_all(SnapWriter().u8(1).u8(0).variant(3).varint(1ull << 32).take(), read_perk_entry);
  EXPECT_EQ(entry.error().message, "out of range for u32");
  // A text of two bytes: 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte.
  auto text = read_all(Bytes{0x02, 0xC3, 0x28}, read_perk);
  EXPECT_EQ(text.error().message, "bad UTF-8");
}

}  // namespace
}  // namespace ziz::snap
