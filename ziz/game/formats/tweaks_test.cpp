/*
 * Checks the tweaks readers in stages: text parsed into a table, the table applied to the
 * settings, then whole games built from files on disk. The parsing tests need no files and compare
 * complete results, so an extra or missing entry fails as surely as a wrong one. The file tests
 * write into a temporary folder and name it as a root through set_file_settings, which has to
 * happen before a game is built or a file is looked up. That setting outlives a test, so the
 * fixture clears it. The same fixture serves the kNVSE, karma title and path lookups.
 */
#include "ziz/game/formats/tweaks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include <fmt/format.h>

#include <unistd.h>

#include "testing/game_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/actors/karma_title.hpp"
#include "ziz/game/anim/knvse_ini.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/formats/tweaks_ini.hpp"
#include "ziz/game/session/new_game.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

TEST(TweaksIni, Dialect) {
  TweaksIni ini;
  // The byte order mark is dropped, or the first key would carry it. A line starting with ';' or
  // '#' is skipped, but later in a line only ';' starts a comment, so a keeps "1 # x". The
  // unclosed '[Broken' is no header and b stays in general, while '[A] x' opens a despite the text
  // behind it.
  parse_tweaks_ini(ini, "\xEF\xBB\xBFkey=5\n[General]\r\nbKey = 1 ; on\r\n; a = 1\n# a = 1\na = 1 # x\n[Broken\nb=2\n"
                        "[A] x\nc=\n=5\nnovalue\nd=\"a;b\" ; c\nd2=1\nd2=2\n");
  // Lines with an empty key or no '=' leave nothing, yet 'c=' stores an empty value. Quotes shield
  // the ';' in d and remain part of the stored text; the value parsers strip them later. Of the
  // two d2 lines the last wins.
  const TweaksIni expected{
      {{"", "key"}, "5"},          {{"general", "bkey"}, "1"}, {{"general", "a"}, "1 # x"},
      {{"general", "b"}, "2"},     {{"a", "c"}, ""},           {{"a", "d"}, "\"a;b\""},
      {{"a", "d2"}, "2"},
  };
  EXPECT_EQ(ini, expected);
  EXPECT_EQ(tweaks_section_name("[ Tweaks ]"), "tweaks");
  EXPECT_EQ(tweaks_section_name("[TWEAKS] ; main"), "tweaks");
  // An empty name is still a header, which differs from nullopt, the answer for a line that opens
  // no section.
  EXPECT_EQ(tweaks_section_name("[]"), "");
  EXPECT_EQ(tweaks_section_name("[Broken"), std::nullopt);
}

