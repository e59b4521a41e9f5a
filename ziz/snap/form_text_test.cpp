/*
 * Pins the text form of ids and the exact set of spellings the parser takes or refuses, including
 * its error message.
 */
#include "ziz/snap/form_text.hpp"

#include <gtest/gtest.h>

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

TEST(FormIdText, EightUpperCaseDigits) {
  EXPECT_EQ(form_id_text(0x14), "0x00000014");
  EXPECT_EQ(form_id_text(0xFF00ABCD), "0xFF00ABCD");
}

TEST(ParseHexFormId, Accepts) {
  struct Case {
    std::string_view text;
    std::uint32_t want;
  };
  // The sign may follow the prefix, as in "0x+1", and "+1234567" fills all eight places.
  const Case cases[] = {
      {"0", 0},
      {"f", 15},
      {"F", 15},
      {"0x1F", 31},
      {"0X1f", 31},
      {"1f", 31},
      {"ffffffff", 0xFFFFFFFF},
      {"0xFfFfFfFf", 0xFFFFFFFF},
      {"00000000", 0},
      {"+7", 7},
      {"+1234567", 0x1234567},
      {"0x+1", 1},
      {"0x00000014", 0x14},
  };
  for (const Case& c : cases) {
    auto got = parse_hex_form_id(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseHexFormId, RefusesWithTheWholeText) {
  // "+12345678" fails on length, being nine characters, while "0x0x1" fails because only one
  // prefix is removed. Spaces are not trimmed, and bytes outside ASCII are refused like other
  // non-digits.
  const std::string_view cases[] = {
      "",    "0x",    "0X", "123456789", "0x123456789", "+12345678", "+", "-",
      "0x+", "0x-",   "-1", "0x-1",      "++1",         "+-1",       "g", "x1",
      "0y1", "0x0x1", " 1", "1 ",        "\x80",        "1\xff",
  };
  for (std::string_view text : cases) {
    auto got = parse_hex_form_id(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().message, fmt::format("not a hex FormID: {}", text));
  }
}

}  // namespace
}  // namespace ziz::snap
