#include "ziz/script/library_helpers.hpp"

#include <gtest/gtest.h>

namespace ziz::script {
namespace {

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

TEST(LibraryHelpers, PushU16LowByteFirst) {
  std::vector<std::uint8_t> out = {9};
  push_u16_le(out, 0x7F00);
  push_u16_le(out, 0x1234);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 0x00, 0x7F, 0x34, 0x12}));
}

}  // namespace
}  // namespace ziz::script
