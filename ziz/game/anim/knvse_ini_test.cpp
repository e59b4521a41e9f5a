/*
 * Checks the INI reader at three levels: parsing from bytes in memory, path normalising alone, and
 * reading a real file through a configured root. The last test changes the shared file settings
 * and must put them back before it ends.
 */
#include "ziz/game/anim/knvse_ini.hpp"

#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

FileBytes bytes(std::string_view s) { return FileBytes(s.begin(), s.end()); }
using Paths = std::vector<std::string>;

TEST(KnvseIni, SectionKeyAndList) {
  // The first case joins a byte order mark, CRLF line ends and two spellings of one path that must
  // collapse into one. The second shows that only a leading "meshes" goes.
  const std::pair<const char*, Paths> cases[] = {
      {"\xEF\xBB\xBF[Anim Fixes]\r\nsLegacyAnimTimePaths = Meshes/Characters/_Male/Walk.kf, \"characters\\_male\\walk.kf\"\r\n",
       {"characters\\_male\\walk.kf"}},
      {"[  ANIM FIXES ]\nslegacyanimtimepaths=//meshes//a//, a/meshes/b ; comment", {"a", "a\\meshes\\b"}},
      {"sLegacyAnimTimePaths=a\n[Other]\nsLegacyAnimTimePaths=b", {}},
      {"[anim fixes]\nsLegacyAnimTimePaths=a\n[other\nsLegacyAnimTimePaths=b", {"b"}},  // no ']': the section stays
      {"[anim fixes]\nsLegacyAnimTimePaths=a\nsLegacyAnimTimePaths=\"\" , \" \"", {}},  // the last line wins
      {"[anim fixes]\nsLegacyAnimTimePaths=a\nsLegacyAnimTimePaths=# only a comment", {}},
      {"[anim fixes]\n; sLegacyAnimTimePaths=a\nno equals sign\n=x", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_knvse_ini(bytes(text)), want) << text;
}

TEST(KnvseIni, NormalisedPaths) {
  EXPECT_EQ(normalize_anim_path(" Meshes \\ A/ b\\\\C.KF "), "a\\b\\c.kf");
  EXPECT_EQ(normalize_anim_path("x/meshes"), "x\\meshes");
  EXPECT_EQ(normalize_anim_path("//"), "");
}

TEST(KnvseIni, ReadThroughTheRootsOrNothing) {
  // With no roots set, the result must still be marked as loaded.
  set_file_settings({});
  KnvseIni none = read_knvse_ini();
  EXPECT_TRUE(none.loaded);
  EXPECT_TRUE(none.paths.empty() && none.active_paths.empty());

  std::random_device rd;
  // The random suffix keeps runs at the same time from sharing a folder.
  const fs::path root = fs::temp_directory_path() / fmt::format("ziz_knvse_{:08x}", rd());
  fs::create_directories(root / "NVSE" / "Plugins");
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(root / "NVSE" / "Plugins" / "kNVSE.ini", std::ios::binary) << "[Anim Fixes]\nsLegacyAnimTimePaths=x";
  FileSettings s;
  s.roots = {root};
  set_file_settings(s);
  const KnvseIni ini = read_knvse_ini();
  EXPECT_EQ(ini.paths, Paths{"x"});
  EXPECT_EQ(ini.active_paths, Paths{"x"});
  EXPECT_EQ(ini.revision, 0U);
  // The EXPECT checks above do not leave the test when they fail, so this reset and the removal
  // still run.
  set_file_settings({});
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace ziz::game
