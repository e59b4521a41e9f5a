/*
 * Checks the snapshot record readers from two sides. Table tests build records in memory, encode
 * them with the test writer, and compare the decoded table with one built from the same entries;
 * the same bytes then go through a truncation check. Other tests feed hand-written bytes, so a
 * mistake shared by reader and writer still shows. The fault cases pin the exact error text, and
 * one test covers the point-in-region query on the region that the table test also uses.
 */
#include "ziz/snap/gamedata/misc_records.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Gives a condition that differs from the default in three fields, so a lost or swapped field
// breaks the comparison. Callers vary the operand to keep neighbouring conditions distinct.
Condition level_at_least(double level) {
  Condition c;
  c.cmp = Cmp::GreaterOrEqual;
  c.function = 80;
  c.operand = level;
  return c;
}

TEST(MiscRecords, ChallengeTable) {
  // The second entry is all defaults, so one table covers a filled record and an empty one. In the
  // filled one a single text is present between two absent ones, which pins down which of the
  // three is the name.
  const std::vector<std::pair<FormId, ChallengeData>> entries{
      {0x100, ChallengeData{0x100, -2, 0, 3, 4, 5, 6, 0xFFFFFFFF, 7, std::nullopt, "Ring-a-Ding", std::nullopt}},
      {0x101, ChallengeData{}},
  };
  SnapWriter w;
  testing::write_challenge_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_challenge_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_challenge_map), std::nullopt);
  // The kind is zigzag: 0x02 is 1, 0x03 is -2; absent texts end in 00 00.
  auto c = read_all(Bytes{0x05, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, read_challenge).value();
  EXPECT_EQ(c.kind, -2);
  EXPECT_EQ(c.name, std::nullopt);
  EXPECT_EQ(read_all(Bytes{0x05, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, read_challenge).value().kind, 1);
}

// Shared by the table test and the containment test. A change to the areas here also changes the
// expected results of the containment cases.
RegionData square_region() {
  RegionData r;
  r.world = 0xDA726;
  // A 10 by 10 square, an area with no points and a triangle. The empty one must keep its place in
  // the list and must not upset the containment test.
  r.areas = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, {{20, 20}, {30, 20}, {25, 30}}};
  // The two weather entries cover a negative chance with no trailing form and a positive chance
  // with one.
  r.weather = RegionWeather{1, 50, {{0x1111, -5, std::nullopt}, {0x2222, 100, 0x3333}}};
  r.map = RegionMap{"Goodsprings", 0xFF};
  r.flag_a = true;
  return r;
}

TEST(MiscRecords, RegionTable) {
  const std::vector<std::pair<FormId, RegionData>> entries{{0x1, square_region()}, {0x2, RegionData{}}};
  SnapWriter w;
  testing::write_region_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_region_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_region_map), std::nullopt);
  // Nothing present: four zero bytes and the flag byte.
  EXPECT_EQ(read_all(Bytes{0, 0, 0, 0, 0x09}, read_region).value().flag_a, true);
  // Three points: the count byte and 24 bytes of floats.
  RegionData tri;
  tri.areas = {{{0, 0}, {1, 0}, {0, 1}}};
  SnapWriter t;
  testing::write_region(t, tri);
  // One byte each for the absent world, the area count and the point count, then 3 points of 2
  // floats of 4 bytes, then one byte each for the absent weather, the absent map and the flag: 30
  // in all.
  EXPECT_EQ(t.size(), 1u + 1 + 1 + 24 + 3);
}

TEST(MiscRecords, RegionContainsByEvenOdd) {
  const RegionData r = square_region();
  struct Case {
    float x, y;
    bool inside;
  };
  // At y = 22 the triangle spans x from 21 to 29, so (25, 22) is inside. At y = 29 it spans only
  // 24.5 to 25.5, so (21, 29) is outside although the bounding box holds it. (15, 15) lies between
  // the two shapes.
  const Case cases[] = {
      {5, 5, true},   {-1, 5, false}, {11, 5, false}, {5, 11, false},
      {25, 22, true}, {21, 29, false}, {15, 15, false},
  };
  for (const Case& c : cases) EXPECT_EQ(region_contains(r, c.x, c.y), c.inside) << c.x << "," << c.y;
  // With no areas nothing is inside, not even the origin.
  EXPECT_FALSE(region_contains(RegionData{}, 0, 0));
}

