/*
 * Checks the base helpers: results and their errors, text encodings, ASCII case rules, number
 * conversions and captured log events. Most tests walk a table of inputs with the expected answers
 * beside them and attach the input or a label to each failure, so one bad row does not hide the
 * rows after it. Two small functions at the top supply the results that the first two tests
 * inspect. A new edge case usually needs only another row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "testing/log_capture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

// The source of errors for the Result tests. Zero is refused like a negative number, and the
// number is part of the message, so -1 and 0 give different errors.
Result<int> parse_positive(int x) {
  if (x <= 0) return fail("{} is not positive", x);
  return x;
}

Result<int> doubled(int x) {
  // Yields the value, or leaves doubled at once with the error of parse_positive, so a refused
  // number never reaches the multiplication.
  int v = ZIZ_TRY(parse_positive(x));
  return v * 2;
}

TEST(Result, TryKeepsTheHappyPathAndPassesErrors) {
  EXPECT_EQ(doubled(4).value(), 8);
  // An assertion that ends the test, because the next line reads the error, which exists only in a
  // failed result.
  ASSERT_FALSE(doubled(-1).has_value());
  EXPECT_EQ(doubled(-1).error().message, "-1 is not positive");
  // Added context goes in front of the message, with a colon between, and the original text stays
  // whole.
  EXPECT_EQ(context(doubled(0), "world").error().message, "world: 0 is not positive");
}

// Results compare as the expected values they hold, whichever side the
// plain value, the error or the other result stands on.
TEST(Result, ComparesByValueOrError) {
  // These hold 4, 4 and 8, not the arguments. The two fours come from separate calls, so their
  // equality rests on the value.
  const Result<int> four = doubled(2), other_four = doubled(2), eight = doubled(4);
  const Result<int> refused = doubled(-1), same_refusal = doubled(-1), other_refusal = doubled(0);
  // A result without a value still has two states: done, or failed with a message.
  const Result<void> done{}, failed = fail("no room"), failed_too = fail("no room");
  struct Case {
    const char* what;
    bool got, want;
  };
  // Mixed comparisons appear with the operands in both orders. The row with the error text "4"
  // shows that a value is not compared as text with an error.
  const Case cases[] = {
      {"equal values", four == other_four, true},
      {"different values", four == eight, false},
      {"equal errors", refused == same_refusal, true},
      {"different errors", refused == other_refusal, false},
      {"a value and an error", four == refused, false},
      {"an error and a value", refused == four, false},
      {"a plain value on the right", four == 4, true},
      {"a plain value on the left", 4 == four, true},
      {"an error against a plain value", refused == 0, false},
      {"an error against its own text", refused == fail("-1 is not positive"), true},
      {"the error on the left", fail("-1 is not positive") == refused, true},
      {"a value against an error text", four == fail("4"), false},
      {"two failed operations", failed == failed_too, true},
      {"a done and a failed operation", done == failed, false},
      {"two done operations", done == Result<void>{}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Windows1252, DecodesTheWholeCodePage) {
  struct Case {
    std::uint8_t byte;
    char32_t control;
    char32_t replacement;
  };
  // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character: one mode keeps the byte's number as a
  // control code, the other gives U+FFFD. The other rows must agree in both modes, among them
  // 0x80, the euro sign, and bytes from 0xA0 up, which keep their number.
  const Case cases[] = {
      {0x41, 0x41, 0x41},     {0x80, 0x20AC, 0x20AC}, {0x81, 0x81, 0xFFFD}, {0x8D, 0x8D, 0xFFFD},
      {0x8F, 0x8F, 0xFFFD},   {0x90, 0x90, 0xFFFD},   {0x9D, 0x9D, 0xFFFD}, {0x93, 0x201C, 0x201C},
      {0x9F, 0x0178, 0x0178}, {0xA0, 0xA0, 0xA0},     {0xE9, 0xE9, 0xE9},   {0xFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    // The byte is printed as an int, since a std::uint8_t would be streamed as a character.
    EXPECT_EQ(windows_1252_to_unicode(c.byte, Unassigned::control), c.control) << int(c.byte);
    EXPECT_EQ(windows_1252_to_unicode(c.byte, Unassigned::replacement), c.replacement) << int(c.byte);
  }
  EXPECT_EQ(decode_windows_1252(std::string_view("Caf\xE9 \x93x\x94")), "Caf\u00E9 \u201Cx\u201D");
}

// Decoding with the default mode must keep the unassigned bytes apart. If they all became U+FFFD,
// 0x81 and 0x8D could not both be recovered.
TEST(Windows1252, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string text = decode_windows_1252(std::string(1, static_cast<char>(b)));
    std::size_t pos = 0;
    const std::optional<char32_t> cp = next_utf8(text, pos);
    ASSERT_TRUE(cp) << b;
    // The single character must use up the whole text: no byte may decode to two characters or
    // leave a remainder.
    EXPECT_EQ(pos, text.size()) << b;
    EXPECT_EQ(unicode_to_windows_1252(*cp), std::optional<std::uint8_t>(b)) << b;
  }
  // A character outside the code page gives no byte, rather than a substitute such as a question
  // mark.
  EXPECT_EQ(unicode_to_windows_1252(U'\u4E2D'), std::nullopt);
}

TEST(Utf8, Validity) {
  EXPECT_TRUE(is_valid_utf8("Caf\xC3\xA9"));
  // In UTF-8, 0xE9 opens a sequence of three bytes, so at the end of the text it is cut off.
  EXPECT_FALSE(is_valid_utf8("Caf\xE9"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));        // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));    // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
}

// Plain ASCII is told a word at a time: a character of more than one byte,
// or a broken one, is found at every place in texts shorter and longer than
// a word, the last bytes included.
TEST(Utf8, ValidityWhereverTheHighBytesLie) {
  struct Case {
    const char* bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"\x7F", true},
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\x80", false},
      {"\xC3\x28", false},
      {"\xED\xA0\x80", false},
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    for (std::size_t len = 0; len <= 20; ++len) {
      // Lengths 0 to 20 with every insertion point make 231 texts for each case. The filler is
      // ASCII, so the verdict depends on the inserted bytes alone; at equal to len puts them at
      // the very end.
      for (std::size_t at = 0; at <= len; ++at) {
        std::string text(len, 'a');
        text.insert(at, c.bytes);
        EXPECT_EQ(is_valid_utf8(text), c.utf8) << len << " bytes, the case at " << at;
      }
    }
  }
}

TEST(Utf8, PrefixNeverSplitsACharacter) {
  struct Case {
    std::string_view text;
    std::size_t chars;
    std::string_view prefix;
  };
  // The count is in characters: four of them in the first row are five bytes. A count past the end
  // returns the whole text. One literal is split before its "a" because a hex escape would
  // otherwise take that letter as another digit.
  const Case cases[] = {
      {"Caf\xC3\xA9s", 4, "Caf\xC3\xA9"},
      {"Caf\xC3\xA9s", 3, "Caf"},
      {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
      {"abc", 0, ""},
      {"abc", 9, "abc"},
      {"\x80\x80" "a", 1, "\x80\x80"},  // stray continuation bytes ride with the byte before them
      {"a\xC3", 2, "a\xC3"},           // a cut-off sequence at the end is kept as it is
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_prefix(c.text, c.chars), c.prefix) << c.text << " " << c.chars;
}

TEST(Ascii, CaseInsensitiveCompare) {
  EXPECT_TRUE(iequals("FalloutNV.esm", "falloutnv.ESM"));
  EXPECT_FALSE(iequals("abc", "abd"));
  EXPECT_EQ(icompare("ABC", "abd"), std::strong_ordering::less);
  // With the common part equal after folding, the shorter text comes first. Raw bytes would order
  // these two the other way, as "a" is above "A".
  EXPECT_EQ(icompare("ab", "ABC"), std::strong_ordering::less);
  // Only ASCII letters fold.
  EXPECT_FALSE(iequals("\xC3\xA9", "\xC3\x89"));
  // Hashed containers need this: keys that compare equal without case must also have equal hashes.
  EXPECT_EQ(IHash{}("GetAV"), IHash{}("getav"));
}

// The fraction is dropped toward zero, a value out of range becomes the nearest bound, and NaN
// becomes 0. So 255.9 fits a byte as 255, and -1.0 becomes 0 in an unsigned type.
TEST(Numeric, SaturatingConversions) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturate_cast<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturate_cast<std::int32_t>(-2.9), -2);
  EXPECT_EQ(saturate_cast<std::int32_t>(3e10), INT32_MAX);
  EXPECT_EQ(saturate_cast<std::int32_t>(-inf), INT32_MIN);
  EXPECT_EQ(saturate_cast<std::uint8_t>(-1.0), 0);
  EXPECT_EQ(saturate_cast<std::uint8_t>(255.9), 255);
  EXPECT_EQ(saturate_cast<std::int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(saturate_cast<std::int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(saturate_cast<std::uint64_t>(1.8446744073709552e19), UINT64_MAX);
  // The nearest float to 2147483647 is 2^31, already one past the largest value, so this too must
  // clamp.
  EXPECT_EQ(saturate_cast<std::int32_t>(2147483647.0f), INT32_MAX);
}

// Here the integer part is reduced modulo 2 to the power of the type's width. 300.9 gives 300 -
// 256 = 44, -257.5 gives -257 + 512 = 255, and 40000 as a signed 16-bit number is 40000 - 65536 =
// -25536. NaN and infinity give 0.
TEST(Numeric, LowBitsOfTheIntegerPart) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(low_bits_cast<std::uint8_t>(256.0), 0);
  EXPECT_EQ(low_bits_cast<std::uint8_t>(-1.0), 255);
  EXPECT_EQ(low_bits_cast<std::uint8_t>(300.9), 44);
  EXPECT_EQ(low_bits_cast<std::uint8_t>(-257.5), 255);
  EXPECT_EQ(low_bits_cast<std::uint8_t>(1e300), 0);  // a multiple of 2^8, unlike a saturated value
  EXPECT_EQ(low_bits_cast<std::uint8_t>(std::nan("")), 0);
  EXPECT_EQ(low_bits_cast<std::uint8_t>(inf), 0);
  EXPECT_EQ(low_bits_cast<std::int16_t>(40000.0), -25536);
  EXPECT_EQ(low_bits_cast<std::uint32_t>(-1.0), UINT32_MAX);
  EXPECT_EQ(low_bits_cast<std::uint64_t>(-1.0), UINT64_MAX);
  EXPECT_EQ(low_bits_cast<std::int64_t>(-9.3e18), 9146744073709551616);  // wraps past -2^63
  EXPECT_EQ(low_bits_cast<std::uint64_t>(1.8446744073709552e19), 0u);  // 2^64
  EXPECT_EQ(low_bits_cast<std::uint32_t>(4294967297.0f), 0u);          // the float is 2^32
}

// Each conversion over the values where conversions go wrong: NaN, the
// zeros, the infinities, values past 32 and 64 bits, each bound and the
// largest double below it, and the halves that rounding must break.
TEST(Numeric, ConversionsToThirtyTwoBitsOverTheEdgeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int32_t MIN = INT32_MIN, MAX = INT32_MAX;
  constexpr std::uint32_t UMAX = UINT32_MAX;
  constexpr std::nullopt_t NONE = std::nullopt;
  struct Case {
    double x;
    std::int32_t saturated;        // saturate_cast<int32_t>
    std::uint32_t saturated_u;     // saturate_cast<uint32_t>
    // Only NaN takes the fallback here; infinities still clamp. The next field's conversion gives
    // the fallback for infinities as well, yet clamps a finite 1e39.
    std::int32_t nan_as_7;         // saturate_cast_or<int32_t>(x, 7)
    std::int32_t finite_or_7;      // finite_cast_or<int32_t>(x, 7)
    // Empty when the integer part does not fit. The fraction does not count: 2147483647.9999998
    // and -2147483648.5 are both accepted, and -0.5 is an unsigned 0.
    std::optional<std::int32_t> checked;
    std::optional<std::uint32_t> checked_u;
    // Empty also when there is a fraction, so 2.5 is refused while -0.0 gives 0.
    std::optional<std::int32_t> exact;
    std::uint8_t low8;
    std::uint32_t low32;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, unlike rounding to even.
    std::int32_t rounded;
  };
  const Case cases[] = {
      {nan, 0, 0, 7, 7, NONE, NONE, NONE, 0, 0, 0},
      {0.0, 0, 0, 0, 0, 0, 0u, 0, 0, 0, 0},
      {-0.0, 0, 0, 0, 0, 0, 0u, 0, 0, 0, 0},
      {inf, MAX, UMAX, MAX, 7, NONE, NONE, NONE, 0, 0, MAX},
      {-inf, MIN, 0, MIN, 7, NONE, NONE, NONE, 0, 0, MIN},
      {1e39, MAX, UMAX, MAX, MAX, NONE, NONE, NONE, 0, 0, MAX},
      {-1e39, MIN, 0, MIN, MIN, NONE, NONE, NONE, 0, 0, MIN},
      {2147483648.0, MAX, 2147483648u, MAX, MAX, NONE, 2147483648u, NONE, 0, 2147483648u, MAX},
      {2147483647.9999998, MAX, 2147483647u, MAX, MAX, MAX, 2147483647u, NONE, 255, 2147483647u, MAX},
      {-2147483648.0, MIN, 0, MIN, MIN, MIN, NONE, MIN, 0, 2147483648u, MIN},
      {-2147483648.5, MIN, 0, MIN, MIN, MIN, NONE, NONE, 0, 2147483648u, MIN},
      {-2147483649.0, MIN, 0, MIN, MIN, NONE, NONE, NONE, 255, 2147483647u, MIN},
      {4294967296.0, MAX, UMAX, MAX, MAX, NONE, NONE, NONE, 0, 0, MAX},
      {4294967295.9999995, MAX, UMAX, MAX, MAX, NONE, UMAX, NONE, 255, UMAX, MAX},
      {-0.5, 0, 0, 0, 0, 0, 0u, NONE, 0, 0, -1},
      {0.5, 0, 0, 0, 0, 0, 0u, NONE, 0, 0, 1},
      {1.5, 1, 1, 1, 1, 1, 1u, NONE, 1, 1, 2},
      {2.5, 2, 2, 2, 2, 2, 2u, NONE, 2, 2, 3},
      {-2.5, -2, 0, -2, -2, -2, NONE, NONE, 254, 4294967294u, -3},
      {-1.0, -1, 0, -1, -1, -1, NONE, -1, 255, UMAX, -1},
      {300.0, 300, 300, 300, 300, 300, 300u, 300, 44, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x);
    EXPECT_EQ(saturate_cast<std::int32_t>(c.x), c.saturated);
    EXPECT_EQ(saturate_cast<std::uint32_t>(c.x), c.saturated_u);
    EXPECT_EQ(saturate_cast_or<std::int32_t>(c.x, 7), c.nan_as_7);
    EXPECT_EQ(finite_cast_or<std::int32_t>(c.x, 7), c.finite_or_7);
    EXPECT_EQ(checked_cast<std::int32_t>(c.x), c.checked);
    EXPECT_EQ(checked_cast<std::uint32_t>(c.x), c.checked_u);
    EXPECT_EQ(exact_cast<std::int32_t>(c.x), c.exact);
    EXPECT_EQ(low_bits_cast<std::uint8_t>(c.x), c.low8);
    EXPECT_EQ(low_bits_cast<std::uint32_t>(c.x), c.low32);
    // The signed type must see the same eight bits: 254, from -2.5, reads as -2.
    EXPECT_EQ(low_bits_cast<std::int8_t>(c.x), static_cast<std::int8_t>(c.low8));
    EXPECT_EQ(round_saturate<std::int32_t>(c.x), c.rounded);
  }
}

// Near these bounds doubles lie far apart: 1024 just below 2^63, 2048 just below 2^64 and 4096
// above it. The rows therefore use 2^63 - 1024 and 2^64 - 2048 as the last values that fit.
TEST(Numeric, ConversionsToSixtyFourBitsOverTheEdgeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int64_t MIN = INT64_MIN, MAX = INT64_MAX;
  constexpr std::uint64_t UMAX = UINT64_MAX;
  constexpr std::nullopt_t NONE = std::nullopt;
  struct Case {
    double x;
    std::int64_t saturated;
    std::uint64_t saturated_u;
    std::optional<std::int64_t> checked;
    std::optional<std::uint64_t> checked_u;
    std::uint64_t low64;
    std::int64_t rounded;
  };
  const Case cases[] = {
      {nan, 0, 0, NONE, NONE, 0, 0},
      {inf, MAX, UMAX, NONE, NONE, 0, MAX},
      {-inf, MIN, 0, NONE, NONE, 0, MIN},
      {1e39, MAX, UMAX, NONE, NONE, 0, MAX},
      {-1e39, MIN, 0, NONE, NONE, 0, MIN},
      {1e300, MAX, UMAX, NONE, NONE, 0, MAX},
      {9223372036854775808.0, MAX, 9223372036854775808u, NONE, 9223372036854775808u, 9223372036854775808u, MAX},
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784u, 9223372036854774784,
       9223372036854774784u, 9223372036854774784u, 9223372036854774784},
      {-9223372036854775808.0, MIN, 0, MIN, NONE, 9223372036854775808u, MIN},
      {18446744073709551616.0, MAX, UMAX, NONE, NONE, 0, MAX},
      {18446744073709549568.0, MAX, 18446744073709549568u, NONE, 18446744073709549568u, 18446744073709549568u, MAX},
      // The double after 2^64, and the negated largest double below it.
      {18446744073709555712.0, MAX, UMAX, NONE, NONE, 4096, MAX},
      {-18446744073709549568.0, MIN, 0, NONE, NONE, 2048, MIN},
      {4294967296.0, 4294967296, 4294967296u, 4294967296, 4294967296u, 4294967296u, 4294967296},
      {-1.0, -1, 0, -1, NONE, UMAX, -1},
      {-0.5, 0, 0, 0, 0u, 0, -1},
      {2.5, 2, 2, 2, 2u, 2, 3},
      {-2.5, -2, 0, -2, NONE, UMAX - 1, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x);
    EXPECT_EQ(saturate_cast<std::int64_t>(c.x), c.saturated);
    EXPECT_EQ(saturate_cast<std::uint64_t>(c.x), c.saturated_u);
    EXPECT_EQ(checked_cast<std::int64_t>(c.x), c.checked);
    EXPECT_EQ(checked_cast<std::uint64_t>(c.x), c.checked_u);
    // The double after 2^64 leaves 4096, and the negated 2^64 - 2048 wraps to 2048, so low bits
    // survive even where the saturating conversion clamps.
    EXPECT_EQ(low_bits_cast<std::uint64_t>(c.x), c.low64);
    EXPECT_EQ(low_bits_cast<std::int64_t>(c.x), static_cast<std::int64_t>(c.low64));
    EXPECT_EQ(round_saturate<std::int64_t>(c.x), c.rounded);
  }
}

// A float's bounds are other numbers: the largest float below 2^31 is
// 2147483520, below 2^63 it is 2^63 - 2^39, below 2^64 it is 2^64 - 2^40.
TEST(Numeric, ConversionsOfFloatsOverTheEdgeValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr std::nullopt_t NONE = std::nullopt;
  struct Case {
    float x;
    std::int32_t saturated;
    std::optional<std::int32_t> checked;
    std::optional<std::uint64_t> checked_u64;
    std::uint8_t low8;
    std::int32_t rounded;
  };
  // 2147483520 is 2^31 - 128, hence the low byte 128. Both 2^31 and the larger floats below 2^64
  // are too big for the signed type but still fit the unsigned 64-bit one.
  const Case cases[] = {
      {nan, 0, NONE, NONE, 0, 0},
      {-inf, INT32_MIN, NONE, NONE, 0, INT32_MIN},
      {3e38f, INT32_MAX, NONE, NONE, 0, INT32_MAX},
      {2147483648.0f, INT32_MAX, NONE, 2147483648u, 0, INT32_MAX},
      {2147483520.0f, 2147483520, 2147483520, 2147483520u, 128, 2147483520},
      {-2147483648.0f, INT32_MIN, INT32_MIN, NONE, 0, INT32_MIN},
      {9223371487098961920.0f, INT32_MAX, NONE, 9223371487098961920u, 0, INT32_MAX},
      {18446742974197923840.0f, INT32_MAX, NONE, 18446742974197923840u, 0, INT32_MAX},
      {18446744073709551616.0f, INT32_MAX, NONE, NONE, 0, INT32_MAX},
      {-0.5f, 0, 0, 0u, 0, -1},
      {2.5f, 2, 2, 2u, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x);
    EXPECT_EQ(saturate_cast<std::int32_t>(c.x), c.saturated);
    EXPECT_EQ(checked_cast<std::int32_t>(c.x), c.checked);
    EXPECT_EQ(checked_cast<std::uint64_t>(c.x), c.checked_u64);
    EXPECT_EQ(low_bits_cast<std::uint8_t>(c.x), c.low8);
    EXPECT_EQ(round_saturate<std::int32_t>(c.x), c.rounded);
  }
}

TEST(Numeric, ShortestDigits) {
  struct Case {
    double x;
    std::string digits;
    int exponent;
  };
  // The value is the digits, read as an integer, times ten to the exponent: 123.25 is 12325 with
  // -2, and 1.5e300 is 15 with 299. Trailing zeros move into the exponent, so 100 is 1 with 2.
  const Case cases[] = {{0.1, "1", -1},       {100.0, "1", 2},  {0.0, "0", 0},
                        {1.5e300, "15", 299}, {123.25, "12325", -2}};
  for (const Case& c : cases) {
    auto d = shortest_decimal(c.x);
    EXPECT_EQ(d.digits, c.digits) << c.x;
    EXPECT_EQ(d.exponent, c.exponent) << c.x;
  }
  EXPECT_TRUE(shortest_decimal(-2.0).negative);
  // Widened to a double first, 0.1f would need many more digits to be told from its neighbours.
  EXPECT_EQ(shortest_decimal(0.1f).digits, "1");
  EXPECT_EQ(shortest_text(0.30000000000000004), "0.30000000000000004");
}

TEST(Numeric, ShortestTextIsPositional) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    std::string text;
  };
  // No exponent is ever written, however long the text gets: the smallest double has 323 zeros
  // between the point and its 5. Negative zero keeps its sign.
  const Case cases[] = {
      {0.1, "0.1"},
      {13.0, "13"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e15, "1000000000000000"},
      {1e21, "1" + std::string(21, '0')},
      // Beyond 2^53 the shortest digits are padded, not the exact integer.
      {1e23, "1" + std::string(23, '0')},
      {1e-7, "0.0000001"},
      {123.25, "123.25"},
      {0.30000000000000004, "0.30000000000000004"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {std::nan(""), "NaN"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest_text(c.x), c.text) << c.x;
  // A float keeps its own shortest digits.
  EXPECT_EQ(shortest_text(0.1f), "0.1");
  EXPECT_EQ(shortest_text(3e38f), "3" + std::string(38, '0'));
  // The sign of a NaN is not shown.
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(Log, CapturingSinkSeesEventsWithFields) {
  // Logged before the sink exists, so it must be missing from the final count of two.
  log::debug("ziz_esm::raw", "dropped before any sink");
  ziz::testing::CapturingSink sink;
  log::debug("ziz_esm::raw", "zlib trailer", {{"trailer", "Missing"}, {"size", 12u}});
  log::warn("ziz_game::x", "other");
  // Narrowed by target and level, which leaves out the warning from the other target.
  auto events = sink.events("ziz_esm::raw", log::Level::debug);
  // Ends the test on a wrong count, since the lines below index the first event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(ziz::testing::field_text(events[0], "trailer"), "Missing");
  EXPECT_EQ(ziz::testing::field_text(events[0], "size"), "12");
  EXPECT_EQ(sink.events().size(), 2u);
}

}  // namespace
}  // namespace ziz
