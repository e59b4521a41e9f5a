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

TEST(TextLines, AtLeastRaisesSmallValuesAndNotANumber) {
  EXPECT_EQ(at_least(0.0f, 0.05f), 0.05f);
  EXPECT_EQ(at_least(2.0f, 0.05f), 2.0f);
  EXPECT_EQ(at_least(std::numeric_limits<float>::quiet_NaN(), 0.2f), 0.2f);
  EXPECT_EQ(at_least(-std::numeric_limits<float>::infinity(), 1.0f), 1.0f);
}

}  // namespace
}  // namespace kzr::dizaviriz
