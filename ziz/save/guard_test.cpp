/*
 * Checks the guard that refuses paths inside the game's user folders, mostly on a throwaway
 * profile below the temporary folder. GuardTest builds that profile and its verdict() runs the
 * check with fixed known folders and a fixed current folder, so these tests depend on neither the
 * real user's folders nor the process's state. The tests of the system's own folders change
 * environment variables, and one the current folder, and put them back afterwards. The last two
 * tests exist only on Windows, where the shell reports the folders and one folder opens under
 * several names.
 */
#include "ziz/save/guard.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "testing/cpu_time.hpp"
#include "testing/platform.hpp"
#include "ziz/base/path.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

using ziz::testing::SavedEnv;
using ziz::testing::set_env;
using ziz::testing::unset_env;

// Test paths are written as UTF-8 bytes. They go through these helpers because std::filesystem
// reads a narrow string in the platform's own encoding, which on Windows need not be UTF-8.
fs::path utf8_path(std::string_view s) { return ziz::path_of(s); }
std::string utf8_text(const fs::path& p) { return ziz::path_text(p); }

// A fresh folder holding a user profile:
//   root/Documents Ü/My Games/FalloutNV/Saves/Save 1.fos
//   root/Documents Ü/My Games/FalloutNV2/
//   root/Local/            (its FalloutNV folder does not exist yet)
//   root/Work/Sub/         (the current folder)
class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random number in the name keeps test processes that run side by side out of each other's
    // profile.
    root_ = fs::temp_directory_path() / fmt_name(rd());
    fs::create_directories(docs() / "My Games" / "FalloutNV" / "Saves");
    fs::create_directories(docs() / "My Games" / "FalloutNV2");
    fs::create_directories(root_ / "Local");
    fs::create_directories(cwd());
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(docs() / "My Games" / "FalloutNV" / "Saves" / "Save 1.fos") << "x";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up does not fail the test. Symbolic
    // links made by a test are removed as links and not followed.
    fs::remove_all(root_, ec);
  }

  static std::string fmt_name(unsigned v) { return "ziz-guard-" + std::to_string(v); }
  // The bytes are "Ü" in UTF-8. A letter outside ASCII makes the case-insensitive rows depend on
  // Unicode lower case, "\xC3\xBC", and not just on A to Z.
  fs::path docs() const { return root_ / utf8_path("Documents \xC3\x9C"); }
  fs::path cwd() const { return root_ / "Work" / "Sub"; }
  FixedKnownFolders folders() const { return {docs(), root_ / "Local"}; }

  // "" when the path may be used, else the reason.
  std::string verdict(const fs::path& p, const KnownFolders& f) const {
    // The current folder is passed in, so relative paths are judged from root/Work/Sub without
    // changing the process's own.
    auto r = check_outside_game_folders(p, f, cwd());
    if (r) return "";
    // A refusal hands back the path exactly as given, not its folded or lower-case form.
    EXPECT_EQ(r.error().path, p);
    return r.error().reason;
  }

  fs::path root_;
};

