/*
 * Checks format_message_text against a table of texts, values and results, and the limit on width.
 * An empty result in the table means the values ran out.
 */
#include "ziz/game/functions/message_format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(MessageFormat, Specifiers) {
  struct Case {
    const char* text;
    std::vector<double> values;
    std::optional<std::string> want;
  };
  // The pairs around 0.0001 and 1234567 sit on either side of the points where %g changes
  // notation. "%.0g" of 26 keeps one significant digit, and its exponent 1 is not below that
  // precision, so it comes out as 3e+001.
  const Case cases[] = {
      {"%.2f", {3.14159}, "3.14"},
      {"%5.1f", {-2.26}, " -2.3"},
      {"%-6.0f|", {7}, "7     |"},
      {"%+05.1f", {2}, "+02.0"},
      {"%g", {0.0001}, "0.0001"},
      {"%g", {0.00001}, "1e-005"},
      {"%g", {123456}, "123456"},
      {"%g", {1234567}, "1.23457e+006"},
      {"%.0g", {26}, "3e+001"},
      {"%e", {0}, "0.000000e+000"},
      {"%E", {1234.5}, "1.234500E+003"},
      {"%.1f", {-0.04}, "0.0"},  // no minus sign on a value that rounds to zero
      {"%+.1f", {-0.04}, "+0.0"},
      {"100%", {}, "100%"},
      {"50% off", {}, "50% off"},
      {"%d and %%", {}, "%d and %"},
      {"%g and %g", {1}, std::nullopt},
      {"%g", {1, 2, 3}, "1"},
      {"You have %.0f caps", {250}, "You have 250 caps"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_message_text(c.text, c.values), c.want) << c.text;
}

TEST(MessageFormat, WidthStopsAt512) {
  // A width of 600 is cut to 512, so the text is 511 spaces and the digit.
  const std::optional<std::string> out = format_message_text("%600.0f", std::vector<double>{1});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), 512u);
  EXPECT_EQ(out->back(), '1');
}

}  // namespace
}  // namespace ziz::game
