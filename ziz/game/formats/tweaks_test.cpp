#include "ziz/game/formats/tweaks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "testing/game_fixture.hpp"
#include "ziz/game/anim/knvse_ini.hpp"
#include "ziz/game/convert/tweaks_ini.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/files/file_access.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/game/state/new_game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace {

namespace fs = std::filesystem;

TEST(TweaksIni, Dialect) {
  TweaksIni ini;
  parse_tweaks_ini(ini, "\xEF\xBB\xBFkey=5\n[General]\r\nbKey = 1 ; on\r\n; a = 1\n# a = 1\na = 1 # x\n[Broken\nb=2\n"
                        "[A] x\nc=\n=5\nnovalue\nd=\"a;b\" ; c\nd2=1\nd2=2\n");
  const TweaksIni expected{
      {{"", "key"}, "5"},          {{"general", "bkey"}, "1"}, {{"general", "a"}, "1 # x"},
      {{"general", "b"}, "2"},     {{"a", "c"}, ""},           {{"a", "d"}, "\"a;b\""},
      {{"a", "d2"}, "2"},
  };
  EXPECT_EQ(ini, expected);
  EXPECT_EQ(tweaks_section_name("[ Tweaks ]"), "tweaks");
  EXPECT_EQ(tweaks_section_name("[TWEAKS] ; main"), "tweaks");
  EXPECT_EQ(tweaks_section_name("[]"), "");
  EXPECT_EQ(tweaks_section_name("[Broken"), std::nullopt);
}

