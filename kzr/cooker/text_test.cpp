#include "kzr/cooker/text.hpp"

#include <gtest/gtest.h>

namespace kzr::cooker {
namespace {

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in, want;
    bool valid;
  };
  const Case cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9", "caf\xC3\xA9", true},
      {"a\xFFz", "a\xEF\xBF\xBDz", false},
      {"\xE2\x82", "\xEF\xBF\xBD", false},          // cut sequence: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},  // overlong: each byte
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.want) << c.in;
    EXPECT_EQ(valid_utf8(c.in), c.valid) << c.in;
  }
}

TEST(Text, TrimAndSplitAtUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000 a b\t\u00a0"), "a b");
  EXPECT_EQ(trim("\xC3\xA9"), "\xC3\xA9");  // an accented letter is not white space
  EXPECT_EQ(split_words(" a\u2028b  c "), (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(Text, DebugQuoteEscapes) {
  EXPECT_EQ(debug_quote("a \"b\"\\\n\x01"), "\"a \\\"b\\\"\\\\\\n\\u{1}\"");
}

}  // namespace
}  // namespace kzr::cooker
