#include "ziz/base/path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/cpu_time.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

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

// The builder makes what the appending operator makes, from every kind of base.
TEST(PathBuilder, AppendsAsTheOperatorDoes) {
  std::vector<const char*> bases = {"", "a", "a/", "/", "/x", "/x/y/", "."};
#ifdef _WIN32
  for (const char* b : {"C:", "C:\\", "C:\\x", "C:/x/", "\\\\server\\share", "\\\\server\\share\\"}) bases.push_back(b);
#endif
  const std::vector<std::vector<const char*>> tails = {{}, {"n"}, {"n", "m.txt"}, {"n", ""}, {"..", ".", "n"}};
  for (const char* base : bases)
    for (const auto& tail : tails) {
      fs::path expected = path_of(base);
      PathBuilder built(path_of(base));
      for (const char* name : tail) {
        expected /= path_of(name);
        built.append(path_of(name));
      }
      EXPECT_EQ(built.path(), expected) << base << " + " << tail.size();
      EXPECT_EQ(built.native(), expected.native()) << base << " + " << tail.size();
    }
}

// A script can name a path of many thousand components; making it costs its
// length, on Windows as well.
TEST(PathBuilder, APathOfManyComponentsIsMadeAtOnce) {
  const auto started = ziz::testing::process_cpu_time();
  PathBuilder built(fs::path("base"));
  for (int i = 0; i < 32000; ++i) built.append(fs::path("a"));
  const fs::path made = built.path();
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(2));
  EXPECT_EQ(made.native().size(), 4 + 2 * 32000u);
  EXPECT_EQ(made.filename(), fs::path("a"));
}

}  // namespace
}  // namespace ziz
