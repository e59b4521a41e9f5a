/*
 * Runs the text-to-number readers over tables that pair a text with its wanted result, an empty
 * optional marking a text to be refused. A floating value past the range still reads, as an
 * infinity or a signed zero, and read_decimal also tells which end it passed; an integer past its
 * width is refused instead. The tests share no state, so a row can join one table without touching
 * the others.
 */
#include "ziz/base/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ziz/base/numeric.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

TEST(NumberText, FloatTextReadsItsNearestDouble) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  // TINY is about 4.94e-324, so the tie with zero lies near 2.47e-324: the 2.5e-324 row lands just
  // above it, the 2.4e-324 row just below.
  const double MAX = std::numeric_limits<double>::max(), TINY = std::numeric_limits<double>::denorm_min();
  struct Case {
    // Owned rather than viewed, since several rows are built by joining strings and a view of such
    // a temporary would dangle once the table is made.
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1e400", INF},
      {"-1e400", -INF},
      {"1E400", INF},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1.8e308", INF},
      {"1.7976931348623158e308", MAX},
      {"1e-310", 1e-310},  // subnormal
      {"4e-324", TINY},
      {"2.5e-324", TINY},  // rounds up to the smallest subnormal
      {"2.4e-324", 0.0},   // and down to zero
      {"0.001e-322", 0.0},
      {"0.00001e310", 1e305},
      {"12345e-330", 0.0},
      {"1" + std::string(400, '0'), INF},
      {"0." + std::string(400, '0') + "1", 0.0},
      {"0." + std::string(400, '0') + "1e420", 1e19},
      {"1e99999999999999999999", INF},
      {"-1e-99999999999999999999", -0.0},
      {"0e99999", 0.0},
      {"+5", 5.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-Infinity", -INF},
      {"inf", INF},
      {"+inf", INF},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"++5", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1e", std::nullopt},
      {".", std::nullopt},
      {"0x10", std::nullopt},
      {"nan(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    // Some texts run past 400 characters, so the trace shows the first 40.
    SCOPED_TRACE(c.text.substr(0, 40));
    const std::optional<double> got = parse_f64(c.text);
    // Stops the test on a mismatch, because the lines below read both optionals and would
    // otherwise touch an empty one.
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (!got) continue;
    EXPECT_EQ(*got, *c.value);
    // 0.0 == -0.0 holds, so the comparison above cannot tell -1e-400 read as 0.0 from the wanted
    // -0.0; the sign bit can.
    EXPECT_EQ(std::signbit(*got), std::signbit(*c.value));
  }
  // NaN equals nothing, itself included, so it has no row in the table. A refusal becomes 0 here
  // and fails the check.
  EXPECT_TRUE(std::isnan(parse_f64("NaN").value_or(0)));
}

// Past either end of the range the value decides, whatever the exponent's
// sign: digits that outweigh a negative exponent overflow, leading zeros that
// outweigh a positive one underflow.
TEST(NumberText, RangeFollowsTheValueNotTheExponent) {
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    NumberRange f64;
    NumberRange f32;
  };
  // 1e39 fits a double but passes the largest float, about 3.4e38. 1e-40 is still a float
  // subnormal and so counts as inside, while 1e-46 is below half the smallest one, about 1.4e-45.
  // A zero is inside whatever its exponent.
  const Case cases[] = {
      {"1" + zeros + "e-1", NumberRange::overflow, NumberRange::overflow},
      {"0." + zeros + "1e5", NumberRange::underflow, NumberRange::underflow},
      {"0." + zeros + "1e440", NumberRange::inside, NumberRange::overflow},
      {"-0.0001e-320", NumberRange::underflow, NumberRange::underflow},
      {"1e39", NumberRange::inside, NumberRange::overflow},
      {"1e-40", NumberRange::inside, NumberRange::inside},
      {"1e-46", NumberRange::inside, NumberRange::underflow},
      {"0e999999999999999999999", NumberRange::inside, NumberRange::inside},
      {"1e99999999999999999999999999", NumberRange::overflow, NumberRange::overflow},
      {"1e-99999999999999999999999999", NumberRange::underflow, NumberRange::underflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto d = read_decimal<double>(c.text);
    const auto f = read_decimal<float>(c.text);
    ASSERT_TRUE(d && f);
    EXPECT_EQ(d->range, c.f64);
    EXPECT_EQ(f->range, c.f32);
    // Ties the two fields together in both directions: an infinite value without overflow fails,
    // and so does overflow with a finite value.
    EXPECT_EQ(d->range == NumberRange::overflow, std::isinf(d->value));
    EXPECT_EQ(f->range == NumberRange::overflow, std::isinf(f->value));
  }
  // The 1 stands at 10^-401, and adding 440 to that exponent gives 39.
  EXPECT_EQ(read_decimal<double>("0." + zeros + "1e440")->value, 1e39);
  // The value is -1e-324, nearer to zero than to the smallest subnormal, and its minus must
  // outlast the underflow.
  EXPECT_TRUE(std::signbit(read_decimal<double>("-0.0001e-320")->value));
}

TEST(NumberText, DecimalPrefixIsTheLongestWholeNumber) {
  // An exponent counts only once it has a digit, so "1e+" stops after the 1. The mantissa needs a
  // digit on one side of its point, so "5.e3" is taken whole and ".e5" gives 0.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"1.5x", 3}, {"1e", 1},  {"1e+", 1},    {"1e+5", 4}, {".e5", 0}, {"-.5e-3z", 6},
      {"5.e3", 4}, {"+", 0},   {"1.2.3", 3}, {"", 0},     {"e5", 0},  {"12abc", 2},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(decimal_prefix_length(text), length) << text;
  EXPECT_TRUE(is_decimal_text("-5.e+3"));
  EXPECT_FALSE(is_decimal_text("1e5 "));
}

TEST(NumberText, IntegersTakeDigitsWithinTheirWidth) {
  // Named so that it outlives the table, whose rows hold views; a temporary string would be gone
  // before the loop reads it.
  const std::string digits_400(400, '9');
  struct Case {
    std::string_view text;
    std::optional<std::uint8_t> u8;
    std::optional<std::int32_t> i32;
  };
  // The unsigned reader must refuse -1 rather than wrap it to 255.
  const Case cases[] = {
      {"255", 255, 255},
      {"256", std::nullopt, 256},
      {"+7", 7, 7},
      {"007", 7, 7},
      {"-1", std::nullopt, -1},
      {"-2147483648", std::nullopt, std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt, std::nullopt},
      {"-2147483649", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {"0x1", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {digits_400, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_unsigned<std::uint8_t>(c.text), c.u8) << c.text;
    EXPECT_EQ(parse_signed<std::int32_t>(c.text), c.i32) << c.text;
  }
  // The limits are 2^64 - 1 and one past it, then -2^63 and 2^63, as the signed range reaches one
  // further below zero than above.
  EXPECT_EQ(parse_unsigned<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_unsigned<std::uint64_t>("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_signed<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parse_signed<std::int64_t>("9223372036854775808"), std::nullopt);
  // The other bases take their own digits only, the letters in either case.
  EXPECT_EQ(parse_signed<std::int64_t>("-1fF", 16), -511);
  EXPECT_EQ(parse_unsigned<std::uint8_t>("+101", 2), 5);
  EXPECT_EQ(parse_unsigned<std::uint8_t>("102", 2), std::nullopt);
  EXPECT_EQ(parse_unsigned<std::uint8_t>("1a", 10), std::nullopt);
}

TEST(NumberText, WholeNumbersAndHexadecimalIds) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> whole, hex;
  };
  // Leading zeros do not count toward the width: the eleven digits of 000000001F4 fit 32 bits,
  // while the nine of 100000000 make 2^32 in hexadecimal and are refused there, though as decimal
  // they fit.
  const Case cases[] = {
      {"12", 12, 0x12},
      {"+12", 12, 0x12},
      {"0000012", 12, 0x12},
      {"4294967295", 4294967295u, std::nullopt},
      {"4294967296", std::nullopt, std::nullopt},
      {"FFFFFFFF", std::nullopt, 0xFFFFFFFF},
      {"ffffffff", std::nullopt, 0xFFFFFFFF},
      {"000000001F4", std::nullopt, 0x1F4},
      {"100000000", 100000000, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"12a", std::nullopt, 0x12A},
      {" 12", std::nullopt, std::nullopt},
      {"12 ", std::nullopt, std::nullopt},
      {"0x12", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_unsigned<std::uint32_t>(c.text), c.whole) << c.text;
    EXPECT_EQ(parse_hex_u32(c.text), c.hex) << c.text;
  }
}

TEST(NumberText, FloatTextReadsItsNearestFloat) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  struct Case {
    std::string_view text;
    std::optional<float> value;
  };
  // 3.4028235e38 is the largest float and must stay finite, while 1e39 becomes an infinity.
  const Case cases[] = {
      {"0.8", 0.8f},       {"+1.5", 1.5f},       {"-2", -2.0f},         {"1.", 1.0f},
      {".5", 0.5f},        {"2e3", 2000.0f},     {"2E-1", 0.2f},        {"1e+2", 100.0f},
      {"inf", INF},        {"-Infinity", -INF},  {"INF", INF},          {"1e39", INF},
      {"-1e400", -INF},    {"1e-50", 0.0f},      {"1e-400", 0.0f},      {"0e999999999999", 0.0f},
      {"1.17549435e-38", 1.17549435e-38f},       {"1e-40", 1e-40f},     {"3.4028235e38", 3.4028235e38f},
      {"", std::nullopt},  {".", std::nullopt},  {"+", std::nullopt},   {"e5", std::nullopt},
      {"1e", std::nullopt}, {"1e+", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"--1", std::nullopt}, {"nan(1)", std::nullopt},
      {"infinit", std::nullopt}, {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = parse_f32(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.value) << c.text;
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(*parse_f32("nan")));
  EXPECT_TRUE(std::isnan(*parse_f32("-NaN")));
  EXPECT_TRUE(std::signbit(*parse_f32("-0")));
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz
