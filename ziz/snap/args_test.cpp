/*
 * Checks the argument and parameter readers against bytes built with SnapWriter or spelled out by
 * hand. Valid values are written and read back, while malformed input must give an exact error
 * message. Tables of cases drive most tests, and read_all runs a reader over each buffer.
 */
#include "ziz/snap/args.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Folds success and failure into one string, so a table needs a single expectation column.
std::string outcome(const Bytes& in, auto&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

TEST(ArgValues, EveryVariantRoundTrips) {
  // Mostly edge values: the largest u32 and u16, the lowest i32, a character beyond 16 bits, an
  // empty list. The lowest i32 is a subtraction because 2147483648 does not fit an int.
  const ArgValue values[] = {
      ArgValue(std::in_place_index<0>, Value(2.5)),
      ArgValue(std::in_place_index<0>, Value(std::uint32_t{0xFFFFFFFF})),
      ArgValue(std::in_place_index<1>, std::uint16_t{65535}),
      ArgValue(std::in_place_index<2>, U'\U0001F600'),
      ArgValue(std::in_place_index<3>, std::string("Caf\xC3\xA9")),
      ArgValue(std::in_place_index<4>, std::vector<Value>{Value(-1.0), Value(std::uint32_t{7})}),
      ArgValue(std::in_place_index<4>, std::vector<Value>{}),
      ArgValue(std::in_place_index<5>, std::int32_t{-2147483647 - 1}),
  };
  for (const ArgValue& v : values) {
    SnapWriter w;
    testing::write_arg_value(w, v);
    auto back = read_all(w.data(), read_arg_value);
    // Stops the test before a failed result is dereferenced.
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, v) << "tag " << v.index();
  }
}

TEST(ArgValues, StreamFormsAndFaults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // In the nested case the bytes mean: list, two elements, a u32 of 5, then element tag 3, which
  // Value lacks. The short double fails at offset 2 because the argument tag and the value tag
  // take one byte each.
  const Case cases[] = {
      {"empty value list takes nothing more", {0x04, 0x00}, "ok"},
      {"u32 value past 32 bits", SnapWriter().variant(0).variant(1).varint(1ull << 32).take(),
       "out of range for u32"},
      {"u16 past 16 bits", SnapWriter().variant(1).varint(65536).take(), "out of range for u16"},
      {"character in the surrogates", SnapWriter().variant(2).varint(0xDFFF).take(), "bad char"},
      {"character past the last plane", SnapWriter().variant(2).varint(0x110000).take(), "bad char"},
      {"i32 past 32 bits", SnapWriter().variant(5).varint(4294967296ull).take(),
       "out of range for i32"},
      {"argument tag", {0x06}, "ArgValue: no variant 6"},
      {"value tag", {0x00, 0x02}, "Value: no variant 2"},
      {"value tag inside a list", {0x04, 0x02, 0x01, 0x05, 0x03}, "Value: no variant 3"},
      {"text with bad UTF-8", {0x03, 0x01, 0xFF}, "bad UTF-8"},
      {"double cut short", {0x00, 0x00, 0x01, 0x02}, "8 bytes past the end at 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.in, read_arg_value), c.expect) << c.name;
}

TEST(ArgValues, PayloadsDecode) {
  // The character rule keeps only the low 32 bits of the varint.
  auto z = read_all(SnapWriter().variant(2).varint(0x5A).take(), read_arg_value).value();
  EXPECT_EQ(std::get<2>(z), U'Z');
  // Taken whole, this number would be far past the last code point; its low half is 0x41, an 'A'.
  auto high = read_all(SnapWriter().variant(2).varint((1ull << 32) + 0x41).take(), read_arg_value);
  EXPECT_EQ(std::get<2>(high.value()), U'A');
  auto neg = read_all(Bytes{0x05, 0x03}, read_arg_value).value();
  // Signed values are zigzag coded: the odd 3 stands for -(3 + 1) / 2 = -2.
  EXPECT_EQ(std::get<5>(neg), -2);
  // Every bit pattern of a double passes, a signalling NaN included.
  const std::uint64_t nan_bits = 0x7FF0000000000001ull;
  auto nan = read_all(SnapWriter().variant(0).fixed64(nan_bits).take(), read_value).value();
  // Bits are compared because a NaN never equals itself.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<0>(nan)), nan_bits);
}

TEST(ParamEncodings, TagsAndTexts) {
  struct Case {
    Bytes in;
    std::string expect;  // the text, or the error
    std::uint8_t index;
  };
  // The last row announces two text bytes but holds one, so the read fails at offset 2, after tag
  // and length.
  const Case cases[] = {
      {{0x00}, "", 0},
      {{0x01, 0x00}, "", 1},
      {{0x01, 0x03, 'a', 'b', 'c'}, "abc", 1},
      {{0x02}, "", 2},
      {{0x03}, "", 3},
      {{0x04}, "ParamEnc: no variant 4", 0},
      {{0x01, 0x02, 'a'}, "2 bytes past the end at 2", 0},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, read_param_enc);
    // For a failing row only the message counts; its index is never looked at.
    if (!res) {
      EXPECT_EQ(res.error().message, c.expect);
      continue;
    }
    EXPECT_EQ(res->v.index(), c.index);
    const auto* e = std::get_if<ParamEnc::Enum>(&res->v);
    // Alternatives other than Enum compare as an empty text.
    EXPECT_EQ(e != nullptr ? e->name : std::string(), c.expect);
    SnapWriter w;
    testing::write_param_enc(w, *res);
    // Writing the result again must reproduce the input byte for byte.
    EXPECT_EQ(w.data(), c.in);
  }
}

}  // namespace
}  // namespace ziz::snap
