/*
 * Tests the item, ingestible, effect and destruction readers in three ways. Whole tables are
 * written, read back and then cut short; small records are decoded from literal bytes; and damaged
 * streams must give an exact message. The sample values lean on the limits of each integer type
 * and on the difference between an absent field and a present zero.
 */
#include "ziz/snap/gamedata/items.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Takes any record writer as a function pointer, with T the record type it writes.
template <class T>
Bytes encode(void (*write)(SnapWriter&, const T&), const T& v) {
  SnapWriter w;
  write(w, v);
  return w.take();
}

TEST(Items, ItemAndIngestibleTables) {
  // The second record puts integer fields at their limits and has present zeros in form_a and
  // short_b. Id 0x15 comes twice with different data, so repeated ids are covered as well.
  const std::vector<std::pair<FormId, ItemData>> items{
      {0x15, ItemData{}},
      {0x16, ItemData{0xFFFFFFFF, INT64_MIN, 0, 65535, 7, 0, 0xFFFFFFFF, 1}},
      {0x15, ItemData{3, 1, 0x99, std::nullopt, std::nullopt, 2, std::nullopt, 0}},
  };
  SnapWriter w;
  testing::write_item_record_map(w, items);
  EXPECT_EQ(read_all(w.data(), read_item_record_map).value(), testing::table_of(items));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_item_record_map), std::nullopt);

  // The values cover both signs and the upper limits of the 32-bit value and the 64-bit equip
  // type, with each optional field present in one record and absent in the other.
  const std::vector<std::pair<FormId, IngestibleData>> aid{
      {0x15169, IngestibleData{-20, 0x02, 0x000E2C5C, 0.5f, std::nullopt, -1}},
      {0x1516A, IngestibleData{2147483647, 0xFF, std::nullopt, 0.0f, 0x000A, INT64_MAX}},
  };
  SnapWriter wa;
  testing::write_ingestible_map(wa, aid);
  EXPECT_EQ(read_all(wa.data(), read_ingestible_map).value(), testing::table_of(aid));
  EXPECT_EQ(testing::truncation_fault(wa.data(), read_ingestible_map), std::nullopt);
}

TEST(Items, EffectListTable) {
  // A condition with an argument, placed twice in one effect below, checks that a list nested in a
  // list nested in a table ends at the right byte.
  Condition c;
  c.run_on = RunOnReference{0x14};
  c.function = 372;
  c.params = {ArgValue(std::in_place_index<0>, Value(std::uint32_t{0x0010DEAD}))};
  c.operand = 1.0;
  const std::vector<EffectItem> stimpak{
      EffectItem{0x000E2A, 30, 0, 0, 16, {}},
      EffectItem{0x000E2B, 5, 2, 10, std::nullopt, {c, c}},
  };
  // The second form has an empty effect list, which must stay in the table as an entry.
  const std::vector<std::pair<FormId, std::vector<EffectItem>>> entries{{0x15169, stimpak},
                                                                         {0x2, {}}};
  SnapWriter w;
  testing::write_effect_list_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_effect_list_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_effect_list_map), std::nullopt);
  // No actor value and no conditions end in the bytes 00 00.
  const Bytes bare = encode(testing::write_effect_item, EffectItem{1, 2, 3, 4, std::nullopt, {}});
  // Values below 128 take one varint byte each, so the four numbers appear as they are.
  EXPECT_EQ(bare, (Bytes{1, 2, 3, 4, 0, 0}));
}

TEST(Items, DestructibleTable) {
  DestructionData barrel;
  barrel.health = -1;
  barrel.targetable = true;
  // The two stages swap which of explosion, debris and model is present. The expression
  // -2147483647 - 1 is the smallest 32-bit integer, built from literals that fit an int.
  barrel.stages = {
      DestructionStage{100, 0, 1, 0x3, -50, 0x1234, std::nullopt, 4, "clutter\\barrel01.nif"},
      DestructionStage{0, 1, 2, 0, 2147483647, std::nullopt, 5, -2147483647 - 1, std::nullopt},
  };
  const std::vector<std::pair<FormId, DestructionData>> entries{{0xABC, barrel}, {0xABD, {}}};
  SnapWriter w;
  testing::write_destructible_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_destructible_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_destructible_map), std::nullopt);
  // No stages: the health varint, one flag byte (0x80 is true), the count 0.
  auto bare = read_all(Bytes{0x03, 0x80, 0x00}, read_destruction_data).value();
  // Zigzag turns the odd byte 3 into -(3 + 1) / 2 = -2.
  EXPECT_EQ(bare.health, -2);
  EXPECT_TRUE(bare.targetable);
  EXPECT_TRUE(bare.stages.empty());
}