TEST_F(GuardTest, RefusesPathsInsideEachGuardedFolderAndAcceptsTheirNeighbours) {
  // The reason names the guarded folder as the known folders spell it, however the refused path
  // was spelled.
  const std::string docs_reason =
      "it is inside the original game's user folder " + utf8_text(docs() / "My Games" / "FalloutNV");
  const std::string local_reason =
      "it is inside the original game's user folder " + utf8_text(root_ / "Local" / "FalloutNV");
  const std::string r = utf8_text(root_);
  struct Case {
    std::string path;  // below the profile folder unless it starts with '.'
    const std::string* reason;
  };
  const std::string none;
  // For example, "My Games/Missing/../FalloutNV/not yet/there.ini" goes through a folder that does
  // not exist: ".." removes Missing from the text, what is left lies below FalloutNV, and it is
  // refused. "FalloutNV/.." folds to My Games, which is only the parent, and is accepted.
  // "FalloutNV.bak" and "FalloutNVx" share the leading letters but are other components.
  const Case cases[] = {
      {"Documents \xC3\x9C/My Games/FalloutNV", &docs_reason},
      {"Documents \xC3\x9C/My Games/FalloutNV/", &docs_reason},
      {"Documents \xC3\x9C/My Games/FalloutNV//Saves/Save 1.fos", &docs_reason},
      {"documents \xC3\xBC/my games/falloutnv/saves/save 1.fos", &docs_reason},
      {"DOCUMENTS \xC3\x9C/MY GAMES/FALLOUTNV", &docs_reason},
      {"Documents \xC3\x9C\\My Games\\FalloutNV\\Saves", &docs_reason},
      {"Documents \xC3\x9C/My Games\\FalloutNV\\", &docs_reason},
      {"Documents \xC3\x9C/My Games/./FalloutNV/Saves/../Saves/New/file.txt", &docs_reason},
      {"Documents \xC3\x9C/My Games/Missing/../FalloutNV/not yet/there.ini", &docs_reason},
      {"Documents \xC3\x9C/My Games/FalloutNV2/../FalloutNV/x", &docs_reason},
      {"Local/FalloutNV", &local_reason},
      {"local/falloutnv/RendererInfo.txt", &local_reason},
      {"Documents \xC3\x9C/My Games/FalloutNV2", &none},
      {"Documents \xC3\x9C/My Games/FalloutNV2/Saves/a.fos", &none},
      {"Documents \xC3\x9C/My Games/FalloutNV.bak", &none},
      {"Documents \xC3\x9C/My Games", &none},
      {"Documents \xC3\x9C/My Games/FalloutNV/..", &none},
      {"Local/FalloutNVx/a", &none},
      {"Local", &none},
      {"Work/FalloutNV", &none},
      // Relative to the current folder root/Work/Sub.
      {"../../Documents \xC3\x9C/My Games/FalloutNV/Saves", &docs_reason},
      {"./../../local/FalloutNV", &local_reason},
      {"FalloutNV", &none},
      {"../../Local/../Local/FalloutNV2", &none},
  };
  for (const auto& c : cases) {
    // Paths that start with '.' and the bare "FalloutNV" stay relative; the others are put below
    // the profile. From Work/Sub, "./../../local/FalloutNV" reaches the guarded folder, while
    // "FalloutNV" means Work/Sub/FalloutNV and is accepted.
    const fs::path p = c.path.starts_with('.') || c.path == "FalloutNV" ? utf8_path(c.path) : utf8_path(r + "/" + c.path);
    EXPECT_EQ(verdict(p, folders()), *c.reason) << c.path;
  }
}

TEST(GuardKeys, AFolderHoldsWholeComponentsBelowIt) {
  struct Case {
    std::string_view key, folder;
    bool inside;
  };
  // "d:/game/datax" starts with the folder's key but goes on with 'x' and not '/'. "d:/" already
  // ends in its separator, so none is looked for after it. The empty folder key is what "/"
  // becomes once path_comparison_key drops trailing slashes, which is why it holds everything.
  const Case cases[] = {
      {"d:/game/data/x", "d:/game/data", true}, {"d:/game/datax", "d:/game/data", false},
      {"d:/game/data", "d:/game/data", true},   {"d:/x", "d:/", true},
      {"/home/a", "/", true},                   {"/home/a", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(key_inside(c.key, c.folder), c.inside) << c.key << " in " << c.folder;
}

TEST_F(GuardTest, ANulCharacterEndsThePathAsItDoesForTheSystem) {
  // Opened, this path makes a new file in the guarded folder; its ".." come
  // after the NUL.
  const fs::path hidden = docs() / (std::string("My Games/FalloutNV/new.ini") + '\0' + "/../../../Outside.txt");
  // Were the NUL not the end, the three ".." would remove new.ini, FalloutNV and My Games, and the
  // path would pass as "Outside.txt" in the documents folder.
  EXPECT_NE(verdict(hidden, folders()), "");
  // The NUL is added as a character because a plain string literal would be cut short at it. Read
  // to its full length, the text would fold to "a/c".
  EXPECT_EQ(path_comparison_key(std::string("a/b") + '\0' + "/../c", std::nullopt), "a/b");
  EXPECT_EQ(verdict(root_ / (std::string("Work") + '\0' + "/FalloutNV"), folders()), "");
}

TEST_F(GuardTest, AnAbsentKnownFolderIsNotGuarded) {
  const fs::path save = docs() / "My Games" / "FalloutNV" / "Saves" / "Save 1.fos";
  const fs::path ini = root_ / "Local" / "FalloutNV" / "a.ini";
  // With the documents folder unknown, even an existing save is accepted, while the folder that is
  // still known keeps its guard. The ini file is refused although Local/FalloutNV was never
  // created: a guarded folder need not exist.
  EXPECT_EQ(verdict(save, FixedKnownFolders(std::nullopt, root_ / "Local")), "");
  EXPECT_NE(verdict(ini, FixedKnownFolders(std::nullopt, root_ / "Local")), "");
  EXPECT_NE(verdict(save, FixedKnownFolders(docs(), std::nullopt)), "");
  EXPECT_EQ(verdict(ini, FixedKnownFolders(docs(), std::nullopt)), "");
  EXPECT_EQ(verdict(save, FixedKnownFolders(std::nullopt, std::nullopt)), "");
}

TEST_F(GuardTest, WithoutACurrentFolderARelativePathIsComparedAsGiven) {
  // From Work/Sub this path would be refused. With no current folder the leading ".." have nothing
  // to remove and are dropped, so the key is "local/falloutnv", which lies in no absolute folder's
  // key.
  const auto r = check_outside_game_folders("../../Local/FalloutNV", folders(), std::nullopt);
  EXPECT_TRUE(r);
  // "." is dropped, ".." takes B away, the trailing slash goes and C becomes lower case.
  EXPECT_EQ(path_comparison_key("a/./B/../C/", std::nullopt), "a/c");
}

TEST_F(GuardTest, SymbolicLinksAreFollowed) {
  ZIZ_SKIP_ON_WINDOWS("making a symbolic link needs a privilege there");
  fs::create_directory_symlink(docs() / "My Games", root_ / "Games Link");
  // The link exists and resolves to My Games. Where the file system tells case apart, "falloutnv"
  // does not exist, so it is appended as text and matches only because keys are lower case.
  EXPECT_NE(verdict(root_ / "Games Link" / "falloutnv" / "new.txt", folders()), "");
  EXPECT_EQ(verdict(root_ / "Games Link" / "FalloutNV2", folders()), "");
}

// A script can hand over a path of many thousand components below folders that
// exist; the check resolves the existing part once and compares the rest as
// text, so it still answers at once, and still through links.
TEST_F(GuardTest, APathOfManyComponentsIsJudgedAtOnce) {
  std::string deep;
  // About 64,000 characters, far longer than a path the system opens, so the whole path can't be
  // resolved in one look-up.
  for (int i = 0; i < 32000; ++i) deep += "a/";
  deep += "x.ini";
  struct Case {
    fs::path base;
    bool refused;
  };
  std::vector<Case> cases = {{root_ / "Work", false}, {docs() / "My Games" / "FalloutNV" / "Saves", true}};
  if (!ziz::testing::ON_WINDOWS) {
    fs::create_directory_symlink(docs() / "My Games", root_ / "Games Link");
    // Here the existing part goes through a link, so comparing text alone would accept the path.
    cases.push_back({root_ / "Games Link" / "FalloutNV", true});
  }
  for (const Case& c : cases) {
    // Processor time, not time on the clock, so a busy machine does not fail the test.
    const auto started = ziz::testing::process_cpu_time();
    EXPECT_EQ(verdict(c.base / utf8_path(deep), folders()).empty(), !c.refused) << c.base;
    EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(5)) << c.base;
  }
  const std::string key = path_comparison_key(root_ / "Work" / utf8_path(deep), cwd());
  // The components that do not exist must all be in the key, in order. The message shows only the
  // first 80 bytes of a very long text.
  EXPECT_TRUE(key.ends_with("/work/" + deep)) << key.substr(0, 80);
}

// Restores the folder variables when a test has changed them.
struct SavedEnvironment {
  SavedEnv home{"HOME"}, documents{"XDG_DOCUMENTS_DIR"}, data{"XDG_DATA_HOME"};
};

TEST(SystemKnownFolders, FollowXdgThenHome) {
  ZIZ_SKIP_ON_WINDOWS("the XDG folders; Windows asks the shell for its known folders");
  const SavedEnvironment saved;
  set_env("HOME", "/home/courier");
  unset_env("XDG_DOCUMENTS_DIR");
  // A relative XDG_DATA_HOME is ignored, so the answer falls back to .local/share below HOME.
  set_env("XDG_DATA_HOME", "relative/ignored");
  // The same object is asked again after each change of the variables, so its answers must follow
  // the environment and not be kept from the first call.
  const auto& f = system_known_folders();
  EXPECT_EQ(f.documents(), fs::path("/home/courier/Documents"));
  EXPECT_EQ(f.local_app_data(), fs::path("/home/courier/.local/share"));
  set_env("XDG_DOCUMENTS_DIR", "/data/docs");
  set_env("XDG_DATA_HOME", "/data/share");
  EXPECT_EQ(f.documents(), fs::path("/data/docs"));
  EXPECT_EQ(f.local_app_data(), fs::path("/data/share"));
  unset_env("HOME");
  unset_env("XDG_DOCUMENTS_DIR");
  unset_env("XDG_DATA_HOME");
  // With neither the variables nor HOME there is no folder to name; game_user_folders then leaves
  // it out.
  EXPECT_EQ(f.documents(), std::nullopt);
  EXPECT_EQ(f.local_app_data(), std::nullopt);
}

TEST_F(GuardTest, TheUsersOwnFoldersAndCurrentFolderByDefault) {
  ZIZ_SKIP_ON_WINDOWS("the folders come from the XDG variables; WindowsKnownFoldersAreGuarded covers Windows");
  const SavedEnvironment saved;
  set_env("XDG_DOCUMENTS_DIR", utf8_text(docs()));
  set_env("XDG_DATA_HOME", utf8_text(root_ / "Local"));
  // The current folder belongs to the whole process. It is changed only around the two calls and
  // put back before the first assertion, so a failure cannot leave later tests in a folder that
  // TearDown removes.
  const fs::path before = fs::current_path();
  fs::current_path(cwd());
  const auto relative = check_outside_game_folders("../../Local/FalloutNV/x.ini");
  const auto beside = check_outside_game_folders("../../Local/FalloutNV2/x.ini");
  fs::current_path(before);
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().reason,
            "it is inside the original game's user folder " + utf8_text(root_ / "Local" / "FalloutNV"));
  EXPECT_TRUE(beside);
  EXPECT_FALSE(check_outside_game_folders(docs() / "MY GAMES" / "FalloutNV"));
}