TEST(MiscRecords, IdleTable) {
  IdleData idle;
  idle.animation_file = "Characters\\_Male\\IdleAnims\\Wave.kf";
  idle.byte_a = 1;
  idle.byte_b = 0xFF;
  // The list is optional here: the default record in the second entry has none at all, which is
  // not the same as an empty list.
  idle.conditions = ConditionList{level_at_least(2)};
  // Only form_a is set. With form_b absent, a reader that took the two in the wrong order would
  // fail the comparison.
  idle.form_a = 0x10;
  // The lowest value an i16 holds, so the range check must let it through.
  idle.short_a = -32768;
  idle.flag_a = true;
  idle.byte_c = 9;
  const std::vector<std::pair<FormId, IdleData>> entries{{0x10, idle}, {0x11, IdleData{}}};
  SnapWriter w;
  testing::write_idle_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_idle_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_idle_map), std::nullopt);
}

TEST(MiscRecords, RecipeTable) {
  RecipeData recipe;
  recipe.value_a = 0x1F;
  recipe.name = "Stimpak";
  recipe.text_b = "Medicine";
  recipe.conditions = {level_at_least(1), level_at_least(3)};
  // Both numbers are the largest their types hold, 16 and 32 bits; the fault test below goes one
  // past the first.
  recipe.requirement = RecipeRequirement{65535, 0xFFFFFFFF};
  recipe.form_b = 0x5;
  // The two pair lists differ in length and content, so swapping them shows. Their second numbers
  // are signed: -1 here, and the largest i32 in the other list.
  recipe.pairs_a = {{0x15169, 2}, {0x1, -1}};
  recipe.pairs_b = {{0x2, 2147483647}};
  const std::vector<std::pair<FormId, RecipeData>> entries{{0x7, recipe}, {0x8, RecipeData{}}};
  SnapWriter w;
  testing::write_recipe_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_recipe_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_recipe_map), std::nullopt);
}

TEST(MiscRecords, RefPointListTable) {
  // The second form needs all 32 bits and so takes five varint bytes, while 0x14 takes one. Its
  // negative coordinates and number check the float signs.
  const std::vector<RefPoint> points{{0x14, {1, 2, 3}, 0.5f, 10}, {0xFF000001, {-1, -2, -3}, 0, -1}};
  const std::vector<std::pair<FormId, std::vector<RefPoint>>> entries{{0x9, points}, {0xA, {}}};
  SnapWriter w;
  testing::write_ref_point_list_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_ref_point_list_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_ref_point_list_map), std::nullopt);
  SnapWriter one;
  testing::write_ref_point(one, points[0]);
  // 0x14 is below 128 and fits one varint byte; the position, the next float and the last one make
  // five floats, 20 bytes.
  EXPECT_EQ(one.size(), 1u + 20);
}

TEST(MiscRecords, QuestStageEntries) {
  const QuestStageEntry entries[] = {
      QuestStageEntry{},
      // A script position past any script list is kept as read.
      QuestStageEntry{0x80, {level_at_least(5)}, "Find the courier.", UINT64_MAX, 0x14},
  };
  // These entries are written and read one at a time, not as a table, so each gets its own writer
  // and its own truncation check.
  for (const QuestStageEntry& e : entries) {
    SnapWriter w;
    testing::write_quest_stage_entry(w, e);
    EXPECT_EQ(read_all(w.data(), read_quest_stage_entry).value(), e);
    EXPECT_EQ(testing::truncation_fault(w.data(), read_quest_stage_entry), std::nullopt);
  }
}

