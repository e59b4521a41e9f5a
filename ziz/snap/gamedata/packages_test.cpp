/*
 * Tests the package and idle set readers with records at both extremes: one with every optional
 * part filled with edge values, and one left at its defaults. Encoded copies must decode to equal
 * records, alone and in tables, and table bytes also go through the truncation check. Hand-written
 * bytes then fix the exact layout, and small tables of cases check which variant indexes and
 * number ranges are accepted and which error text comes back.
 */
#include "ziz/snap/gamedata/packages.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Provides a condition with a parameter, so the package round trip also covers the nested argument
// list.
Condition is_player() {
  Condition c;
  c.function = 72;
  // The outer index picks the argument's alternative, and the explicit uint32_t fixes the type
  // that the inner Value is built from.
  c.params = {ArgValue(std::in_place_index<0>, Value(std::uint32_t{0x14}))};
  c.operand = 1.0;
  return c;
}

// A package with every optional part present.
PackageData full_package() {
  PackageData p;
  // Index 16 is the only type that writes a second byte, so any other index would leave that path
  // untested here.
  p.package_type = {16, 0xFF};
  // 4, 512 and the top bit give 0x80000204. The top bit has no name in the header and must still
  // come back.
  p.flags = PACKAGE_MUST_COMPLETE | PACKAGE_CONTINUE_IF_PC_NEAR | 0x80000000u;
  p.flags_b = 65535;
  p.flags_c = 3;
  p.location = PackageLocation{LocationKind(std::in_place_index<0>, FormId{0x0010C0DE}), -5};
  // INT64_MIN becomes 2^64 - 1 in zigzag form, the longest varint at ten bytes.
  p.location_b = PackageLocation{LocationKind(std::in_place_index<8>, std::int64_t{INT64_MIN}),
                                 2147483647};
  p.target = PackageTarget{TargetKind(std::in_place_index<2>, std::uint32_t{0xFFFFFFFF}), 0};
  // A present target whose own form is absent, so the two levels of presence must stay apart. The
  // number is the lowest i32, spelled as a subtraction because 2147483648 does not fit an int.
  p.target_b = PackageTarget{TargetKind(std::in_place_index<1>, std::nullopt), -2147483647 - 1};
  // 0xFF and 0x80 have the high bit set; read as varints they would swallow the bytes after them.
  p.schedule = {{0xFF, 0x01, 0x02, 0x80}, 24};
  p.conditions = {is_player()};
  p.combat_style = 0x000A1B2C;
  p.idles = IdleSet{true, false, 2.5f, {0x100, 0x200}};
  // A present false here and a present form 0 on the next line: a codec that took zero for absent
  // would lose both.
  p.flag_opt = false;
  p.form_b = 0;
  p.value = -1.25f;
  p.range_data = PackageRangeData{true, false, true, false, true, true, 7, {1, 65535}, {0.5f, 8.0f}};
  p.form_data = PackageFormData{3.0f, 0x77, true, true, false};
  // The three pairs cover only the first form, only the second, and both, so a swap within a pair
  // or between pairs shows.
  p.events = {PackageEventForms{1, std::nullopt}, PackageEventForms{std::nullopt, 2},
              PackageEventForms{3, 4}};
  return p;
}

Bytes encode(const PackageData& p) {
  SnapWriter w;
  testing::write_package(w, p);
  return w.take();
}

TEST(Packages, RecordsRoundTrip) {
  const PackageData full = full_package();
  EXPECT_EQ(read_all(encode(full), read_package).value(), full);
  // With every optional part empty, this checks that absent parts come back absent, not as default
  // records.
  const PackageData bare;
  EXPECT_EQ(read_all(encode(bare), read_package).value(), bare);
}

TEST(Packages, TableRoundTripsAndTruncates) {
  PackageData other;
  other.package_type.index = 3;
  other.location = PackageLocation{LocationKind(std::in_place_index<5>, std::uint32_t{9}), 1};
  SnapWriter w;
  // Form 0x1234 appears twice with different records. The bytes and the expected table come from
  // this one list, so the reader has to treat a repeated key the way table_of does.
  const std::vector<std::pair<FormId, PackageData>> entries{
      {0x1234, other}, {0x5678, full_package()}, {0x1234, PackageData{}}};
  testing::write_package_map(w, entries);
  auto t = read_all(w.data(), read_package_map);
  // Must be an ASSERT: it ends the test on an error before *t is dereferenced below.
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_EQ(*t, testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_package_map), std::nullopt);
}

TEST(Packages, IdleMarkerTable) {
  SnapWriter w;
  // One set has no animations and the other has three, so the second entry only decodes if the
  // first one's count was read correctly.
  const std::vector<std::pair<FormId, IdleSet>> entries{{1, IdleSet{false, true, 0.0f, {}}},
                                                        {2, IdleSet{true, true, 9.0f, {5, 6, 7}}}};
  testing::write_idle_marker_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_idle_marker_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_idle_marker_map), std::nullopt);
  // Two flag bytes, four float bytes and the count 0: flag byte 2 is true.
  auto set = read_all(Bytes{0x02, 0x00, 0, 0, 0, 0, 0x00}, read_idle_set).value();
  // The first byte was 2, so any nonzero byte counts as true, not just 1.
  EXPECT_TRUE(set.flag_a);
  EXPECT_TRUE(set.animations.empty());
}

TEST(Packages, AbsentPlacesAndTargetsTakeOneByteEach) {
  // The bare package: type, three flag words, four absent places and
  // targets, the schedule (4 bytes and a varint), an empty condition list,
  // four absent optionals, two absent records and six absent event forms.
  EXPECT_EQ(encode(PackageData{}).size(), 4u + 4 + 5 + 1 + 5 + 2 + 6);
  // Two bytes longer than the 27 of the bare package: type 0x10 brings its extra byte 0xFF, and
  // flag_opt is present as 01 07. 0x18 is the duration, 24.
  auto p = read_all(Bytes{0x10, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x02,
                          0x80, 0x18, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                    read_package)
               .value();
  EXPECT_EQ(p.package_type, (PackageType{16, 255}));
  EXPECT_EQ(p.schedule.bytes, (std::array<std::uint8_t, 4>{255, 1, 2, 128}));
  // The array keeps the raw 128; the cast shows the signed value the package rules work with.
  EXPECT_EQ(static_cast<std::int8_t>(p.schedule.bytes[3]), -128);
  EXPECT_EQ(p.schedule.duration, 24u);
  EXPECT_EQ(p.flag_opt, std::optional<bool>(true));
  EXPECT_FALSE(p.location || p.location_b || p.target || p.target_b);
}

TEST(Packages, KindsAndFaults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;  // "ok" or the error
  };
  auto type15 = SnapWriter().variant(15).take();
  // Indexes run from 0 to 16, so 17 is the first one refused. In the last case the index takes the
  // single byte there is, and reading the extra byte fails at position 1.
  const Case type_cases[] = {
      {"type 15 carries nothing", type15, "ok"},
      {"type 17", {0x11}, "PackageType: no variant 17"},
      {"type 16 without its byte", {0x10}, "1 bytes past the end at 1"},
  };
  for (const Case& c : type_cases) {
    auto res = read_all(c.in, read_package_type);
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
  // Tag 3 counts as present, like any nonzero tag. Location 5 holds a plain u32, so 2^32 is the
  // first value it refuses.
  const Case location_cases[] = {
      {"location 2 is one byte", {0x02}, "ok"},
      {"location 0 absent", {0x00, 0x00}, "ok"},
      {"location 0 present with tag 3", {0x00, 0x03, 0x2A}, "ok"},
      {"location 9", {0x09}, "LocationKind: no variant 9"},
      {"location 5 past 32 bits", SnapWriter().variant(5).varint(1ull << 32).take(),
       "out of range for u32"},
  };
  for (const Case& c : location_cases) {
    auto res = read_all(c.in, read_location_kind);
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
  EXPECT_EQ(std::get<8>(read_all(Bytes{0x08, 0x01}, read_location_kind).value()), -1);
  // Checks that the form itself was read after tag 3; the "ok" above only shows that no error came
  // back.
  EXPECT_EQ(std::get<0>(read_all(Bytes{0x00, 0x03, 0x2A}, read_location_kind).value()), 0x2Au);
  const Case target_cases[] = {
      {"target 3 is one byte", {0x03}, "ok"},
      {"target 5", {0x05}, "TargetKind: no variant 5"},
      {"target 4 takes a signed varint", {0x04, 0x03}, "ok"},
  };
  for (const Case& c : target_cases) {
    auto res = read_all(c.in, read_target_kind);
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
  // Zigzag again: 3 >> 1 is 1, and the set low bit makes it -2.
  EXPECT_EQ(std::get<4>(read_all(Bytes{0x04, 0x03}, read_target_kind).value()), -2);

  // Faults inside a whole package.
  auto head = [] { return SnapWriter().variant(0).u32(0); };
  // Each case is valid up to the field under test. The place's 4294967296 decodes to 2147483648,
  // one past the i32 maximum. In the schedule case four zero bytes stand for the absent places and
  // targets, 1 to 4 are the schedule bytes, and 2^32 overflows the duration.
  const Case package_cases[] = {
      {"flags_b past 16 bits", head().varint(65536).take(), "out of range for u16"},
      {"place number past 32 bits",
       head().u16(0).u16(0).present(true).variant(2).varint(4294967296ull).take(),
       "out of range for i32"},
      {"schedule hours past 32 bits",
       head().u16(0).u16(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(2).u8(3).u8(4).varint(1ull << 32).take(),
       "out of range for u32"},
  };
  for (const Case& c : package_cases) {
    auto res = read_all(c.in, read_package);
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
}

}  // namespace
}  // namespace ziz::snap
