/*
 * Runs directives such as "+5.1" through format_number and compares whole texts, so sign, padding
 * and rounding are fixed to the character. A second table sends each value through both
 * number_text and append_number_text, which have to agree. The remaining cases cover very large
 * widths and precisions, the sign of NaN and the removal of trailing fraction zeros.
 */
#include "ziz/script/vm/format.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(FormatNumber, FlagsWidthAndPrecision) {
  struct Case {
    const char* directive;
    char letter;
    double value;
    const char* text;
  };
  // In the first row 3.14159 rounds to 3.1 at precision 1, the plus makes it four characters, and
  // width 5 adds one blank in front. Zero padding goes between sign and digits ("-003.142"), but
  // infinity is padded with blanks even when the zero flag is set.
  const Case cases[] = {
      {"+5.1", 'f', 3.14159, " +3.1"},
      {"-8.3", 'f', 3.14159, "3.142   "},
      {"08.3", 'f', -3.14159, "-003.142"},
      {"-08.3", 'f', 3.14159, "3.142   "},  // '-' wins over '0'
      {" ", 'g', 5, " 5"},
      {"+ ", 'g', 5, "+5"},
      {".0", 'g', 5, "5"},
      {".0", 'f', 2.7, "3"},
      {"05", 'g', INF, "  inf"},
      {"", 'E', -INF, "-INF"},
      {"", 'G', 1e-10, "1E-10"},
      {"", 'g', -0.0, "-0"},
      {"", 'f', -0.0, "-0.000000"},
      {"", 'e', -0.0, "-0.000000e+00"},
      {".2", 'e', 1234.5, "1.23e+03"},
      {"", 'e', 0, "0.000000e+00"},
      {"", 'e', 1e100, "1.000000e+100"},
      {"", 'f', 1e20, "100000000000000000000.000000"},
      {".+3", 'f', 1.0, "1.000"},
      {".-3", 'f', 1.5, "2"},  // malformed precision reads 0; ties to even
      {"5x", 'f', 1.0, "1.000000"},
      {"5.2.1", 'f', 1.25, "    1"},
      {"10", 'f', NAN, "       nan"},
      {"010", 'g', INF, "       inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.directive, c.letter, c.value), c.text) << c.directive << c.letter << c.value;
  }
}

TEST(FormatNumber, GeneralStyle) {
  struct Case {
    double value;
    const char* text;
  };
  // Six significant digits decide the style after rounding: 999999.4 rounds to 999999 and stays
  // plain, while 999999.5 rounds up to 1000000, whose exponent 6 calls for "1e+06".
  const Case cases[] = {
      {100000, "100000"}, {1000000, "1e+06"}, {0.0001, "0.0001"}, {0.00001, "1e-05"},
      {3.14159e8, "3.14159e+08"}, {0.5, "0.5"}, {9.9999996, "10"}, {3, "3"}, {0.1, "0.1"},
      {1e20, "1e+20"}, {123456789, "1.23457e+08"}, {-2.5, "-2.5"},
      // Whole numbers below a million are their digits; the edges of that
      // case and the values just past them are not.
      {0, "0"}, {-0.0, "-0"}, {9, "9"}, {10, "10"}, {999999, "999999"}, {999999.4, "999999"},
      {999999.5, "1e+06"}, {-7, "-7"}, {-999999, "-999999"}, {7.5, "7.5"}, {1e-300, "1e-300"},
      {std::numeric_limits<double>::infinity(), "inf"}, {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
    // Starting from a non-empty string shows that the append keeps what is already there.
    std::string joined = "item";
    append_number_text(joined, c.value);
    EXPECT_EQ(joined, std::string("item") + c.text) << c.value;
  }
}

TEST(FormatNumber, CountsAreCutTo512) {
  EXPECT_EQ(format_number("99999", 'g', 1).size(), 512u);
  EXPECT_EQ(format_number("18446744073709551615", 'g', 1).size(), 512u);  // the largest count
  EXPECT_EQ(format_number("18446744073709551616", 'g', 1), "1");          // beyond 64 bits reads 0
  std::string p = format_number(".600", 'f', 1);
  EXPECT_EQ(p.size(), 2u + 512u);  // "1." and 512 digits
  // The width of 512 adds nothing here, because sign, 309 integer digits, point and 512 decimals
  // already make 823 characters.
  std::string big = format_number("+0512.512", 'f', -1.7976931348623157e308);
  EXPECT_EQ(big.front(), '-');
  EXPECT_EQ(big.size(), 1u + 309u + 1u + 512u);
}

TEST(FormatNumber, NanIsNeverNegative) {
  EXPECT_EQ(format_number("", 'g', -std::numeric_limits<double>::quiet_NaN()), "nan");
  // copysign sets the sign bit explicitly; the plus flag must still give a plus.
  EXPECT_EQ(format_number("+", 'G', std::copysign(NAN, -1.0)), "+NAN");
}

TEST(FormatNumber, StripFractionZeros) {
  EXPECT_EQ(strip_fraction_zeros("1.500"), "1.5");
  EXPECT_EQ(strip_fraction_zeros("2.000"), "2");
  EXPECT_EQ(strip_fraction_zeros("100"), "100");
}

}  // namespace
}  // namespace ziz::script