TEST(MiscRecords, WireForms) {
  // Idle: file "a.kf", bytes 1 and 2, no conditions, form_a by tag 7 as 9,
  // no form_b, short -3, flag 5 (true), byte 4, flag 0.
  auto idle = read_all(Bytes{0x01, 0x04, 'a', '.', 'k', 'f', 0x01, 0x02, 0x00, 0x07, 0x09, 0x00,
                             0x05, 0x05, 0x04, 0x00},
                       read_idle_data)
                  .value();
  // Tag 7 shows that a presence byte other than 1 still means present. The short's byte 0x05 is
  // zigzag: 5 >> 1 is 2, and the set low bit turns that into -3. The flag's 0x05 reads as true.
  EXPECT_EQ(idle, (IdleData{"a.kf", 1, 2, std::nullopt, 9, std::nullopt, -3, true, 4, false}));
  // Quest-stage entry: flags, no conditions, text "x", script 300, form 20.
  auto stage = read_all(Bytes{0x81, 0x00, 0x01, 0x01, 'x', 0x01, 0xAC, 0x02, 0x01, 0x14},
                        read_quest_stage_entry)
                   .value();
  // 0xAC 0x02 is a varint with the low seven bits first: 0x2C is 44, plus 2 * 128, gives 300.
  EXPECT_EQ(stage, (QuestStageEntry{0x81, {}, "x", 300, 20}));
  // Recipe: value 1, no name, text "t", no conditions, requirement (2, 3),
  // forms absent and 4, one pair (5, -1), no pairs.
  auto recipe = read_all(Bytes{0x01, 0x00, 0x01, 't', 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x04,
                               0x01, 0x05, 0x01, 0x00},
                         read_recipe)
                    .value();
  RecipeData want;
  want.value_a = 1;
  want.text_b = "t";
  want.requirement = RecipeRequirement{2, 3};
  want.form_b = 4;
  // In the bytes 0x05 0x01 the form is a plain varint, 5, but the number is zigzag, so 1 means -1.
  want.pairs_a = {{5, -1}};
  EXPECT_EQ(recipe, want);
  // Reference point: a varint and five floats.
  auto point = read_all(Bytes{0x14, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0, 0,
                              0, 0, 0x80, 0xBF},
                        read_ref_point)
                   .value();
  // The floats are little-endian IEEE singles: 00 00 80 3F is 1.0 and 00 00 80 BF is -1.0.
  EXPECT_EQ(point, (RefPoint{0x14, {1, 2, 3}, 0, -1}));
}

TEST(MiscRecords, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    // A single pointer type for readers with different results. The lambdas below capture nothing,
    // so they convert to it.
    Result<int> (*read)(SnapReader&);
    std::string expect;
  };
  // On failure ZIZ_TRY returns the error from the lambda; on success the comma drops the record
  // and yields 0.
  auto region = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_region(r)), 0; };
  auto idle = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_idle_data(r)), 0; };
  auto recipe = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_recipe(r)), 0; };
  auto challenge = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_challenge(r)), 0; };
  // Signed limits apply after zigzag decoding: 4294967296 becomes 2147483648, one past the i32
  // maximum, and 65536 becomes 32768, one past the i16 maximum. The requirement's u16 is not
  // zigzag, so there 65536 itself is one too many. In the last case 0x80 is a continuation byte,
  // which cannot start a UTF-8 character.
  const Case cases[] = {
      {"weather chance past 32 bits",
       SnapWriter().present(false).count(0).present(true).u8(0).u8(0).count(1).u32(1).varint(4294967296ull).take(),
       region, "out of range for i32"},
      {"idle short past 16 bits",
       SnapWriter().present(false).u8(0).u8(0).present(false).present(false).present(false).varint(65536).take(),
       idle, "out of range for i16"},
      // The requirement's u16 fails before its u32 is read.
      {"recipe requirement past 16 bits",
       SnapWriter().u32(0).present(false).string("").count(0).present(true).varint(65536).take(), recipe,
       "out of range for u16"},
      {"challenge name not UTF-8",
       SnapWriter().u32(0).i64(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).present(false).present(false)
           .present(true).count(1).u8(0x80).take(),
       challenge, "bad UTF-8"},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, c.read);
    // A read that succeeds yields "ok", which matches none of the expected messages, so a missing
    // range check fails the test too.
    EXPECT_EQ(res ? "ok" : res.error().message, c.expect) << c.name;
  }
}

}  // namespace
}  // namespace ziz::snap