#ifdef _WIN32
// The folders the shell reports (under Wine: the prefix's own user folders)
// are guarded, whatever letter case a path spells them in.
TEST(SystemKnownFolders, WindowsKnownFoldersAreGuarded) {
  const auto& f = system_known_folders();
  const auto docs = f.documents();
  const auto local = f.local_app_data();
  // The cases below dereference both folders, so the test has to stop here if one is missing.
  ASSERT_TRUE(docs && local);
  EXPECT_TRUE(docs->is_absolute()) << utf8_text(*docs);
  EXPECT_TRUE(local->is_absolute()) << utf8_text(*local);
  struct Case {
    fs::path path;
    // The guarded folder the reason must name, or nothing when the path is accepted.
    std::optional<fs::path> refused_for;
  };
  // These are the user's real folders. The test only asks for a verdict and creates nothing in
  // them.
  const Case cases[] = {
      {*docs / "My Games" / "FalloutNV" / "Saves" / "Save 1.fos", *docs / "My Games" / "FalloutNV"},
      {*docs / "my games" / "FALLOUTNV" / "FalloutPrefs.ini", *docs / "My Games" / "FalloutNV"},
      {*local / "FalloutNV" / "plugins.txt", *local / "FalloutNV"},
      {utf8_path(utf8_text(*local) + "/FalloutNV/../FalloutNV/x"), *local / "FalloutNV"},
      {*docs / "My Games" / "FalloutNV2" / "a.fos", std::nullopt},
      {*local / "FalloutNV.bak", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = check_outside_game_folders(c.path);
    if (!c.refused_for) {
      EXPECT_TRUE(r) << utf8_text(c.path);
      continue;
    }
    ASSERT_FALSE(r) << utf8_text(c.path);
    EXPECT_EQ(r.error().reason, "it is inside the original game's user folder " + utf8_text(*c.refused_for));
  }
}

// The system opens a folder by more names than the one on disk: with a
// trailing period, by its short name, or behind a "\\?\" or "\\.\"
// prefix. Each reaches the guarded folder, and is refused as it is.
TEST_F(GuardTest, EveryNameTheSystemOpensTheFolderByIsRefused) {
  const fs::path game = docs() / "My Games" / "FalloutNV";
  const std::wstring g = game.native();
  std::wstring short_name(MAX_PATH, L'\0');
  // Returns the length without the closing NUL, or 0 on failure, so resize() below trims the
  // buffer to the name itself. The folder must exist for this call; SetUp has made it.
  const DWORD n = GetShortPathNameW(g.c_str(), short_name.data(), MAX_PATH);
  ASSERT_GT(n, 0u);
  short_name.resize(n);
  const std::string docs_reason = "it is inside the original game's user folder " + utf8_text(game);
  struct Case {
    fs::path path;
    std::string reason;
  };
  // Some of the files exist and some do not, so a name has to lead to the folder even when only
  // the folder is on disk. The last row is the neighbour: "FalloutNV2." loses its period, becomes
  // FalloutNV2 and stays accepted.
  const Case cases[] = {
      {fs::path(g + L".") / "Saves" / "Save 1.fos", docs_reason},
      {fs::path(g + L".") / "new.ini", docs_reason},
      {fs::path(short_name) / "Saves" / "new.fos", docs_reason},
      {fs::path(L"\\\\?\\" + g) / "Saves" / "Save 1.fos", docs_reason},
      {fs::path(L"\\\\.\\" + g) / "Saves" / "new.fos", docs_reason},
      {fs::path(g + L"2.") / "a.fos", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(verdict(c.path, folders()), c.reason) << utf8_text(c.path);
}
#endif

}  // namespace
}  // namespace ziz::save