TEST(TweaksIni, ValueRules) {
  EXPECT_EQ(parse_ini_int("12"), 12);
  EXPECT_EQ(parse_ini_int("7.9"), 7);
  EXPECT_EQ(parse_ini_int("-7.9"), -7);
  EXPECT_EQ(parse_ini_int("1e3"), 1000);
  EXPECT_EQ(parse_ini_int("\"42\""), 42);
  EXPECT_EQ(parse_ini_int("3000000000"), std::nullopt);
  EXPECT_EQ(parse_ini_int("2147483648"), std::nullopt);
  EXPECT_EQ(parse_ini_int("2147483647.9"), 2147483647);
  EXPECT_EQ(parse_ini_int("+"), std::nullopt);
  EXPECT_EQ(parse_ini_flag("yes"), true);
  EXPECT_EQ(parse_ini_flag("OFF"), false);
  EXPECT_EQ(parse_ini_flag("2"), true);
  EXPECT_EQ(parse_ini_flag("0.0"), false);
  for (const char* bad : {"maybe", "nan", "inf", ""}) EXPECT_EQ(parse_ini_flag(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_ini_real(" \"0.5\" "), 0.5);
  EXPECT_TRUE(std::isinf(*parse_ini_real("Infinity")));
  EXPECT_EQ(parse_ini_real("x1"), std::nullopt);
}

TEST(TweaksIni, SettingsTakeTheirKeys) {
  TweaksIni ini;
  parse_tweaks_ini(ini, "[Tweaks]\niPerksPerLevel=9\niMaxCharacterLevel=-1\nbRemoveChemWarnOffIMOD=1\n"
                        "[Hardcore Tweaks]\nbAmmoWeight=0\n[Critical Hits]\nfCriticalDamageMult=2.5\n");
  TweaksSettings s;
  EXPECT_EQ(apply_tweaks_settings(ini, s), 4u);
  EXPECT_EQ(s.iPerksPerLevel, 5u);  // at most 5
  EXPECT_EQ(s.iMaxCharacterLevel, 0u);
  EXPECT_TRUE(s.bRemoveChemWarnOffIMOD);
  EXPECT_FALSE(s.bAmmoWeight);
  EXPECT_EQ(s.fCriticalDamageMult, 2.5);
}

TEST(TweaksIni, GameSettingLines) {
  GameSettingOverrides o;
  parse_game_setting_lines("fFoo=64\n[Other]\nfBar=1\n[GameSettings\nfBaz=2\n[GameSettings]\nsName=\"Hello\"\nsQ=\"\n"
                           "sSemi=a;b\niFoo=2.9\niBad=x\nfBig=1e39\nbFoo=1\nuFoo=3\nFFOO2=1\n",
                           true, o);
  const GameSettingOverrides expected{
      {"ffoo", snap::Setting(std::in_place_index<0>, 64.0f)},
      {"sname", snap::Setting(std::in_place_index<2>, std::string("Hello"))},
      {"sq", snap::Setting(std::in_place_index<2>, std::string("\""))},
      {"ssemi", snap::Setting(std::in_place_index<2>, std::string("a"))},
      {"ifoo", snap::Setting(std::in_place_index<1>, 2)},
      {"ffoo2", snap::Setting(std::in_place_index<0>, 1.0f)},
  };
  EXPECT_EQ(o, expected);
  GameSettingOverrides folder;
  parse_game_setting_lines("fFoo=64\n", false, folder);  // outside '[GameSettings]' in the INI folder
  EXPECT_TRUE(folder.empty());
}

// A line over the byte bound is skipped alone, the one at the bound is read,
// and nothing past the line count is read, by both readers of the files.
TEST(TweaksIni, LinesOverTheBoundsAreNotRead) {
  const auto line_of = [](std::string_view key, std::size_t bytes) {
    std::string line = std::string(key) + "=";
    line.append(bytes - line.size(), '1');
    return line + "\n";
  };
  std::string text = "[GameSettings]\n" + line_of("sLong", MAX_INI_LINE_BYTES + 1) + line_of("sEdge", MAX_INI_LINE_BYTES) +
                     "fAfter=2\n";
  TweaksIni ini;
  parse_tweaks_ini(ini, text);
  EXPECT_EQ(tweaks_ini_value(ini, "gamesettings", "slong"), nullptr);
  ASSERT_NE(tweaks_ini_value(ini, "gamesettings", "sedge"), nullptr);
  EXPECT_EQ(tweaks_ini_value(ini, "gamesettings", "sedge")->size(), MAX_INI_LINE_BYTES - 6);
  EXPECT_NE(tweaks_ini_value(ini, "gamesettings", "fafter"), nullptr);
  GameSettingOverrides o;
  parse_game_setting_lines(text, false, o);
  EXPECT_FALSE(o.contains("slong"));
  EXPECT_TRUE(o.contains("sedge"));
  EXPECT_TRUE(o.contains("fafter"));

  // The last line that counts holds a key; the one after it is not read.
  std::string many = "[GameSettings]\n";
  for (std::size_t i = 2; i < MAX_INI_LINES; ++i) many += "\n";
  many += "fLast=1\nfPast=1\n";
  TweaksIni counted;
  parse_tweaks_ini(counted, many);
  EXPECT_NE(tweaks_ini_value(counted, "gamesettings", "flast"), nullptr);
  EXPECT_EQ(tweaks_ini_value(counted, "gamesettings", "fpast"), nullptr);
  GameSettingOverrides counted_settings;
  parse_game_setting_lines(many, false, counted_settings);
  EXPECT_TRUE(counted_settings.contains("flast"));
  EXPECT_FALSE(counted_settings.contains("fpast"));
}

TEST(KnvseIni, LegacyAnimationTimePaths) {
  auto bytes = [](std::string_view s) { return FileBytes(s.begin(), s.end()); };
  EXPECT_EQ(parse_knvse_ini(bytes("\xEF\xBB\xBF[ Anim Fixes ]\r\nsLegacyAnimTimePaths = Meshes/Characters/_Male/Walk.kf, "
                                  "\"characters\\_male\\walk.kf\" ; note\r\n")),
            std::vector<std::string>{"characters\\_male\\walk.kf"});
  EXPECT_EQ(parse_knvse_ini(bytes("sLegacyAnimTimePaths=a\n[Other]\nsLegacyAnimTimePaths=b\n")),
            std::vector<std::string>{});
  EXPECT_EQ(parse_knvse_ini(bytes("[anim fixes]\nsLegacyAnimTimePaths=a\n[Anim Fixes\nsLegacyAnimTimePaths=\"\",\" \"\n")),
            std::vector<std::string>{});
  EXPECT_EQ(normalize_anim_path("//meshes//a//"), "a");
  EXPECT_EQ(normalize_anim_path("a/meshes/b"), "a\\meshes\\b");
  EXPECT_EQ(normalize_anim_path(" A / B "), "a\\b");
}

class FileRoots : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("ziz_tweaks_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir / "Data"); }
  void TearDown() override {
    set_file_settings({});
    fs::remove_all(dir);
  }
  void write(const fs::path& rel, std::string_view text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
};

TEST_F(FileRoots, NothingIsFoundWithoutRoots) {
  write("Data/NVSE/Plugins/kNVSE.ini", "[Anim Fixes]\nsLegacyAnimTimePaths=a\n");
  const KnvseIni ini = read_knvse_ini();
  EXPECT_TRUE(ini.loaded);
  EXPECT_TRUE(ini.paths.empty());
  EXPECT_TRUE(read_tweaks_ini_values().empty());
}

TEST_F(FileRoots, TheGameReadsItsSideFiles) {
  write("Data/NVSE/Plugins/KNVSE.INI", "[Anim Fixes]\nsLegacyAnimTimePaths=meshes\\a.kf\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/b.ini", "[Tweaks]\nbRemoveChemWarnOffIMOD=1\n[GameSettings]\nfleveledactormulthard=3\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/A.ini", "[Tweaks]\nbRemoveChemWarnOffIMOD=0\niPerksPerLevel=2\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/c.txt", "[Tweaks]\niPerksPerLevel=4\n");
  write("Data/NVSE/Plugins/Tweaks/GameSettings/x.ini", "iBarterLevel=9\nsUnknown=x\n");
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);

  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  EXPECT_EQ(g.knvse_settings.paths, std::vector<std::string>{"a.kf"});
  EXPECT_EQ(g.knvse_settings.active_paths, g.knvse_settings.paths);
  EXPECT_TRUE(g.tweaks.bRemoveChemWarnOffIMOD);  // b.ini sorts after a.ini
  EXPECT_EQ(g.tweaks.iPerksPerLevel, 2u);
  EXPECT_EQ(sim::game_setting_f32(g.sim, "fLeveledActorMultHard"), 3.0f);
  const snap::Setting* barter = sim::game_setting(g.sim, "iBarterLevel");
  ASSERT_NE(barter, nullptr);
  EXPECT_EQ(*barter, snap::Setting(std::in_place_index<1>, 9));
  EXPECT_EQ(sim::game_setting(g.sim, "sUnknown"), nullptr);
}

TEST_F(FileRoots, KarmaTitlesAreReadOncePerGame) {
  write("Data/NVSE/Plugins/TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=H\xE9ro\n");  // not UTF-8: ISO-8859-1
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  EXPECT_EQ(karma_titles_table(g).good.at(5), "H\xC3\xA9ro");
  write("Data/NVSE/Plugins/TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=Other\n");
  EXPECT_EQ(karma_titles_table(g).good.at(5), "H\xC3\xA9ro");  // the table is kept
  Game fresh = cooked->new_game();
  EXPECT_EQ(karma_titles_table(fresh).good.at(5), "Other");
}

TEST_F(FileRoots, PathsStayBelowTheirRoot) {
  write("secret.txt", "x");
  EXPECT_EQ(check_relative_path(dir / "Data", "..\\secret.txt"), std::nullopt);
  EXPECT_EQ(check_relative_path(dir / "Data", "\\secret.txt"), std::nullopt);
  EXPECT_EQ(check_relative_path(dir / "Data", "C:secret.txt"), std::nullopt);
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  EXPECT_EQ(find_mod_file("../secret.txt"), std::nullopt);
  write("Data/Sub/File.TXT", "hi");
  EXPECT_EQ(find_mod_file("sub\\file.txt"), (FileBytes{'h', 'i'}));
}

}  // namespace
}  // namespace ziz::game
