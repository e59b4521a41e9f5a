#include "kzr/dizaviriz/text_lines.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

using Views = std::vector<std::string_view>;

TEST(TextLines, LineFeedsEndLinesAndACarriageReturnBeforeOneGoesWithIt) {
  EXPECT_EQ(text_lines(""), Views{});
  EXPECT_EQ(text_lines("a\n"), Views{"a"});
  EXPECT_EQ(text_lines("a\r\nb"), (Views{"a", "b"}));
  EXPECT_EQ(text_lines("a\n\nb\n"), (Views{"a", "", "b"}));
  // Only a carriage return right before a line feed is dropped.
  EXPECT_EQ(text_lines("a\rb\r"), Views{"a\rb\r"});
  EXPECT_EQ(text_lines("\n"), Views{""});
}

TEST(TextLines, KeyAndRestSplitAtTheFirstSpaceOnly) {
  EXPECT_EQ(split_key("fp_reload x y").key, "fp_reload");
  EXPECT_EQ(split_key("fp_reload x y").rest, "x y");
  EXPECT_EQ(split_key("name").key, "name");
  EXPECT_EQ(split_key("name").rest, "");
  EXPECT_EQ(split_key("name ").rest, "");
  EXPECT_EQ(split_key(" lead").key, "");
  // A tab is not the separator.
  EXPECT_EQ(split_key("a\tb c").key, "a\tb");
}

TEST(TextLines, TokensSplitAtRunsOfUnicodeWhiteSpace) {
  EXPECT_EQ(white_space_tokens(""), Views{});
  EXPECT_EQ(white_space_tokens(" \t "), Views{});
  EXPECT_EQ(white_space_tokens(" a\t\tb \v c\f"), (Views{"a", "b", "c"}));
  // U+00A0, U+2003, U+3000 and U+0085 are white space; U+200B is not.
  EXPECT_EQ(white_space_tokens("a\u00A0b\u2003c\u3000d\u0085e\u200Bf"), (Views{"a", "b", "c", "d", "e\u200Bf"}));
  // A byte that is not UTF-8 is part of a token.
  EXPECT_EQ(white_space_tokens("a\xFF b"), (Views{"a\xFF", "b"}));
}

TEST(TextLines, WholeNumbersAndHexadecimalIds) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> whole, hex;
  };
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
    EXPECT_EQ(parse_whole_number(c.text), c.whole) << c.text;
    EXPECT_EQ(parse_hex_id(c.text), c.hex) << c.text;
  }
}

TEST(TextLines, NumbersFollowTheDecimalFloatGrammar) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  struct Case {
    std::string_view text;
    std::optional<float> value;
  };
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
    const auto got = parse_number(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.value) << c.text;
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(*parse_number("nan")));
  EXPECT_TRUE(std::isnan(*parse_number("-NaN")));
  EXPECT_TRUE(std::signbit(*parse_number("-0")));
}

TEST(TextLines, AtLeastRaisesSmallValuesAndNotANumber) {
  EXPECT_EQ(at_least(0.0f, 0.05f), 0.05f);
  EXPECT_EQ(at_least(2.0f, 0.05f), 2.0f);
  EXPECT_EQ(at_least(std::numeric_limits<float>::quiet_NaN(), 0.2f), 0.2f);
  EXPECT_EQ(at_least(-std::numeric_limits<float>::infinity(), 1.0f), 1.0f);
}

}  // namespace
}  // namespace kzr::dizaviriz
