#include "ziz/snap/sim_data.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

template <class F>
auto read_all(const Bytes& bytes, F&& f, std::uint64_t* consumed = nullptr) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto out = f(r);
  if (consumed != nullptr) *consumed = r.consumed();
  return out;
}

TEST(SnapPart1, NineZeroBytesAreAnEmptyPart) {
  std::uint64_t consumed = 0;
  auto got = read_all(Bytes(9, 0), read_snap_part1, &consumed);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, SimData{});
  EXPECT_EQ(consumed, 9u);
}

TEST(SnapPart1, EveryFamilyReadsBack) {
  const SimData d = testing::full_sim_data();
  SnapWriter w;
  testing::write_snap_part1(w, d);
  std::uint64_t consumed = 0;
  auto got = read_all(w.data(), read_snap_part1, &consumed);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, d);
  EXPECT_EQ(consumed, w.size());
}

TEST(SnapPart1, RepeatedKeysKeepTheLaterEntry) {
  BaseRecord first, second;
  first.form_id = 0x10;
  first.name = "first";
  second.form_id = 0x99;  // the record's own id is not compared with the key
  second.name = "second";
  SnapWriter w;
  w.count(3).u32(0x10);
  testing::write_base_record(w, first);
  w.u32(0x05);
  testing::write_base_record(w, first);
  w.u32(0x10);
  testing::write_base_record(w, second);
  w.count(0).count(0).count(0);
  w.count(2).string("fa").variant(1).i32(1).string("fa").variant(2).string("later");
  w.count(0).count(0).count(0).count(0);
  auto got = read_all(w.data(), read_snap_part1);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->bases.size(), 2u);
  EXPECT_EQ(got->bases.begin()->first, 0x05u);
  EXPECT_EQ(got->bases.at(0x10), second);
  EXPECT_EQ(got->settings.at("fa"), Setting(std::in_place_index<2>, std::string("later")));
}

TEST(SnapPart1, Errors) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  SnapWriter bad_setting, bad_form_type, bad_zone_key, short_global;
  bad_setting.count(0).count(0).count(0).count(0).count(1).string("x").variant(4);
  bad_form_type.count(0).count(1).varint(4294967296ull).signature("WEAP");
  bad_zone_key.count(0).count(0).count(0).count(0).count(0).count(0).count(1).varint(1ull << 33);
  short_global.count(0).count(0).count(0).count(1).u32(0x38).u8(0).u8(0);
  const Case cases[] = {
      {"setting index", bad_setting.take(), "Setting: no variant 4"},
      {"form-type key", bad_form_type.take(), "out of range for u32"},
      {"zone key", bad_zone_key.take(), "out of range for u32"},
      {"global value cut", short_global.take(), "4 bytes past the end at 5"},
  };
  for (const Case& c : cases) {
    auto got = read_all(c.bytes, read_snap_part1);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().message, c.error) << c.name;
  }
}

TEST(SnapPart1, LookupsFoldTheAskedNameOnly) {
  SimData d = testing::full_sim_data();
  d.settings.emplace("fMixedCase", Setting(std::in_place_index<0>, 1.0f));
  ASSERT_NE(d.setting("FJumpHeightMin"), nullptr);
  EXPECT_EQ(setting_number(*d.setting("fjumpheightmin")), 64.0f);
  EXPECT_EQ(d.setting("fMixedCase"), nullptr);  // stored with capitals: unreachable
  ASSERT_NE(d.global_id("GameHour"), nullptr);
  EXPECT_EQ(*d.global_id("GameHour"), 0x38u);
  EXPECT_EQ(d.global_id("nosuchglobal"), nullptr);
}

TEST(SnapPart1, SettingNumbersAndZoneLevels) {
  EXPECT_EQ(setting_number(Setting(std::in_place_index<1>, -30)), -30.0f);
  EXPECT_EQ(setting_number(Setting(std::in_place_index<2>, std::string("5"))), std::nullopt);
  EXPECT_EQ(setting_number(Setting(std::in_place_index<3>, std::vector<std::uint8_t>{1})),
            std::nullopt);
  // A minimum-level byte of 0xF6 is -10 and counts as 0.
  auto zone = read_all({0x00, 0x09, 0xF6, 0x02, 0x00}, read_encounter_zone).value();
  EXPECT_EQ(zone.min_level, -10);
  EXPECT_EQ(zone.effective_min_level(), 0);
  EXPECT_EQ(zone.byte_a, 9);
  EXPECT_TRUE(zone.never_resets);
  EXPECT_FALSE(zone.match_pc_below_min);
  EXPECT_EQ(read_all({0x01, 0x07, 0x00, 0x2A, 0x00, 0x01}, read_encounter_zone).value(),
            (EncounterZone{7u, 0, 42, false, true}));
}

