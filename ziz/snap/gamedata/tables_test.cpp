/*
 * Checks the table, list and fixed-run readers against bytes built with SnapWriter or spelled out
 * by hand. The tests mostly run a reader through read_all and compare the decoded value or the
 * exact error message, so a change in an error's wording fails here too. read_text_by_form is the
 * sample table for the key, empty-table and fault cases. The last test turns to the helper
 * truncation_fault itself, using two readers that are wrong on purpose and one that is sound.
 */
#include "ziz/snap/gamedata/tables.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata_writer.hpp"
#include "ziz/base/result.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

auto read_text_by_form(SnapReader& r) { return read_form_table(r, read_string); }

TEST(GameDataTables, KeysAndDuplicates) {
  SnapWriter w;
  testing::write_form_table<std::string>(
      w, {{7, "first"}, {0xFFFFFFFF, "top"}, {7, "second"}, {0, "zero"}},
      [](SnapWriter& ww, const std::string& s) { ww.string(s); });
  auto t = read_all(w.data(), read_text_by_form);
  ASSERT_TRUE(t) << t.error().message;
  // Four entries go in and three come out: the second value stored under 7 replaces the first,
  // while 0 and 0xFFFFFFFF are ordinary keys.
  EXPECT_EQ(*t, (FormTable<std::string>{{7, "second"}, {0xFFFFFFFF, "top"}, {0, "zero"}}));
}

TEST(GameDataTables, EmptyTableLeavesTheNextField) {
  const Bytes in{0x00, 0x2A};
  MemorySource src(in);
  SnapReader r(src);
  // The count 0 is the whole table, so exactly one byte may be consumed; taking more would lose
  // the 0x2A that follows.
  EXPECT_TRUE(read_text_by_form(r).value().empty());
  EXPECT_EQ(read_u8(r).value(), 0x2A);
}

TEST(GameDataTables, OptionalIdKeysKeepTheAbsentKeyApart) {
  // Tag 0 is the absent key; tag 1 with the varint 0 is the id 0; a tag of 9
  // is present as well.
  SnapWriter w;
  w.count(3);
  w.present(false);
  testing::write_u32_list(w, {1, 2});
  w.present(true).u32(0);
  testing::write_u32_list(w, {3});
  w.u8(9).u32(0);
  testing::write_u32_list(w, {4});
  auto t = read_all(w.data(), [](SnapReader& r) { return read_opt_form_table(r, read_u32_list); });
  ASSERT_TRUE(t) << t.error().message;
  // Three entries give two keys, since tags 1 and 9 both lead to id 0 and the later list {4}
  // replaces {3}.
  EXPECT_EQ(t->size(), 2u);
  EXPECT_EQ(t->at(std::nullopt), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(t->at(0u), (std::vector<std::uint32_t>{4}));
}

TEST(GameDataTables, TextKeys) {
  SnapWriter w;
  w.count(2).string("GSDocMitchell").u32(0x104C0C).string("gsdocmitchell").u32(1);
  auto t = read_all(w.data(), [](SnapReader& r) { return read_text_table(r, read_u32); });
  // Keys are kept exactly as read; case folding is the caller's.
  EXPECT_EQ(t.value(), (TextTable<std::uint32_t>{{"GSDocMitchell", 0x104C0C}, {"gsdocmitchell", 1}}));
}

TEST(GameDataTables, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // The offset 10 in the second case is a four-byte count plus two entries of three bytes: key,
  // text length and letter. In the last case 0xC0 is a byte that UTF-8 never uses.
  const Case cases[] = {
      {"key past 32 bits", SnapWriter().count(1).varint(1ull << 32).string("x").take(),
       "out of range for u32"},
      // Room for at most 1,048,576 entries is taken; the data ends after two.
      {"huge count over two entries",
       SnapWriter().count(10'000'000).u32(1).string("a").u32(2).string("b").take(),
       "1 bytes past the end at 10"},
      {"bad text value", SnapWriter().count(1).u32(1).count(1).u8(0xC0).take(), "bad UTF-8"},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, read_text_by_form);
    ASSERT_FALSE(res) << c.name;
    EXPECT_EQ(res.error().message, c.expect) << c.name;
  }
}

