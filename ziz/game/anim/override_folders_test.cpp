/*
 * Checks the folder-name parsers, the chances reader and the folder scan against exact expected
 * values. The parser tests compare literal tables. The scan tests write small files below a fresh
 * temporary folder, make it the only configured root and compare file lists, weighted sets and
 * weapon-mod variants, order included. The file settings are shared state, so the fixture sets
 * them before each scan test and clears them afterwards.
 */
#include "ziz/game/anim/override_folders.hpp"

#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ziz/game/data/file_access.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

TEST(ModFolderName, DigitsOneToThreeOnceEach) {
  // Digit n sets bit n-1, so mod23 gives 2 + 4 = 6 and digit order does not matter. A repeated
  // digit, a digit outside 1 to 3, no digit or another prefix gives none.
  const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
      {"mod1", 1}, {"mod2", 2}, {"mod3", 4}, {"mod23", 6}, {"MOD321", 7}, {"Mod12", 3},
      {"mod", std::nullopt}, {"mod11", std::nullopt}, {"mod4", std::nullopt}, {"mod1234", std::nullopt},
      {"mud1", std::nullopt}, {"mod0", std::nullopt}, {"xmod1", std::nullopt},
  };
  for (const auto& [name, mask] : cases) EXPECT_EQ(parse_mod_folder_name(name), mask) << name;
}

TEST(FolderKey, SlashesEndsAndCase) {
  EXPECT_EQ(anim_folder_key("/Weapons/Rifle\\\\"), "weapons\\rifle");
  EXPECT_EQ(anim_folder_key("\\\\"), "");
  EXPECT_EQ(anim_folder_key("a"), "a");
}

TEST(Chances, LinesNamesAndValues) {
  // Mixes two leading byte order marks, both line endings, three separators ('=', ':' and white
  // space), a quoted name, a path before the name and trailing comments. The last line ends
  // without a newline.
  const std::string text =
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "walk.kf = 50%\r\n"
      "x/y\\A.KF: 5 % ; a comment\r\n"
      "\"Quoted.kf\" 7\n"
      "run.kf=+1e1\n"
      "neg.kf=-3\n"
      "nan.kf=nan\n"
      "inf.kf=1e999\n"
      "empty.kf=\n"
      "dot.kf=.5 # comment\n"
      "// whole line comment\n"
      "lonely\n"
      "walk.kf=20\n"
      "tab.kf\t\t3";
  const std::map<std::string, double> got = read_anim_chances(text);
  // The later walk.kf line wins, so 20 replaces 50. A percent sign is dropped without scaling: "5
  // %" stays 5. Negative, NaN, overflowing and missing values leave no entry at all.
  const std::map<std::string, double> want = {{"walk.kf", 20}, {"a.kf", 5}, {"quoted.kf", 7},
                                              {"run.kf", 10},  {"dot.kf", 0.5}, {"tab.kf", 3}};
  EXPECT_EQ(got, want);
}