// Bases added out of id order, then the table copied, moved and assigned:
// every look-up finds the record the map holds for that id, in the table
// asked (a copy whose search still pointed into the original would read
// the original's records, or freed ones once it is gone), and no id between
// or beyond them is found.
TEST(BaseTable, LooksUpWhatItsMapHoldsThroughCopiesAndMoves) {
  const auto named = [](std::uint32_t id) {
    BaseRecord r;
    r.form_id = id;
    r.name = "base " + std::to_string(id);
    return r;
  };
  BaseTable table;
  for (std::uint32_t id : {0x30u, 0x10u, 0x50u, 0x20u, 0x40u, 0x05u, 0x60u}) table.emplace(id, named(id));
  table.insert_or_assign(0x20, named(0x21));  // replaced in place
  table[0x35].name = "made by []";
  EXPECT_FALSE(table.emplace(0x10, named(0x99)).second);

  const auto expect_same = [](const BaseTable& t) {
    for (const auto& [id, r] : t) {
      ASSERT_EQ(t.record(id), &r) << id;
      EXPECT_TRUE(t.contains(id));
      EXPECT_EQ(&t.at(id), &r);
    }
    for (std::uint32_t id : {0x00u, 0x06u, 0x11u, 0x36u, 0x59u, 0x61u, 0xFFFFFFFFu}) {
      EXPECT_EQ(t.record(id), nullptr) << id;
      EXPECT_EQ(t.count(id), 0u);
    }
  };
  expect_same(table);
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table.at(0x20).name, "base 33");
  EXPECT_EQ(table.at(0x35).name, "made by []");
  EXPECT_EQ(table.at(0x10).name, "base 16");
  EXPECT_THROW((void)table.at(0x11), std::out_of_range);

  std::vector<std::uint32_t> order;
  for (const auto& [id, r] : table) order.push_back(id);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0x05, 0x10, 0x20, 0x30, 0x35, 0x40, 0x50, 0x60}));

  std::optional<BaseTable> original(table);
  BaseTable copy(*original);
  BaseTable assigned;
  assigned.emplace(0x77, named(0x77));
  assigned = *original;
  original.reset();
  expect_same(copy);
  expect_same(assigned);
  EXPECT_EQ(copy, table);
  EXPECT_EQ(assigned, table);

  BaseTable moved(std::move(copy));
  expect_same(moved);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved table is left empty
  EXPECT_EQ(copy.record(0x10), nullptr);
  BaseTable move_assigned;
  move_assigned = std::move(moved);
  expect_same(move_assigned);
  EXPECT_EQ(move_assigned, table);
  EXPECT_EQ(BaseTable().record(0x10), nullptr);
}

// Ids over top bytes of every kind: a plugin's forms close together, a top
// byte whose few ids spread over its whole range, a lone id at the very
// top. Read in whole, then added to inside and outside what was read, and
// then past a growth of the table: at each stage every id gives its own
// record and no neighbour, window edge or id of an empty top byte gives one.
TEST(BaseTable, EveryTopByteAnswersAsItsMap) {
  BaseTable::Map read;
  const auto put = [](auto& table, std::uint32_t id) {
    BaseRecord r;
    r.form_id = id;
    table.emplace(id, std::move(r));
  };
  for (std::uint32_t id = 0x01000800; id < 0x01001000; id += 3) put(read, id);  // close together
  for (std::uint32_t id : {0x02000001u, 0x02400000u, 0x02FFFFFFu}) put(read, id);  // spread thinly
  for (std::uint32_t id : {0x00000007u, 0x0000000Fu, 0x000000F0u}) put(read, id);   // a short range
  put(read, 0xFFFFFFFFu);
  BaseTable table(std::move(read));

  const auto expect_as_map = [](const BaseTable& t, const char* stage) {
    std::vector<std::uint32_t> probes = {0x00000000, 0x00FFFFFF, 0x01000000, 0x03000000, 0x7F123456, 0xFFFFFFFE};
    for (const auto& [id, r] : t) {
      EXPECT_EQ(t.record(id), &r) << stage << " " << std::hex << id;
      EXPECT_EQ(r.form_id, id);
      probes.insert(probes.end(), {id - 1, id + 1});
    }
    for (std::uint32_t id : probes) {
      auto it = t.find(id);
      EXPECT_EQ(t.record(id), it == t.end() ? nullptr : &it->second) << stage << " " << std::hex << id;
    }
  };
  expect_as_map(table, "read");

  put(table, 0x01000801);  // between two read ids of a window
  put(table, 0x01000400);  // below the window: its top byte goes to the search
  put(table, 0x02000002);  // a spread top byte
  put(table, 0x03000010);  // a top byte that had no id
  put(table, 0x00000001);  // below a short range
  expect_as_map(table, "added to");

  for (std::uint32_t id = 0x04000000; table.size() < 2000; id += 2) put(table, id);  // the arrays grow
  put(table, 0x01000402);
  expect_as_map(table, "grown");

  BaseTable moved(std::move(table));
  expect_as_map(moved, "moved");
  EXPECT_EQ(table.record(0x01000800), nullptr);  // NOLINT(bugprone-use-after-move): a moved table is left empty
}

}  // namespace
}  // namespace ziz::snap
