#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "testing/log_capture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

Result<int> parse_positive(int x) {
  if (x <= 0) return fail("{} is not positive", x);
  return x;
}

Result<int> doubled(int x) {
  int v = ZIZ_TRY(parse_positive(x));
  return v * 2;
}

TEST(Result, TryKeepsTheHappyPathAndPassesErrors) {
  EXPECT_EQ(doubled(4).value(), 8);
  ASSERT_FALSE(doubled(-1).has_value());
  EXPECT_EQ(doubled(-1).error().message, "-1 is not positive");
  EXPECT_EQ(context(doubled(0), "world").error().message, "world: 0 is not positive");
}

TEST(Windows1252, DecodesTheWholeCodePage) {
  struct Case {
    std::uint8_t byte;
    char32_t control;
    char32_t replacement;
  };
  const Case cases[] = {
      {0x41, 0x41, 0x41},     {0x80, 0x20AC, 0x20AC}, {0x81, 0x81, 0xFFFD}, {0x8D, 0x8D, 0xFFFD},
      {0x8F, 0x8F, 0xFFFD},   {0x90, 0x90, 0xFFFD},   {0x9D, 0x9D, 0xFFFD}, {0x93, 0x201C, 0x201C},
      {0x9F, 0x0178, 0x0178}, {0xA0, 0xA0, 0xA0},     {0xE9, 0xE9, 0xE9},   {0xFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_1252_to_unicode(c.byte, Unassigned::control), c.control) << int(c.byte);
    EXPECT_EQ(windows_1252_to_unicode(c.byte, Unassigned::replacement), c.replacement) << int(c.byte);
  }
  EXPECT_EQ(decode_windows_1252(std::string_view("Caf\xE9 \x93x\x94")), "Caf\u00E9 \u201Cx\u201D");
}

TEST(Windows1252, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const std::string text = decode_windows_1252(std::string(1, static_cast<char>(b)));
    std::size_t pos = 0;
    const std::optional<char32_t> cp = next_utf8(text, pos);
    ASSERT_TRUE(cp) << b;
    EXPECT_EQ(pos, text.size()) << b;
    EXPECT_EQ(unicode_to_windows_1252(*cp), std::optional<std::uint8_t>(b)) << b;
  }
  EXPECT_EQ(unicode_to_windows_1252(U'\u4E2D'), std::nullopt);
}

TEST(Utf8, Validity) {
  EXPECT_TRUE(is_valid_utf8("Caf\xC3\xA9"));
  EXPECT_FALSE(is_valid_utf8("Caf\xE9"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));        // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));    // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
}

TEST(Utf8, PrefixNeverSplitsACharacter) {
  struct Case {
    std::string_view text;
    std::size_t chars;
    std::string_view prefix;
  };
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
  EXPECT_EQ(icompare("ab", "ABC"), std::strong_ordering::less);
  // Only ASCII letters fold.
  EXPECT_FALSE(iequals("\xC3\xA9", "\xC3\x89"));
  EXPECT_EQ(IHash{}("GetAV"), IHash{}("getav"));
}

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
  EXPECT_EQ(saturate_cast<std::int32_t>(2147483647.0f), INT32_MAX);
}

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

TEST(Numeric, ShortestDigits) {
  struct Case {
    double x;
    std::string digits;
    int exponent;
  };
  const Case cases[] = {{0.1, "1", -1},       {100.0, "1", 2},  {0.0, "0", 0},
                        {1.5e300, "15", 299}, {123.25, "12325", -2}};
  for (const Case& c : cases) {
    auto d = shortest_decimal(c.x);
    EXPECT_EQ(d.digits, c.digits) << c.x;
    EXPECT_EQ(d.exponent, c.exponent) << c.x;
  }
  EXPECT_TRUE(shortest_decimal(-2.0).negative);
  EXPECT_EQ(shortest_decimal(0.1f).digits, "1");
  EXPECT_EQ(shortest_text(0.30000000000000004), "0.30000000000000004");
}

TEST(Numeric, ShortestTextIsPositional) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    std::string text;
  };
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
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
}

TEST(Log, CapturingSinkSeesEventsWithFields) {
  log::debug("ziz_esm::raw", "dropped before any sink");
  ziz::testing::CapturingSink sink;
  log::debug("ziz_esm::raw", "zlib trailer", {{"trailer", "Missing"}, {"size", 12u}});
  log::warn("ziz_game::x", "other");
  auto events = sink.events("ziz_esm::raw", log::Level::debug);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(ziz::testing::field_text(events[0], "trailer"), "Missing");
  EXPECT_EQ(ziz::testing::field_text(events[0], "size"), "12");
  EXPECT_EQ(sink.events().size(), 2u);
}

}  // namespace
}  // namespace ziz
