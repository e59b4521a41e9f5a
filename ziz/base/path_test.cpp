#include "ziz/base/path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ziz {
namespace {

namespace fs = std::filesystem;

TEST(Path, Utf8TextNamesThePathAndComesBack) {
  struct Case {
    const char* text;
    const char* back;
  };
  const Case cases[] = {
      {"Save 1.fos", "Save 1.fos"},
      {"Documents \xC3\x9C/My Games", "Documents \xC3\x9C/My Games"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},  // beyond the BMP: a surrogate pair on Windows
      // A bad sequence becomes U+FFFD on the way back on every platform
      // (Windows decodes it so when the path is made).
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(path_text(path_of(c.text)), c.back) << c.text;
}

TEST(Path, AFileNamedOutsideAsciiIsReachedByItsName) {
  const fs::path dir = fs::path(::testing::TempDir()) / path_of("ziz path \xC3\x9C \xE2\x82\xAC");
  fs::create_directories(dir);
  std::ofstream(dir / path_of("\xC3\xA9t\xC3\xA9.txt"), std::ios::binary) << "x";
  bool found = false;
  for (const auto& e : fs::directory_iterator(dir)) found |= path_text(e.path().filename()) == "\xC3\xA9t\xC3\xA9.txt";
  EXPECT_TRUE(found);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ziz