TEST(TweaksIni, ValueRules) {
  EXPECT_EQ(parse_ini_int("12"), 12);
  // Integers are read as real numbers and cut toward zero, so -7.9 gives -7, not -8, and exponents
  // work.
  EXPECT_EQ(parse_ini_int("7.9"), 7);
  EXPECT_EQ(parse_ini_int("-7.9"), -7);
  EXPECT_EQ(parse_ini_int("1e3"), 1000);
  EXPECT_EQ(parse_ini_int("\"42\""), 42);
  EXPECT_EQ(parse_ini_int("3000000000"), std::nullopt);
  EXPECT_EQ(parse_ini_int("2147483648"), std::nullopt);
  // The range is judged after the fraction is cut: 2147483647.9 becomes the largest 32-bit integer
  // and passes, while 2147483648 is one too many.
  EXPECT_EQ(parse_ini_int("2147483647.9"), 2147483647);
  EXPECT_EQ(parse_ini_int("+"), std::nullopt);
  EXPECT_EQ(parse_ini_flag("yes"), true);
  EXPECT_EQ(parse_ini_flag("OFF"), false);
  EXPECT_EQ(parse_ini_flag("2"), true);
  EXPECT_EQ(parse_ini_flag("0.0"), false);
  // A flag is a known word or a finite number, where nonzero means true. Anything else gives no
  // value, so that the setting's default can stand.
  for (const char* bad : {"maybe", "nan", "inf", ""}) EXPECT_EQ(parse_ini_flag(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_ini_real(" \"0.5\" "), 0.5);
  // The real parser itself lets infinity through; refusing it is left to the code that stores the
  // value.
  EXPECT_TRUE(std::isinf(*parse_ini_real("Infinity")));
  EXPECT_EQ(parse_ini_real("x1"), std::nullopt);
}

TEST(TweaksIni, NumbersPastTheScaleReadByTheirValue) {
  // Four hundred digits go past a double's range of about 1e308, so the texts below overflow or
  // vanish unless their exponent brings them back.
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    std::optional<double> real;
    std::optional<std::int32_t> integer;
    std::optional<bool> flag;
  };
  constexpr double INF = std::numeric_limits<double>::infinity();
  // Digits and exponent have to be weighed together. With the 400 zeros, '0.' + zeros + '1e401' is
  // 1e-401 times 1e401, exactly 1, and '1' + zeros + 'e-1' is 1e399, still infinite. Vanishing
  // values count as a real 0 and are accepted; infinite ones have no integer or flag reading.
  const Case cases[] = {
      {"1e-400", 0.0, 0, false},
      {"-1e-400", -0.0, 0, false},
      {"1e400", INF, std::nullopt, std::nullopt},
      {"-1e400", -INF, std::nullopt, std::nullopt},
      {"1" + zeros + "e-1", INF, std::nullopt, std::nullopt},
      {"0." + zeros + "1", 0.0, 0, false},
      {"0." + zeros + "1e401", 1.0, 1, true},
      {"00" + zeros + "12", 12.0, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(parse_ini_real(c.text), c.real);
    EXPECT_EQ(parse_ini_int(c.text), c.integer);
    EXPECT_EQ(parse_ini_flag(c.text), c.flag);
  }
  GameSettingOverrides o;
  parse_game_setting_lines("fTiny=1e-400\nfHuge=1" + zeros + "e-1\nfSmall=0." + zeros + "1\n", true, o);
  // fHuge comes to 1e399 and is dropped, since an override must be finite; the two vanishing
  // values are kept as 0.
  EXPECT_EQ(o, (GameSettingOverrides{{"ftiny", snap::Setting(std::in_place_index<0>, 0.0f)},
                                     {"fsmall", snap::Setting(std::in_place_index<0>, 0.0f)}}));
}

// An infinite multiplier is refused whichever way its text says it; a
// vanishing one is 0.
TEST(TweaksIni, CriticalDamageMultOfATextPastTheScale) {
  const std::string zeros(400, '0');
  struct Case {
    std::string value;
    double mult;
  };
  const TweaksSettings defaults;
  // A refused value leaves the field at its default rather than at some bound. The last text is
  // 1e400 times 1e-399, which is 10, so a long run of digits alone is no reason to refuse.
  const Case cases[] = {
      {"1" + zeros + "e-1", defaults.fCriticalDamageMult},
      {"1e400", defaults.fCriticalDamageMult},
      {"0." + zeros + "1", 0.0},
      {"1" + zeros + "e-399", 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 40));
    TweaksIni ini;
    parse_tweaks_ini(ini, "[Critical Hits]\nfCriticalDamageMult=" + c.value + "\n");
    TweaksSettings s;
    apply_tweaks_settings(ini, s);
    EXPECT_EQ(s.fCriticalDamageMult, c.mult);
  }
}

TEST(TweaksIni, SettingsTakeTheirKeys) {
  TweaksIni ini;
  parse_tweaks_ini(ini, "[Tweaks]\niPerksPerLevel=9\niMaxCharacterLevel=-1\nbRemoveChemWarnOffIMOD=1\n"
                        "[Hardcore Tweaks]\nbAmmoWeight=0\n[Critical Hits]\nfCriticalDamageMult=2.5\n");
  TweaksSettings s;
  // Five keys are given but four count: the 9 is lowered to 5 and still counts as set, while the
  // -1 is refused and iMaxCharacterLevel keeps its 0.
  EXPECT_EQ(apply_tweaks_settings(ini, s), 4u);
  EXPECT_EQ(s.iPerksPerLevel, 5u);  // at most 5
  EXPECT_EQ(s.iMaxCharacterLevel, 0u);
  EXPECT_TRUE(s.bRemoveChemWarnOffIMOD);
  EXPECT_FALSE(s.bAmmoWeight);
  EXPECT_EQ(s.fCriticalDamageMult, 2.5);
}

