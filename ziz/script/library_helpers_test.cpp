#include "ziz/script/library_helpers.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using Pieces = std::vector<std::string>;

TEST(LibraryHelpers, SplitOnAnyCharacterOfASet) {
  struct Case {
    const char* text;
    const char* delimiters;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"a,b;;c", ",;", {"a", "b", "c"}},
      {",,", ",;", {}},
      {"", ",", {}},
      {"abc", ",", {"abc"}},
      {" a b ", " ", {"a", "b"}},
      // Delimiters are whole characters, not bytes.
      {"x\u00e9y\u00e8z", "\u00e9", {"x", "y\u00e8z"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_on_any(c.text, c.delimiters), c.pieces) << c.text;
}

// A script may hand Sv_Split a delimiter set as long as a string variable
// holds: each character of the text is looked up, not compared with every
// delimiter in turn.
TEST(LibraryHelpers, SplitOnALongSetTakesLittleTime) {
  std::string text;
  for (int i = 0; i < 16384; ++i) text += i % 100 == 99 ? '|' : 'a';
  std::string delimiters(16383, 'x');
  delimiters += '|';
  const auto start = ziz::testing::process_cpu_time();
  const Pieces pieces = split_on_any(text, delimiters);
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_EQ(pieces.size(), 164u);
  EXPECT_EQ(pieces.front(), std::string(99, 'a'));
  EXPECT_EQ(pieces.back(), std::string(84, 'a'));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
}

TEST(LibraryHelpers, SplitOnADelimiterText) {
  struct Case {
    const char* text;
    const char* delimiter;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"a--b----c", "--", {"a", "b", "c"}},
      {"abc", "--", {"abc"}},
      {"---", "--", {"-"}},  // no overlapping matches
      {"--a--", "--", {"a"}},
      {"", "--", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_on_text(c.text, c.delimiter), c.pieces) << c.text;
}

// A delimiter that nearly matches everywhere (a long run of one letter, then
// another) costs one walk of the text, not a comparison with the delimiter
// at every place of it.
TEST(LibraryHelpers, SplitOnANearlyMatchingDelimiterTakesLittleTime) {
  const std::string text = std::string(1 << 20, 'a') + "b" + std::string(1 << 19, 'a') + "b!";
  const std::string delimiter = std::string(1 << 19, 'a') + "b";
  const auto start = ziz::testing::process_cpu_time();
  const Pieces pieces = split_on_text(text, delimiter);
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_EQ(pieces, (Pieces{std::string(1 << 19, 'a'), "!"}));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
}

TEST(LibraryHelpers, PushU16LowByteFirst) {
  std::vector<std::uint8_t> out = {9};
  push_u16_le(out, 0x7F00);
  push_u16_le(out, 0x1234);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 0x00, 0x7F, 0x34, 0x12}));
}

}  // namespace
}  // namespace ziz::script