TEST(Items, WireForms) {
  // Ingestible: value -20, flags 2, withdrawal effect 5, addiction chance
  // 0.5, no consume sound, equip type -2.
  auto aid = read_all(Bytes{0x27, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x03},
                      read_ingestible_data)
                 .value();
  // The byte 0x27 is 39, which zigzag decodes to -(39 + 1) / 2 = -20. The float 0.5 is 0x3F000000,
  // stored low byte first.
  EXPECT_EQ(aid, (IngestibleData{-20, 2, 5, 0.5f, std::nullopt, -2}));
  // Item data: 7, kind 1, form_a 8, short_a 9, the rest absent.
  auto item = read_all(Bytes{0x07, 0x02, 0x01, 0x08, 0x01, 0x09, 0x00, 0x00, 0x00, 0x00},
                       read_item_data)
                  .value();
  // The kind byte 2 decodes to 1, while value_a is unsigned and its 7 is taken as it is. Four zero
  // presence bytes end the record.
  EXPECT_EQ(item, (ItemData{7, 1, 8, 9, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // A stage: four bytes, self damage 1, explosion 6, no debris, count -1, model "m".
  auto stage = read_all(Bytes{50, 1, 2, 4, 0x02, 0x01, 0x06, 0x00, 0x01, 0x01, 0x01, 'm'},
                        read_destruction_stage)
                   .value();
  // Self damage and debris count are signed, so their bytes 2 and 1 mean 1 and -1. The model is a
  // presence byte, a length of 1 and the letter.
  EXPECT_EQ(stage, (DestructionStage{50, 1, 2, 4, 1, 6, std::nullopt, -1, "m"}));
}

TEST(Items, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    Result<int> (*read)(SnapReader&);
    std::string expect;
  };
  // These wrappers drop the decoded record and return 0, which gives the different readers one
  // signature. They capture nothing, so they convert to the plain function pointer in Case.
  auto item = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_item_data(r)), 0; };
  auto aid = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_ingestible_data(r)), 0; };
  auto effect = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_effect_item(r)), 0; };
  auto destruction = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_destruction_data(r)), 0; };
  // A stage list whose second stage has a bad model text.
  SnapWriter bad_model;
  bad_model.i32(10).boolean(true).count(2);
  // A valid first stage shows that the fault is also passed up from a later element of the list.
  testing::write_destruction_stage(bad_model, DestructionStage{});
  bad_model.u8(0).u8(0).u8(0).u8(0).i32(0).present(false).present(false).i32(0);
  // The model is present and one byte long, but 0xFF can never occur in UTF-8.
  bad_model.present(true).count(1).u8(0xFF);
  // The first varint, 2^32, decodes by zigzag to 2147483648, one more than an i32 can hold. The
  // unsigned fields fail at the first value past their width.
  const Case cases[] = {
      {"ingestible value past 32 bits", SnapWriter().varint(4294967296ull).take(), aid,
       "out of range for i32"},
      {"item value past 32 bits", SnapWriter().varint(1ull << 32).take(), item, "out of range for u32"},
      {"item short past 16 bits", SnapWriter().u32(0).i64(0).present(false).present(true).varint(65536).take(),
       item, "out of range for u16"},
      {"effect actor value past 16 bits",
       SnapWriter().u32(0).u32(0).u32(0).u32(0).present(true).varint(65536).take(), effect,
       "out of range for u16"},
      {"stage model not UTF-8", bad_model.take(), destruction, "bad UTF-8"},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, c.read);
    // An accepted input yields "ok", which matches no expected message and fails the case by name.
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
  // The kind is any signed 64-bit value: the zigzag varint 1 is -1.
  EXPECT_EQ(read_all(Bytes{0x00, 0x01, 0, 0, 0, 0, 0, 0}, read_item_data).value().kind, -1);
}

}  // namespace
}  // namespace ziz::snap
