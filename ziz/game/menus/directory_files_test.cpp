// Folder patterns listed for GetDirectoryFiles over a file-access root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>

#include "ziz/game/data/file_access.hpp"
#include "ziz/game/menus/directory_files.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// Gives each test its own folder tree on disk and points the file access at it. The settings
// outlive a test, so TearDown puts the defaults back before the folder goes away.
struct DirectoryFiles : ::testing::Test {
  fs::path root;
  void SetUp() override {
    // The random number keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / fmt::format("dirfiles-{}", std::random_device{}());
    fs::create_directories(root / "Config" / "sub");
    for (const char* f : {"B.ini", "a.ini", "c.txt"}) std::ofstream(root / "Config" / f) << "x";
    FileSettings s;
    s.roots = {root};
    set_file_settings(s);
  }
  void TearDown() override {
    set_file_settings({});
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

TEST_F(DirectoryFiles, PatternsAndPlainNames) {
  struct Case {
    const char* pattern;
    std::vector<std::string> want;
  };
  // The first row shows that case is ignored in matching and sorting, while results keep the
  // spelling on disk.
  const Case cases[] = {
      {"Config\\*.INI", {"Config\\a.ini", "Config\\B.ini"}},
      {"Config\\*", {"Config\\.", "Config\\..", "Config\\a.ini", "Config\\B.ini", "Config\\c.txt", "Config\\sub"}},
      {"Config\\?.txt", {"Config\\c.txt"}},
      {"Config\\a.ini", {"Config\\a.ini"}},
      {"Config\\none.ini", {}},
      {"Config", {"Config"}},  // a folder with entries
      {"Config\\sub", {}},     // an empty one
      {"*.ini", {}},
      {"Config\\", {}},
      {"", {}},
  };
  // The pattern is streamed so that a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(directory_files(c.pattern), c.want) << c.pattern;
}

}  // namespace
}  // namespace ziz::game
