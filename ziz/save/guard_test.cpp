#include "ziz/save/guard.hpp"

#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

namespace ziz::save {
namespace {

namespace fs = std::filesystem;

fs::path utf8_path(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string utf8_text(const fs::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A fresh folder holding a user profile:
//   root/Documents Ü/My Games/FalloutNV/Saves/Save 1.fos
//   root/Documents Ü/My Games/FalloutNV2/
//   root/Local/            (its FalloutNV folder does not exist yet)
//   root/Work/Sub/         (the current folder)
class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / fmt_name(rd());
    fs::create_directories(docs() / "My Games" / "FalloutNV" / "Saves");
    fs::create_directories(docs() / "My Games" / "FalloutNV2");
    fs::create_directories(root_ / "Local");
    fs::create_directories(cwd());
    std::ofstream(docs() / "My Games" / "FalloutNV" / "Saves" / "Save 1.fos") << "x";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static std::string fmt_name(unsigned v) { return "ziz-guard-" + std::to_string(v); }
  fs::path docs() const { return root_ / fs::path("Documents \xC3\x9C"); }
  fs::path cwd() const { return root_ / "Work" / "Sub"; }
  FixedKnownFolders folders() const { return {docs(), root_ / "Local"}; }

  // "" when the path may be used, else the reason.
  std::string verdict(const fs::path& p, const KnownFolders& f) const {
    auto r = check_outside_game_folders(p, f, cwd());
    if (r) return "";
    EXPECT_EQ(r.error().path, p);
    return r.error().reason;
  }

  fs::path root_;
};

TEST_F(GuardTest, RefusesPathsInsideEachGuardedFolderAndAcceptsTheirNeighbours) {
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
    const fs::path p = c.path.starts_with('.') || c.path == "FalloutNV" ? utf8_path(c.path) : utf8_path(r + "/" + c.path);
    EXPECT_EQ(verdict(p, folders()), *c.reason) << c.path;
  }
}

TEST_F(GuardTest, ANulCharacterEndsThePathAsItDoesForTheSystem) {
  // Opened, this path makes a new file in the guarded folder; its ".." come
  // after the NUL.
  const fs::path hidden = docs() / (std::string("My Games/FalloutNV/new.ini") + '\0' + "/../../../Outside.txt");
  EXPECT_NE(verdict(hidden, folders()), "");
  EXPECT_EQ(path_comparison_key(std::string("a/b") + '\0' + "/../c", std::nullopt), "a/b");
  EXPECT_EQ(verdict(root_ / (std::string("Work") + '\0' + "/FalloutNV"), folders()), "");
}

TEST_F(GuardTest, AnAbsentKnownFolderIsNotGuarded) {
  const fs::path save = docs() / "My Games" / "FalloutNV" / "Saves" / "Save 1.fos";
  const fs::path ini = root_ / "Local" / "FalloutNV" / "a.ini";
  EXPECT_EQ(verdict(save, FixedKnownFolders(std::nullopt, root_ / "Local")), "");
  EXPECT_NE(verdict(ini, FixedKnownFolders(std::nullopt, root_ / "Local")), "");
  EXPECT_NE(verdict(save, FixedKnownFolders(docs(), std::nullopt)), "");
  EXPECT_EQ(verdict(ini, FixedKnownFolders(docs(), std::nullopt)), "");
  EXPECT_EQ(verdict(save, FixedKnownFolders(std::nullopt, std::nullopt)), "");
}

TEST_F(GuardTest, WithoutACurrentFolderARelativePathIsComparedAsGiven) {
  const auto r = check_outside_game_folders("../../Local/FalloutNV", folders(), std::nullopt);
  EXPECT_TRUE(r);
  EXPECT_EQ(path_comparison_key("a/./B/../C/", std::nullopt), "a/c");
}

#ifndef _WIN32
TEST_F(GuardTest, SymbolicLinksAreFollowed) {
  fs::create_directory_symlink(docs() / "My Games", root_ / "Games Link");
  EXPECT_NE(verdict(root_ / "Games Link" / "falloutnv" / "new.txt", folders()), "");
  EXPECT_EQ(verdict(root_ / "Games Link" / "FalloutNV2", folders()), "");
}

// Restores the folder variables when a test has changed them.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (auto& e : vars_)
      if (const char* v = std::getenv(e.name)) e.saved = v;
  }
  ~SavedEnvironment() {
    for (auto& e : vars_) {
      if (e.saved)
        ::setenv(e.name, e.saved->c_str(), 1);
      else
        ::unsetenv(e.name);
    }
  }

 private:
  struct Var {
    const char* name;
    std::optional<std::string> saved;
  };
  Var vars_[3] = {{"HOME", {}}, {"XDG_DOCUMENTS_DIR", {}}, {"XDG_DATA_HOME", {}}};
};

TEST(SystemKnownFolders, FollowXdgThenHome) {
  const SavedEnvironment saved;
  ::setenv("HOME", "/home/courier", 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  const auto& f = system_known_folders();
  EXPECT_EQ(f.documents(), fs::path("/home/courier/Documents"));
  EXPECT_EQ(f.local_app_data(), fs::path("/home/courier/.local/share"));
  ::setenv("XDG_DOCUMENTS_DIR", "/data/docs", 1);
  ::setenv("XDG_DATA_HOME", "/data/share", 1);
  EXPECT_EQ(f.documents(), fs::path("/data/docs"));
  EXPECT_EQ(f.local_app_data(), fs::path("/data/share"));
  ::unsetenv("HOME");
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(f.documents(), std::nullopt);
  EXPECT_EQ(f.local_app_data(), std::nullopt);
}

TEST_F(GuardTest, TheUsersOwnFoldersAndCurrentFolderByDefault) {
  const SavedEnvironment saved;
  ::setenv("XDG_DOCUMENTS_DIR", utf8_text(docs()).c_str(), 1);
  ::setenv("XDG_DATA_HOME", utf8_text(root_ / "Local").c_str(), 1);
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
#endif

}  // namespace
}  // namespace ziz::save
