/*
 * Exercises the game search against temporary folders and a FakeSystem whose registry map answers
 * the queries. Parsing is checked on literal texts, the lookups built on it with one or two keys,
 * and find_game with several sources set up at once. On Windows a last fixture writes real
 * registry keys through reg and reads them back through host_system, deleting them before and
 * after.
 */
#include "kzr/cooker/game.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include "kzr/cooker/testing/fake_system.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using testing::FakeSystem;
using testing::reg_output;
using ziz::testing::TempDir;
using ziz::testing::write_bytes;

constexpr const char* RETAIL_WOW = "HKLM\\SOFTWARE\\WOW6432Node\\Bethesda Softworks\\FalloutNV";
constexpr const char* RETAIL = "HKLM\\SOFTWARE\\Bethesda Softworks\\FalloutNV";
constexpr const char* GOG = "HKLM\\SOFTWARE\\GOG.com\\Games\\1454587428";
constexpr const char* STEAM_USER = "HKCU\\Software\\Valve\\Steam";
constexpr const char* STEAM_MACHINE = "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam";

// data_dir only asks whether the file is there, so four bytes are enough to stand for the plugin.
void make_game(const fs::path& data) { write_bytes(data / "FalloutNV.esm", "TES4"); }

TEST(DataDir, GameFolderOrItsDataFolder) {
  TempDir t;
  make_game(t / "FNV/Data");
  EXPECT_EQ(data_dir(t / "FNV"), t / "FNV/Data");
  EXPECT_EQ(data_dir(t / "FNV/Data"), t / "FNV/Data");
  EXPECT_EQ(data_dir(t / "elsewhere"), std::nullopt);
  // Both: the folder itself wins.
  make_game(t / "FNV");
  EXPECT_EQ(data_dir(t / "FNV"), t / "FNV");
  // A folder named like the master is not the master.
  fs::create_directories(t / "odd/FalloutNV.esm");
  EXPECT_EQ(data_dir(t / "odd"), std::nullopt);
}