fs::path fresh_folder() {
  // A random suffix makes a clash between runs unlikely; remove_all clears what an earlier run may
  // have left under the same name.
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / fmt::format("ziz_anim_folders_{:08x}", rd());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void put(const fs::path& p, std::string_view bytes = "kf") {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // scan reads them.
  std::ofstream(p, std::ios::binary) << bytes;
}

class FolderScan : public ::testing::Test {
 protected:
  fs::path data = fresh_folder();
  // Members are initialised in declaration order, so data has to stay above top.
  fs::path top = data / "meshes" / "AnimGroupOverride";
  void SetUp() override {
    FileSettings s;
    s.roots = {data};
    set_file_settings(std::move(s));
  }
  void TearDown() override {
    set_file_settings({});
    // The overload with an error code keeps a failed delete from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  // Scan results start at AnimGroupOverride, without "meshes\", and keep the case the names have
  // on disk.
  static std::string path(std::string_view folder, std::string_view rel) {
    return fmt::format("AnimGroupOverride\\{}\\{}", folder, rel);
  }
};

TEST_F(FolderScan, ViewsHiddenAndNestedFolders) {
  put(top / "W" / "Idle.KF");
  put(top / "W" / "sub" / "Walk.kf");
  put(top / "W" / "_MALE" / "third.kf");
  put(top / "W" / "_1stperson" / "first.kf");
  put(top / "W" / "sub" / "_male" / "deep.kf");          // not a first-level view folder
  put(top / "W" / "_male" / "_1stperson" / "both.kf");   // two view folders
  put(top / "W" / "old.mohidden" / "gone.kf");
  put(top / "W" / "a.kf.mohidden");
  put(top / "W" / "notes.txt");
  put(top / "W" / "Rifle" / "nested.kf");  // a configured folder of its own
  // The configured set holds lower-case keys, which must still match the folder "Rifle" on disk.
  // The scanned folder's own key "w" in the set does not shut out its own files.
  const AnimFolderScan scan = scan_anim_folder("W", {"w", "w\\rifle"});
  // Files outside a view folder appear in both views, ahead of the view's own files. deep.kf and
  // both.kf appear in neither list.
  EXPECT_EQ(scan.third_files, (std::vector<std::string>{path("W", "Idle.KF"), path("W", "sub\\Walk.kf"),
                                                          path("W", "_MALE\\third.kf")}));
  EXPECT_EQ(scan.first_files, (std::vector<std::string>{path("W", "Idle.KF"), path("W", "sub\\Walk.kf"),
                                                          path("W", "_1stperson\\first.kf")}));
  EXPECT_TRUE(scan.third_sets.empty() && scan.first_sets.empty());
  EXPECT_TRUE(scan.third_mod_variants.empty() && scan.first_mod_variants.empty());
  // Without the nested folder configured its file belongs to this scan.
  EXPECT_EQ(scan_anim_folder("W", {}).third_files.size(), 4U);
}

TEST_F(FolderScan, WeaponModFoldersMakeVariantsInMaskOrder) {
  put(top / "M" / "mod3" / "a.kf");
  put(top / "M" / "mod1" / "b.kf");
  put(top / "M" / "mod12" / "c.kf");
  put(top / "M" / "mod2" / "d.kf");
  put(top / "M" / "_male" / "mod1" / "mod2" / "e.kf");
  put(top / "M" / "mod11" / "f.kf");  // no weapon-mod folder
  const AnimFolderScan scan = scan_anim_folder("M", {});
  std::vector<std::uint8_t> masks;
  for (const ModVariant& v : scan.third_mod_variants) masks.push_back(v.mask);
  // One-mod masks 1, 2 and 4 come before the two-mod mask 3, so this is not plain numeric order.
  EXPECT_EQ(masks, (std::vector<std::uint8_t>{1, 2, 4, 3}));
  masks.clear();
  for (const ModVariant& v : scan.first_mod_variants) masks.push_back(v.mask);
  EXPECT_EQ(masks, (std::vector<std::uint8_t>{1, 2, 4, 3}));
  // Nested folders add up: mod1 inside mod2's path gives 1 | 2 = 3, the same variant as mod12. The
  // "_male" part keeps e.kf out of the first-person list below.
  EXPECT_EQ(scan.third_mod_variants[3].files,
            (std::vector<std::string>{path("M", "mod12\\c.kf"), path("M", "_male\\mod1\\mod2\\e.kf")}));
  EXPECT_EQ(scan.first_mod_variants[3].files, (std::vector<std::string>{path("M", "mod12\\c.kf")}));
  EXPECT_EQ(scan.third_files, (std::vector<std::string>{path("M", "mod11\\f.kf")}));
}

TEST_F(FolderScan, ChancesMakeWeightedSets) {
  // Two keys of two files each: two sets.
  put(top / "S" / "attack_1.kf");
  put(top / "S" / "attack_2.kf");
  put(top / "S" / "walk_1.kf");
  put(top / "S" / "walk_2.kf");
  put(top / "S" / "plain.kf");
  // A weight may name the file with or without its extension; both forms are used here.
  put(top / "S" / "chances.txt", "attack_1=1\nattack_2.kf=3\nwalk_1=2\nwalk_2=2\n");
  // attack (30), attack_2 (10), walk (0): one set, walk.kf in neither list.
  put(top / "T" / "attack.kf");
  put(top / "T" / "attack_2.kf");
  put(top / "T" / "walk.kf");
  put(top / "T" / "chances.txt", "attack.kf=30\nattack_2.kf=10\nwalk.kf=0\n");
  // A chances file that names no file keeps every file plain.
  put(top / "U" / "a.kf");
  put(top / "U" / "chances.txt", "other.kf=5\n");

  const AnimFolderScan s = scan_anim_folder("S", {});
  EXPECT_EQ(s.third_files, (std::vector<std::string>{path("S", "plain.kf")}));
  const std::vector<WeightedSet> two = {
      {{path("S", "attack_1.kf"), 1}, {path("S", "attack_2.kf"), 3}},
      {{path("S", "walk_1.kf"), 2}, {path("S", "walk_2.kf"), 2}},
  };
  EXPECT_EQ(s.third_sets, two);
  EXPECT_EQ(s.first_sets, two);

  const AnimFolderScan t = scan_anim_folder("T", {});
  // walk.kf has weight 0, which takes it out of the plain list without giving it a set.
  EXPECT_TRUE(t.third_files.empty());
  EXPECT_EQ(t.third_sets, (std::vector<WeightedSet>{{{path("T", "attack.kf"), 30}, {path("T", "attack_2.kf"), 10}}}));

  const AnimFolderScan u = scan_anim_folder("U", {});
  EXPECT_EQ(u.third_files, (std::vector<std::string>{path("U", "a.kf")}));
  EXPECT_TRUE(u.third_sets.empty());

  // A folder that does not exist gives an empty scan, not an error.
  EXPECT_EQ(scan_anim_folder("Missing", {}), AnimFolderScan{});
}

}  // namespace
}  // namespace ziz::game
