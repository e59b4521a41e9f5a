#include "kzr/cooker/text.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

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

TEST(Text, PathsFromUtf8TextComeBackAsTheSameText) {
  const std::pair<std::string, std::string> cases[] = {
      {"Fallout New Vegas\\Data", "Fallout New Vegas\\Data"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80.esp", "caf\xC3\xA9 \xF0\x9F\x98\x80.esp"},
      // A bad sequence becomes U+FFFD on the way back, on every platform.
      {"M\xFF.esp", "M\xEF\xBF\xBD.esp"},
  };
  for (const auto& [text, back] : cases) EXPECT_EQ(path_text(path_of(text)), back) << text;
}

TEST(Text, TrimAndSplitAtUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000 a b\t\u00a0"), "a b");
  EXPECT_EQ(trim("\xC3\xA9"), "\xC3\xA9");  // an accented letter is not white space
  EXPECT_EQ(split_words(" a\u2028b  c "), (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(Text, DebugQuoteEscapes) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  const Case cases[] = {
      {"a \"b\"\\\n\x01", "\"a \\\"b\\\"\\\\\\n\\u{1}\""},
      {"\x7f\t\r", "\"\\u{7f}\\t\\r\""},
      // C1 controls are escaped; the rest of that block is not.
      {"n\xC2\x85l\xC2\x9f\u00a0\u00e9", "\"n\\u{85}l\\u{9f}\u00a0\u00e9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_quote(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace kzr::cooker

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// What is no regular file is refused before it is opened, and a file above
// its limit before it is read: a step list linked to a device or a pipe
// would otherwise be read without end or wait for a writer.
TEST(Files, OnlyRegularFilesWithinTheLimitAreRead) {
  ziz::testing::TempDir dir;
  ziz::testing::write_bytes(dir / "small.txt", "a tool\n");
  ziz::testing::write_bytes(dir / "big.bin", "");
  fs::resize_file(dir / "big.bin", 5000);
  EXPECT_EQ(read_file(dir / "small.txt"), "a tool\n");
  EXPECT_EQ(read_file(dir / "big.bin", 5000).value_or("").size(), 5000u);
  EXPECT_EQ(read_file(dir / "big.bin", 4999), std::unexpected(std::string("too large: 5000 bytes, at most 4999")));
  EXPECT_EQ(read_text_file(dir / "big.bin", 10), std::unexpected(std::string("too large: 5000 bytes, at most 10")));
#ifndef _WIN32
  fs::create_symlink("/dev/zero", dir / "zero");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const char* name : {"zero", "pipe"}) {
    EXPECT_EQ(read_file(dir / name), std::unexpected(std::string("not a regular file"))) << name;
    EXPECT_EQ(read_text_file(dir / name), std::unexpected(std::string("not a regular file"))) << name;
  }
#endif
}

}  // namespace
}  // namespace kzr::cooker