TEST(Registry, ValueLinesAreParsedFromRegOutput) {
  struct Case {
    const char* output;
    const char* name;
    std::optional<std::string> want;
  };
  // In the REG_DWORD case the first line has the right name but the wrong type, so the second line
  // answers. In the last case the type matches with nothing after it, which gives an empty string
  // and not nullopt.
  const Case cases[] = {
      {"\r\nHKEY_LOCAL_MACHINE\\x\r\n    Installed Path    REG_SZ    D:\\Games\\FNV\\  \r\n", "Installed Path",
       "D:\\Games\\FNV\\"},
      {"    SteamPath    REG_EXPAND_SZ    %ProgramFiles%\\Steam\r\n", "SteamPath", "%ProgramFiles%\\Steam"},
      {"    path    REG_DWORD    0x1\r\n    path    REG_SZ    E:\\GOG\r\n", "path", "E:\\GOG"},
      {"    Path    REG_SZ    E:\\GOG\r\n", "path", std::nullopt},  // letter case matters
      {"ERROR: The system was unable to find the specified registry key or value.\r\n", "path", std::nullopt},
      {"\xff\xfe junk \x01\x02", "path", std::nullopt},
      {"", "path", std::nullopt},
      {"    path    REG_SZ\r\n", "path", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_reg_value(c.output, c.name), c.want) << c.output;
}

TEST(Registry, NothingIsRunWithoutARegistry) {
  FakeSystem sys;
  // The value is registered before the first query, so the nullopt below comes from windows()
  // being false and not from a missing key.
  sys.registry[{RETAIL, "Installed Path"}] = reg_output(RETAIL, "Installed Path", "C:\\x");
  EXPECT_EQ(reg_value(sys, RETAIL, "Installed Path"), std::nullopt);
  EXPECT_TRUE(sys.captured.empty());
  sys.is_windows = true;
  EXPECT_EQ(reg_value(sys, RETAIL, "Installed Path"), "C:\\x");
  EXPECT_EQ(sys.captured.back(), (std::vector<std::string>{"reg", "query", RETAIL, "/v", "Installed Path"}));
}

TEST(Steam, LibraryPathsComeFromPathLinesOnly) {
  // Once C++ has unescaped the literal, the paths still hold doubled backslashes. The label line
  // has path only as its value, and pathological fails because the match includes the closing
  // quote.
  const char* vdf =
      "\"libraryfolders\"\n{\n"
      "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
      "\t\t\"apps\" { \"22380\" \"1\" }\n\t}\n"
      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t\t\"label\" \"path\"\n\t}\n"
      "  \"pathological\" \"x\"\n"
      "}\n";
  EXPECT_EQ(steam_library_paths(vdf),
            (std::vector<std::string>{"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary"}));
}

TEST(Steam, FoldersFromRegistryWithNeighbourRepeatsDropped) {
  TempDir t;
  fs::create_directories(t / "Steam");
  FakeSystem sys;
  sys.is_windows = true;
  std::string a = (t / "Steam").string();
  // components() drops the empty parts made by the double and trailing slashes, so both spellings
  // compare equal and only the first is kept.
  std::string b = t.path().string() + "//Steam/";  // the same folder, written otherwise
  sys.registry[{STEAM_USER, "SteamPath"}] = reg_output(STEAM_USER, "SteamPath", a);
  sys.registry[{STEAM_MACHINE, "InstallPath"}] = reg_output(STEAM_MACHINE, "InstallPath", b);
  EXPECT_EQ(steam_dirs(sys), std::vector<fs::path>{a});
  sys.registry[{STEAM_MACHINE, "InstallPath"}] = reg_output(STEAM_MACHINE, "InstallPath", (t / "missing").string());
  EXPECT_EQ(steam_dirs(sys), std::vector<fs::path>{a});
}

struct FindCase {
  const char* what;
  // Runs on a folder made fresh for its case, whose path is not known when the table is built;
  // that is why want is relative.
  std::function<void(const TempDir&, FakeSystem&)> setup;
  std::optional<std::string> want;  // below the temporary folder
};

TEST(FindGame, SearchOrder) {
  auto reg = [](FakeSystem& sys, const char* key, const char* name, const fs::path& value) {
    sys.registry[{key, name}] = reg_output(key, name, value.string());
  };
  const FindCase cases[] = {
      {"nothing anywhere", [](const TempDir&, FakeSystem&) {}, std::nullopt},
      {"retail in the native view only",
       [&](const TempDir& t, FakeSystem& sys) {
         make_game(t / "Retail/Data");
         reg(sys, RETAIL, "Installed Path", t / "Retail");
       },
       "Retail/Data"},
      {"a key naming a folder without the game is passed over",
       [&](const TempDir& t, FakeSystem& sys) {
         // The folder exists but lacks FalloutNV.esm, so data_dir gives nullopt and the loop moves
         // on through the keys to the GOG one, the last row.
         fs::create_directories(t / "Empty");
         make_game(t / "GOG");
         reg(sys, RETAIL_WOW, "Installed Path", t / "Empty");
         reg(sys, GOG, "path", t / "GOG");
       },
       "GOG"},
      {"registry junk and the game in Steam's own steamapps, no library list",
       [&](const TempDir& t, FakeSystem& sys) {
         // The line does not start with the value name, so parse_reg_value yields nullopt and the
         // search falls through to Steam.
         sys.registry[{RETAIL_WOW, "Installed Path"}] = "garbage \xff\r\n";
         make_game(t / "Steam/steamapps/common/Fallout New Vegas/Data");
         reg(sys, STEAM_USER, "SteamPath", t / "Steam");
       },
       "Steam/steamapps/common/Fallout New Vegas/Data"},
      {"a second library written with doubled backslashes",
       [&](const TempDir& t, FakeSystem& sys) {
         // Steam's folder has a library list but no game, so the hit can only come from the listed
         // library.
         fs::create_directories(t / "Steam/steamapps");
         make_game(t / "Lib/steamapps/common/Fallout New Vegas");
         reg(sys, STEAM_USER, "SteamPath", t / "Steam");
         write_bytes(t / "Steam/steamapps/libraryfolders.vdf",
                     "\"libraryfolders\"\n{\n \"1\"\n {\n  \"path\"  \"" + (t / "Lib").string() + "\"\n }\n}\n");
       },
       "Lib/steamapps/common/Fallout New Vegas"},
      {"an installer key before Steam",
       [&](const TempDir& t, FakeSystem& sys) {
         // Both installs would be accepted; the registry hit returns before steam_dirs is called.
         make_game(t / "Steam/steamapps/common/Fallout New Vegas");
         reg(sys, STEAM_USER, "SteamPath", t / "Steam");
         make_game(t / "Retail");
         reg(sys, RETAIL, "Installed Path", t / "Retail");
       },
       "Retail"},
  };
  for (const auto& c : cases) {
    TempDir t;
    FakeSystem sys;
    sys.is_windows = true;
    c.setup(t, sys);
    auto got = find_game(sys);
    if (c.want) {
      EXPECT_EQ(got, t / *c.want) << c.what;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.what;
    }
  }
}

TEST(FindGame, WithoutARegistryOnlyTheDefaultSteamFolderIsAsked) {
  FakeSystem sys;
  // reg_value returns before capture is called, which leaves DEFAULT_STEAM as the one candidate in
  // steam_dirs.
  EXPECT_EQ(find_game(sys), std::nullopt);
  EXPECT_TRUE(sys.captured.empty());
}

#ifdef _WIN32
bool under_wine() {
  // Wine's ntdll exports wine_get_version and the Windows one does not, so finding the symbol
  // tells them apart.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The installers' keys in the real registry (under Wine, the test prefix's),
// written with `reg add` and found by the game detection through `reg query`.
class RealRegistry : public ::testing::Test {
 protected:
  // remove_keys deletes these keys whole, with all their values; a key that a test writes has to
  // be listed here to be cleaned up.
  static constexpr const char* KEYS[] = {RETAIL_WOW, GOG};
  void SetUp() override { remove_keys(); }
  void TearDown() override { remove_keys(); }
  static void remove_keys() {
    for (const char* key : KEYS) capture_native("reg", {"delete", key, "/f"});
  }
  // Whether the value is there to read: writing below HKLM needs an
  // administrator on Windows itself; Wine lets anyone.
  static bool add(const char* key, const char* name, const fs::path& value) {
    // The outcome of this command is not looked at; reading the value back decides. The /f stops
    // reg from asking before it overwrites.
    capture_native("reg", {"add", key, "/v", name, "/t", "REG_SZ", "/d", path_text(value), "/f"});
    return reg_value(host_system(), key, name).has_value();
  }
};

TEST_F(RealRegistry, RetailAndGogKeysAreFound) {
  TempDir t;
  // ASCII names: Wine's reg prints to a pipe in the OEM code page.
  const fs::path gog = t / "GOG Games/Fallout New Vegas";
  make_game(gog);
  // Made now but not registered yet, so the first search must still answer with the GOG folder.
  make_game(t / "Steam Library/Retail copy/Data");
  System& sys = host_system();
  ASSERT_TRUE(sys.windows());
  if (!add(GOG, "path", gog)) {
    // Wine lets anyone write there: under it a missing key is a fault.
    ASSERT_FALSE(under_wine()) << "reg add wrote no key";
    GTEST_SKIP() << "no right to write below HKLM";
  }
  EXPECT_EQ(find_game(sys), gog);
  // The retail key comes first.
  EXPECT_EQ(reg_value(sys, GOG, "path"), path_text(gog));
  ASSERT_TRUE(add(RETAIL_WOW, "Installed Path", t / "Steam Library/Retail copy"));
  // The GOG key is still present, so this shows that RETAIL_WOW wins by its place in
  // INSTALLER_KEYS.
  EXPECT_EQ(find_game(sys), t / "Steam Library/Retail copy/Data");
  remove_keys();
  // Shows that remove_keys really deletes, which SetUp and TearDown rely on.
  EXPECT_EQ(reg_value(sys, GOG, "path"), std::nullopt);
}
#endif

}  // namespace
}  // namespace kzr::cooker