TEST(TweaksIni, GameSettingLines) {
  GameSettingOverrides o;
  // The flag true lets fFoo be read before any header. '[Other]' shuts the section, and the
  // unclosed '[GameSettings' does not reopen it, so fBar and fBaz are lost. Later, x is no number,
  // 1e39 is past the largest float of about 3.4e38, and the prefixes b and u name no kind that is
  // read here.
  parse_game_setting_lines("fFoo=64\n[Other]\nfBar=1\n[GameSettings\nfBaz=2\n[GameSettings]\nsName=\"Hello\"\nsQ=\"\n"
                           "sSemi=a;b\niFoo=2.9\niBad=x\nfBig=1e39\nbFoo=1\nuFoo=3\nFFOO2=1\n",
                           true, o);
  // The key's first letter picks the kind, in either case: index 0 is a float, 1 an integer, 2 a
  // string. A string loses a surrounding pair of quotes, but the lone quote of sQ is no pair and
  // stays.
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

TEST(TweaksSettingsTable, FlagKeysInThePluginsOrder) {
  ASSERT_EQ(TWEAKS_FLAG_KEYS.size(), 209u);
  std::set<std::string> lowered;
  for (const TweaksFlagKey& k : TWEAKS_FLAG_KEYS) {
    EXPECT_TRUE(k.key.starts_with('b')) << k.key;
    lowered.insert(ascii_lowercase(k.key));
  }
  // Parsed keys are lower-cased, so two flag keys differing only in case would answer to the same
  // line; the set's size shows there are none.
  EXPECT_EQ(lowered.size(), 209u);
  // Keys are matched letter for letter, odd spellings included. Tidying a name such as
  // bIndividialItemStats would stop existing INI files from setting it.
  const std::pair<std::size_t, std::string_view> places[] = {
      {0, "bPowerArmorNeedsNoTraining"}, {21, "bHardcoreTweaks"},     {33, "bNoUnconciousMessage"},
      {35, "bNoSkipDialog"},             {79, "bIndividialItemStats"}, {86, "b12HourPipboyClock"},
      {177, "bCritChanceIgnoresFireRate"}, {207, "bFasterSleepWait"}, {208, "bUseWASDAsArrowKeys"},
  };
  for (const auto& [at, key] : places) EXPECT_EQ(TWEAKS_FLAG_KEYS[at].key, key);
  EXPECT_EQ(TWEAKS_HARDCORE_FLAG_KEYS[0].key, "bAmmoWeight");
  EXPECT_EQ(TWEAKS_HARDCORE_FLAG_KEYS[1].key, "bEssentialCompanions");
  EXPECT_EQ(TWEAKS_HARDCORE_FLAG_KEYS[2].key, "bSleepingHeals");
  // None of these may be set as a flag of the 'Tweaks' section; bAmmoWeight belongs to the
  // hardcore table instead.
  for (std::string_view fixed : {"bSynchronizeContainerCategories", "bBarterCheckActorBuySellFlags",
                                 "bPreventSwitchWhenEmptyingCategory", "bAmmoWeight", "bKeepPipboyLightOnCellChange"})
    EXPECT_FALSE(lowered.contains(ascii_lowercase(fixed))) << fixed;
}

// Each key, alone in its section and spelled in lower case, sets its own
// field and no other.
TEST(TweaksSettingsTable, EachKeySetsItsOwnField) {
  auto check = [](std::string_view section, const TweaksFlagKey& k, std::string_view value, bool want) {
    TweaksIni ini;
    parse_tweaks_ini(ini, fmt::format("[{}]\n{}={}\n", section, ascii_lowercase(k.key), value));
    TweaksSettings s;
    EXPECT_EQ(apply_tweaks_settings(ini, s), 1u) << k.key;
    EXPECT_EQ(s.*k.field, want) << k.key;
    // Putting the one field back to its default lets the whole struct be compared, so a key wired
    // to a second field shows up without listing the others.
    s.*k.field = TweaksSettings{}.*k.field;
    EXPECT_EQ(s, TweaksSettings{}) << k.key;
  };
  for (const TweaksFlagKey& k : TWEAKS_FLAG_KEYS) check("Tweaks", k, "1", true);
  // bAmmoWeight starts out true, so only a 0 can show that its key was read.
  for (const TweaksFlagKey& k : TWEAKS_HARDCORE_FLAG_KEYS) check("Hardcore Tweaks", k, k.key == "bAmmoWeight" ? "0" : "1",
                                                                 k.key != "bAmmoWeight");
}

TEST(TweaksSettingsTable, ValuesBoundsAndSections) {
  struct Case {
    std::string_view text;
    void (*want)(TweaksSettings&);
  };
  // Each row pairs a text with the edit it should make to default settings; an empty function
  // means nothing changes. Values above a limit are lowered to it, as 150 to 100 and 250 to 100,
  // but infinity is refused outright instead of becoming 100. The critical multiplier has no such
  // limit, so 1e300 stays. A key under the wrong section is ignored.
  const Case cases[] = {
      {"[Tweaks]\niPerksPerLevel=9", [](TweaksSettings& s) { s.iPerksPerLevel = 5; }},
      {"[Tweaks]\niPerksPerLevel=0\n[Tweaks]\niMaxCharacterLevel=-1", [](TweaksSettings&) {}},
      {"[Tweaks]\niPerksPerLevel=-2", [](TweaksSettings&) {}},
      {"[Tweaks]\niPerksPerLevel=2.9", [](TweaksSettings& s) { s.iPerksPerLevel = 2; }},
      {"[Tweaks]\niMaxCharacterLevel=150", [](TweaksSettings& s) { s.iMaxCharacterLevel = 100; }},
      {"[Tweaks]\niMaxCharacterLevel=0", [](TweaksSettings&) {}},
      {"[Tweaks]\nfCraftedItemHealthPct=250", [](TweaksSettings& s) { s.fCraftedItemHealthPct = 100; }},
      {"[Tweaks]\nfCraftedItemHealthPct=-5", [](TweaksSettings&) {}},
      {"[Tweaks]\nfCraftedItemHealthPct=inf", [](TweaksSettings&) {}},
      {"[Tweaks]\nfCraftedItemHealthPct=\"12.5\"", [](TweaksSettings& s) { s.fCraftedItemHealthPct = 12.5f; }},
      {"[Critical Hits]\nfCriticalDamageMult=3", [](TweaksSettings& s) { s.fCriticalDamageMult = 3; }},
      {"[Critical Hits]\nfCriticalDamageMult=1e300", [](TweaksSettings& s) { s.fCriticalDamageMult = 1e300; }},
      {"[Tweaks]\nfCriticalDamageMult=3", [](TweaksSettings&) {}},
      {"[Critical Hits]\nfCriticalDamageMult=nan", [](TweaksSettings&) {}},
      {"[Tweaks]\nbNoSkipDialog=yes", [](TweaksSettings& s) { s.bNoSkipDialog = true; }},
      {"[Tweaks]\nbNoSkipDialog=On", [](TweaksSettings& s) { s.bNoSkipDialog = true; }},
      {"[Tweaks]\nbNoSkipDialog=2", [](TweaksSettings& s) { s.bNoSkipDialog = true; }},
      {"[Tweaks]\nbnoskipdialog=1", [](TweaksSettings& s) { s.bNoSkipDialog = true; }},
      {"[Tweaks]\nbNoSkipDialog=maybe", [](TweaksSettings&) {}},
      {"[Hardcore Tweaks]\nbAmmoWeight=off", [](TweaksSettings& s) { s.bAmmoWeight = false; }},
      {"[Tweaks]\nbAmmoWeight=off\nbEssentialCompanions=1", [](TweaksSettings&) {}},
      // The plugin holds these fixed, whatever the files say.
      {"[Tweaks]\nbSynchronizeContainerCategories=1\nbBarterCheckActorBuySellFlags=1\n"
       "[Synchronized Container Categories]\nbPreventSwitchWhenEmptyingCategory=0",
       [](TweaksSettings&) {}},
  };
  for (const Case& c : cases) {
    TweaksIni ini;
    parse_tweaks_ini(ini, c.text);
    TweaksSettings s, want;
    c.want(want);
    apply_tweaks_settings(ini, s);
    EXPECT_EQ(s, want) << c.text;
  }
  // The rows with empty functions rest on these defaults, so a changed default has to be weighed
  // against them too.
  const TweaksSettings d;
  EXPECT_TRUE(d.bAmmoWeight && !d.bHardcoreTweaks && !d.bNoSkipDialog && d.iPerksPerLevel == 1 &&
              d.fCriticalDamageMult == 1.0 && d.iMaxCharacterLevel == 0 && d.fCraftedItemHealthPct == 0.0f);
  EXPECT_TRUE(!d.bSynchronizeContainerCategories && !d.bBarterCheckActorBuySellFlags && d.bPreventSwitchWhenEmptyingCategory);
  // Minus zero is not below zero, so it passes the lower bound, is counted, and keeps its sign.
  // Only signbit can tell, because -0.0 == 0.0.
  TweaksIni negative_zero;
  parse_tweaks_ini(negative_zero, "[Tweaks]\nfCraftedItemHealthPct=-0.0\n");
  TweaksSettings z;
  EXPECT_EQ(apply_tweaks_settings(negative_zero, z), 1u);
  EXPECT_TRUE(std::signbit(z.fCraftedItemHealthPct));
}

// A long line is read whole, and nothing past the line count is read, by
// both readers of the files.
TEST(TweaksIni, LongLinesAreReadAndLinesPastTheCountAreNot) {
  // The byte count covers the key and '=' but not the line break. For sLong that leaves 100000 - 6
  // = 99994 ones as the value, which is the size expected below.
  const auto line_of = [](std::string_view key, std::size_t bytes) {
    std::string line = std::string(key) + "=";
    line.append(bytes - line.size(), '1');
    return line + "\n";
  };
  // A setting followed by a long run of blanks is still that setting.
  std::string text = "[GameSettings]\n" + line_of("sLong", 100000) + "fPadded=2" + std::string(5000, ' ') +
                     "\nfAfter=2\n";
  TweaksIni ini;
  parse_tweaks_ini(ini, text);
  ASSERT_NE(tweaks_ini_value(ini, "gamesettings", "slong"), nullptr);
  EXPECT_EQ(tweaks_ini_value(ini, "gamesettings", "slong")->size(), 100000u - 6);
  ASSERT_NE(tweaks_ini_value(ini, "gamesettings", "fpadded"), nullptr);
  EXPECT_EQ(*tweaks_ini_value(ini, "gamesettings", "fpadded"), "2");
  EXPECT_NE(tweaks_ini_value(ini, "gamesettings", "fafter"), nullptr);
  GameSettingOverrides o;
  // Starting outside the section is fine here, because the text's own header opens it.
  parse_game_setting_lines(text, false, o);
  EXPECT_TRUE(o.contains("slong"));
  EXPECT_TRUE(o.contains("fpadded"));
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
  // Both entries come to the same path once lower-cased, turned to backslashes and freed of the
  // leading meshes folder, so one remains. The quotes and the trailing comment are not part of it.
  EXPECT_EQ(parse_knvse_ini(bytes("\xEF\xBB\xBF[ Anim Fixes ]\r\nsLegacyAnimTimePaths = Meshes/Characters/_Male/Walk.kf, "
                                  "\"characters\\_male\\walk.kf\" ; note\r\n")),
            std::vector<std::string>{"characters\\_male\\walk.kf"});
  EXPECT_EQ(parse_knvse_ini(bytes("sLegacyAnimTimePaths=a\n[Other]\nsLegacyAnimTimePaths=b\n")),
            std::vector<std::string>{});
  // The unclosed header leaves the section open, so the second line still counts and replaces the
  // first. Its entries are blank and dropped, which empties the list.
  EXPECT_EQ(parse_knvse_ini(bytes("[anim fixes]\nsLegacyAnimTimePaths=a\n[Anim Fixes\nsLegacyAnimTimePaths=\"\",\" \"\n")),
            std::vector<std::string>{});
  EXPECT_EQ(normalize_anim_path("//meshes//a//"), "a");
  // Only a leading meshes folder is removed; further down it is an ordinary part of the path.
  EXPECT_EQ(normalize_anim_path("a/meshes/b"), "a\\meshes\\b");
  EXPECT_EQ(normalize_anim_path(" A / B "), "a\\b");
}

class FileRoots : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("ziz_tweaks_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir / "Data"); }
  void TearDown() override {
    // The roots are held outside the fixture, so without this the next test would start with a
    // root whose folder is gone.
    set_file_settings({});
    fs::remove_all(dir);
  }
  void write(const fs::path& rel, std::string_view text) {
    fs::create_directories((dir / rel).parent_path());
    // Binary mode keeps line breaks and odd bytes as given. An existing file is replaced, and the
    // temporary stream closes at the end of the statement, so the text is on disk before the next
    // read.
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
};

TEST_F(FileRoots, NothingIsFoundWithoutRoots) {
  write("Data/NVSE/Plugins/kNVSE.ini", "[Anim Fixes]\nsLegacyAnimTimePaths=a\n");
  const KnvseIni ini = read_knvse_ini();
  // loaded says that the read has been done, not that a file was found: the file exists, but no
  // root leads to it.
  EXPECT_TRUE(ini.loaded);
  EXPECT_TRUE(ini.paths.empty());
  EXPECT_TRUE(read_tweaks_ini_values().empty());
}

TEST_F(FileRoots, TheGameReadsItsSideFiles) {
  write("Data/NVSE/Plugins/KNVSE.INI", "[Anim Fixes]\nsLegacyAnimTimePaths=meshes\\a.kf\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/b.ini", "[Tweaks]\nbRemoveChemWarnOffIMOD=1\n[GameSettings]\nfleveledactormulthard=3\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/A.ini", "[Tweaks]\nbRemoveChemWarnOffIMOD=0\niPerksPerLevel=2\n");
  // Only .ini files are taken from the folder; were this one read, it would sort last and make the
  // perks 4 instead of 2.
  write("Data/NVSE/Plugins/Tweaks/INIs/c.txt", "[Tweaks]\niPerksPerLevel=4\n");
  write("Data/NVSE/Plugins/Tweaks/GameSettings/x.ini", "iBarterLevel=9\nsUnknown=x\n");
  FileSettings s;
  s.roots = {dir / "Data"};
  // The roots must be set before new_game, which reads the side files while it builds the game.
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
  // An override changes a setting that the world already has and never adds one.
  EXPECT_EQ(sim::game_setting(g.sim, "sUnknown"), nullptr);
}

// The value query's files: the main INI, then the INI folder in name order,
// the files scripts wrote in this game standing in for those on disk.
TEST_F(FileRoots, OneValueReadsTheFilesAtEachCall) {
  // The main INI is merged first, so any folder file beats it: bBoth ends as a, and only bMain
  // still shows the main file's value.
  write("Data/NVSE/Plugins/nvse_stewie_tweaks.ini", "[Tweaks]\nbMain=1\nbBoth=main\nbFolder=main\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/b.ini", "[Tweaks]\nbFolder=b\n");
  write("Data/NVSE/Plugins/Tweaks/INIs/A.ini", "[Tweaks]\nbFolder=a\nbBoth=a\n");
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  ModFileState state;
  EXPECT_EQ(tweaks_ini_value(state, "bMain", "Tweaks"), "1");
  EXPECT_EQ(tweaks_ini_value(state, "BBOTH", "tweaks"), "a");
  EXPECT_EQ(tweaks_ini_value(state, "bFolder", "Tweaks"), "b");  // b.ini sorts after a.ini
  EXPECT_EQ(tweaks_ini_value(state, " bMain ", "Tweaks"), std::nullopt);  // lowered, not trimmed
  EXPECT_EQ(tweaks_ini_value(state, "bMain", "Other"), std::nullopt);

  write("Data/NVSE/Plugins/Tweaks/INIs/b.ini", "[Tweaks]\nbFolder=b2\n");
  // The same state object sees the new text at once, so no merged table is kept between calls.
  EXPECT_EQ(tweaks_ini_value(state, "bFolder", "Tweaks"), "b2");
  // Slashes and letter case differ from the constant's spelling, yet this still stands in for the
  // main INI, byte order mark and all.
  ASSERT_TRUE(write_data_text(state, "nvse/plugins/NVSE_Stewie_Tweaks.ini", "\xEF\xBB\xBF[Tweaks]\nbMain=written\n"));
  ASSERT_TRUE(write_data_text(state, "NVSE\\Plugins\\Tweaks\\INIs\\c.ini", "[Tweaks]\nbFolder=c\n"));
  EXPECT_EQ(tweaks_ini_value(state, "bMain", "Tweaks"), "written");
  EXPECT_EQ(tweaks_ini_value(state, "bBoth", "Tweaks"), "a");
  // c.ini was never on disk, but it takes its place in the name order after b.ini and wins over
  // b2.
  EXPECT_EQ(tweaks_ini_value(state, "bFolder", "Tweaks"), "c");
  // A new game reads the folder alone, and what is on disk.
  const TweaksIni table = read_tweaks_ini_values();
  ASSERT_NE(tweaks_ini_value(table, "tweaks", "bfolder"), nullptr);
  EXPECT_EQ(*tweaks_ini_value(table, "tweaks", "bfolder"), "b2");
  EXPECT_EQ(tweaks_ini_value(table, "tweaks", "bmain"), nullptr);
}

// A game built from a written snapshot takes the settings and overrides of
// the files beside it, and only the defaults without them.
TEST_F(FileRoots, AGameTakesItsTweaksFromTheFiles) {
  snap::SimData sim = testing::sample_game_sim_data();
  sim.settings.insert_or_assign("ffoo", snap::Setting(std::in_place_index<0>, 1.0f));
  sim.settings.insert_or_assign("ibar", snap::Setting(std::in_place_index<1>, 1));
  sim.settings.insert_or_assign("sname", snap::Setting(std::in_place_index<2>, std::string("old")));
  sim.settings.insert_or_assign("fkind", snap::Setting(std::in_place_index<1>, 1));  // an integer under a float's name
  // The snapshot is written once, before the INI files exist, and both games are built from it.
  // What differs between them can only come from the files.
  const auto cooked = testing::written_cooked_game(sim, testing::sample_game_world_data(), testing::sample_game_data(),
                                                   testing::sample_records(1));
  {
    const Game plain = cooked->new_game();
    EXPECT_EQ(plain.tweaks, TweaksSettings{});
    EXPECT_EQ(plain.tweaks_emulation, 0);
    EXPECT_EQ(sim::game_setting_f32(plain.sim, "fFoo"), 1.0f);
  }
  write("Data/NVSE/Plugins/Tweaks/INIs/a.ini",
        "[Tweaks]\niPerksPerLevel=9\nbNoSkipDialog=yes\nbSynchronizeContainerCategories=1\nnot a setting\n"
        "[Critical Hits]\nfCriticalDamageMult=3\n[Hardcore Tweaks]\nbAmmoWeight=0\n"
        "[GameSettings]\nfFoo=2\niBar=2.9\nsName=\"Hello\"\nfKind=2\n");
  // Names are compared in lower case, so this file follows a.ini and its 3 wins. In plain byte
  // order 'B' comes before 'a', and the 9, lowered to 5, would win.
  write("Data/NVSE/Plugins/Tweaks/INIs/B.ini", "[Tweaks]\niPerksPerLevel=3\nfCraftedItemHealthPct=250\n"
                                                "[Synchronized Container Categories]\nbPreventSwitchWhenEmptyingCategory=0\n");
  // Files in this folder start inside the section, so iBar needs no header. '[Other]' ends that,
  // and the unclosed header does not resume it, so neither 9 nor 8 reaches fFoo.
  write("Data/NVSE/Plugins/Tweaks/GameSettings/z.ini", "iBar=7\niKind=1\nsUnknown=x\n[Other]\nfFoo=9\n[GameSettings\nfFoo=8\n");
  write("Data/NVSE/Plugins/Tweaks/GameSettings/y.ini", "iBar=5\n");
  write("Data/NVSE/Plugins/Tweaks/GameSettings/note.txt", "fFoo=4\n");
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  const Game g = cooked->new_game();
  // Starting from the defaults and comparing the whole struct also shows that the two fixed keys
  // in the files changed nothing.
  TweaksSettings want;
  want.iPerksPerLevel = 3;  // B.ini sorts after a.ini
  want.bNoSkipDialog = true;
  want.fCriticalDamageMult = 3;
  want.bAmmoWeight = false;
  want.fCraftedItemHealthPct = 100;
  EXPECT_EQ(g.tweaks, want);
  EXPECT_EQ(g.tweaks_emulation, 1);
  EXPECT_EQ(sim::game_setting_f32(g.sim, "fFoo"), 2.0f);  // not the lines below '[Other]'
  // iBar is given three times: 2.9 cut to 2 in the INI folder, then 5, then 7. The game-settings
  // folder is read after the INI folder, so its last file decides.
  EXPECT_EQ(*sim::game_setting(g.sim, "iBar"), snap::Setting(std::in_place_index<1>, 7));  // z.ini after y.ini
  EXPECT_EQ(*sim::game_setting(g.sim, "sName"), snap::Setting(std::in_place_index<2>, std::string("Hello")));
  EXPECT_EQ(*sim::game_setting(g.sim, "fKind"), snap::Setting(std::in_place_index<1>, 1));  // another kind: dropped
  EXPECT_EQ(sim::game_setting(g.sim, "sUnknown"), nullptr);
}

TEST_F(FileRoots, KarmaTitlesAreReadOncePerGame) {
  write("Data/NVSE/Plugins/TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=H\xE9ro\n");  // not UTF-8: ISO-8859-1
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  // The single byte E9 before an 'r' is not valid UTF-8, so the text is read as ISO-8859-1 and
  // stored as UTF-8, where the letter takes the two bytes C3 A9.
  EXPECT_EQ(karma_titles_table(g).good.at(5), "H\xC3\xA9ro");
  write("Data/NVSE/Plugins/TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=Other\n");
  EXPECT_EQ(karma_titles_table(g).good.at(5), "H\xC3\xA9ro");  // the table is kept
  // The table belongs to its game, so the rewritten file reaches this new game while g keeps the
  // old title.
  Game fresh = cooked->new_game();
  EXPECT_EQ(karma_titles_table(fresh).good.at(5), "Other");
}

TEST_F(FileRoots, PathsStayBelowTheirRoot) {
  // The file really exists next to the root, so an empty answer below means that the path was
  // refused, not that nothing was there.
  write("secret.txt", "x");
  // Three ways out of the root are turned down: climbing with '..', starting at a separator, and
  // naming a drive.
  EXPECT_EQ(check_relative_path(dir / "Data", "..\\secret.txt"), std::nullopt);
  EXPECT_EQ(check_relative_path(dir / "Data", "\\secret.txt"), std::nullopt);
  EXPECT_EQ(check_relative_path(dir / "Data", "C:secret.txt"), std::nullopt);
  FileSettings s;
  s.roots = {dir / "Data"};
  set_file_settings(s);
  EXPECT_EQ(find_mod_file("../secret.txt"), std::nullopt);
  write("Data/Sub/File.TXT", "hi");
  // Lookup ignores letter case and takes backslashes, so game-style paths also work on a
  // case-sensitive file system.
  EXPECT_EQ(find_mod_file("sub\\file.txt"), (FileBytes{'h', 'i'}));
}

}  // namespace
}  // namespace ziz::game