TEST(GameDataLists, RoundTripsAndRanges) {
  {
    SnapWriter w;
    testing::write_u32_list(w, {0, 0x14, 0xFFFFFFFF});
    EXPECT_EQ(read_all(w.data(), read_u32_list).value(),
              (std::vector<std::uint32_t>{0, 0x14, 0xFFFFFFFF}));
  }
  {
    SnapWriter w;
    testing::write_u64_list(w, {0, UINT64_MAX, 1ull << 32});
    EXPECT_EQ(read_all(w.data(), read_u64_list).value(),
              (std::vector<std::uint64_t>{0, UINT64_MAX, 1ull << 32}));
  }
  {
    SnapWriter w;
    testing::write_string_vec(w, {"FalloutNV.esm", "", "DeadMoney.esm"});
    EXPECT_EQ(read_all(w.data(), read_string_vec).value(),
              (std::vector<std::string>{"FalloutNV.esm", "", "DeadMoney.esm"}));
  }
  // The valid first element does not save the list: one value past 32 bits fails the whole read.
  EXPECT_EQ(read_all(SnapWriter().count(2).u32(1).varint(1ull << 32).take(), read_u32_list).error().message,
            "out of range for u32");
}

TEST(GameDataLists, FixedRunsAndPairs) {
  // Little-endian floats without a count in front: 00 00 80 3F is 0x3F800000, or 1.0, and 00 00 00
  // 40 is 2.0.
  const Bytes floats{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40};
  EXPECT_EQ(read_all(floats, read_float_pair).value(), (FloatPair{1.0f, 2.0f}));
  EXPECT_EQ(read_all(floats, read_f32_array2).value(), (std::array<float, 2>{1.0f, 2.0f}));
  Bytes five;
  for (int i = 0; i < 5; ++i) five.insert(five.end(), {0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(read_all(five, read_f32_array5).value(), (std::array<float, 5>{1, 1, 1, 1, 1}));
  // A ten-byte first varint needs no range test.
  auto wide = read_all(SnapWriter().varint(UINT64_MAX).varint(3).take(), read_u64_pair);
  EXPECT_EQ(wide.value(), (U64Pair{UINT64_MAX, 3}));
  EXPECT_EQ(read_all(SnapWriter().u16(1).varint(65536).take(), read_u16_array2).error().message,
            "out of range for u16");
  // An item count of the zigzag varint 1 is -1.
  auto pairs = read_all(Bytes{0x01, 0x05, 0x01}, read_u32_i32_pair_list).value();
  EXPECT_EQ(pairs, (std::vector<U32I32Pair>{{5, -1}}));
  // Zigzag halves an even varint, so 4294967296 decodes to 2147483648, one more than an i32 holds.
  EXPECT_EQ(read_all(SnapWriter().count(1).u32(5).varint(4294967296ull).take(), read_u32_i32_pair_list)
                .error()
                .message,
            "out of range for i32");
}

TEST(GameDataTables, TruncationCheckCatchesLenientAndMisplacedErrors) {
  const Bytes two{0x01, 0x02};
  // A reader that takes whatever is there.
  auto lenient = [](SnapReader& r) -> Result<int> {
    ziz::ignore(read_u8(r), "this reader is the lenient one the check must catch");
    return 0;
  };
  // The reader succeeds even on input cut to one byte or none, where an end-of-data error is due.
  EXPECT_NE(testing::truncation_fault(two, lenient), std::nullopt);
  // A reader that blames the wrong offset.
  auto misplaced = [](SnapReader& r) -> Result<int> {
    ZIZ_TRY(read_u8(r));
    // Input cut to one byte gets past the first read and fails here, where the true offset is 1,
    // not 0.
    if (!read_u8(r)) return fail("1 bytes past the end at 0");
    return 0;
  };
  EXPECT_NE(testing::truncation_fault(two, misplaced), std::nullopt);
  auto sound = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_fixed_bytes<2>(r)), 0; };
  EXPECT_EQ(testing::truncation_fault(two, sound), std::nullopt);
}

}  // namespace
}  // namespace ziz::snap
