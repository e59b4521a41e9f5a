#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_writes.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/platform.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/path.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// A file system that ignores letter case (Windows) finds a file by the
// spelling asked for and keeps it; there the answer must name the same file.
bool names_file(const std::optional<fs::path>& got, const fs::path& want) {
  if (!got) return false;
  if (testing::ON_WINDOWS) return fs::equivalent(*got, want);
  return *got == want;
}
using script::ScriptValue;

fs::path fresh_folder(std::string_view what) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / fmt::format("ziz_{}_{:08x}", what, rd());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void put(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

FileBytes bytes_of(std::string_view s) { return FileBytes(s.begin(), s.end()); }

// Restores the empty settings after each test.
class FilesTest : public ::testing::Test {
 protected:
  fs::path top = fresh_folder("files");
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(top, ec);
  }
};

TEST(PathKey, SlashesLeadingSeparatorsAndCase) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/Meshes/Armor/Foo.NIF", "meshes\\armor\\foo.nif"},
      {"\\\\\\", ""},
      {"//A/B", "a\\b"},
      {"a//B/", "a\\\\b\\"},
      {"\xC3\x89t\xC3\xA9/X", "\xC3\x89t\xC3\xA9\\x"},  // only A to Z are lowered
  };
  for (auto [path, key] : cases) EXPECT_EQ(backslash_path(path), key) << path;
}

TEST(RelativePath, JoinsOrdinaryPiecesAndRefusesTheRest) {
  const fs::path root = fs::path("data");
  struct Case {
    std::string_view path;
    std::optional<fs::path> joined;
  };
  const Case cases[] = {
      {"Textures\\x.dds", root / "Textures" / "x.dds"},
      {"a//b/", root / "a" / "b"},
      {"", root},
      {"a b/x.ini", root / "a b" / "x.ini"},
      {"\\x", std::nullopt},
      {"/x", std::nullopt},
      {"x:y", std::nullopt},
      {"C:\\x", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {".\\a", std::nullopt},
      {"a/.", std::nullopt},
      {"..", std::nullopt},
      // Windows trims trailing dots and blanks, so these could climb.
      {"a\\.. \\b", std::nullopt},
      {"a\\...\\b", std::nullopt},
      {"x.", std::nullopt},
      // Devices answer in every folder on Windows.
      {"CON", std::nullopt},
      {"sub/nul.txt", std::nullopt},
      {"Com1.ini", std::nullopt},
      {"lpt9", std::nullopt},
      {"console.ini", root / "console.ini"},
      {"com10", root / "com10"},
      // Superscript 1 to 3 name ports too; superscript 4 does not.
      {"COM\xC2\xB9.txt", std::nullopt},
      {"sub/LPT\xC2\xB2", std::nullopt},
      {"com\xC2\xB3 .ini", std::nullopt},
      {"COM\xE2\x81\xB4", root / path_of("COM\xE2\x81\xB4")},
      {std::string_view("a\0b", 3), std::nullopt},
      // A write's temporary file, in any case.
      {"a.txt.7.tmp~", std::nullopt},
      {"Sub/X.TMP~/y", std::nullopt},
      {"a.txt.7.tmp", root / "a.txt.7.tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_relative_path(root, c.path), c.joined) << c.path;
  EXPECT_EQ(check_relative_path({}, "a/b"), fs::path("a") / "b");
}

// A tree of two roots:
//   A/Meshes/Armor/Foo.nif, A/readme.txt, A/Thing/ (a folder)
//   Data/meshes/clutter/cup.nif, Data/Only.txt
class LookupTest : public FilesTest {
 protected:
  fs::path a = top / "A";
  fs::path data = top / "Game" / "Data";
  void SetUp() override {
    put(a / "Meshes" / "Armor" / "Foo.nif", "foo");
    put(a / "readme.txt", "read");
    fs::create_directories(a / "Thing");
    put(data / "meshes" / "clutter" / "cup.nif", "cup");
    put(data / "Only.txt", "only");
    put(data / "Thing", "thing file");
  }
  void use_roots(std::optional<std::size_t> folder_roots = std::nullopt, std::shared_ptr<const ExistsHook> hook = {}) {
    FileSettings s;
    s.roots = {a, data};
    s.folder_root_count = folder_roots;
    s.exists_hook = std::move(hook);
    set_file_settings(std::move(s));
  }
};

TEST_F(LookupTest, FoldersAndFilesIgnoreLetterCase) {
  EXPECT_TRUE(names_file(find_folder_ignoring_case(a, "meshes/ARMOR"), a / "Meshes" / "Armor"));
  EXPECT_EQ(find_folder_ignoring_case(a, "meshes/ARMOR/foo.nif"), std::nullopt);
  EXPECT_EQ(find_folder_ignoring_case(a, ""), a);
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "README.TXT"), a / "readme.txt"));
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "MESHES\\armor\\FOO.NIF"), a / "Meshes" / "Armor" / "Foo.nif"));
  EXPECT_EQ(find_file_ignoring_case(a, "thing"), std::nullopt);  // a folder
  EXPECT_EQ(find_file_ignoring_case(a, "Meshes/"), std::nullopt);
  EXPECT_EQ(find_file_ignoring_case(a, "..\\A\\readme.txt"), std::nullopt);
  EXPECT_TRUE(names_file(locate_in_root(data, "Meshes/Clutter/Cup.NIF"), data / "meshes" / "clutter" / "cup.nif"));
  EXPECT_TRUE(names_file(locate_in_root(data, "Meshes//Clutter"), data / "meshes" / "clutter"));
}

TEST_F(LookupTest, DataFilesComeFromTheFirstRootThatReads) {
  use_roots();
  EXPECT_EQ(find_mod_file("MESHES\\ARMOR\\FOO.NIF"), bytes_of("foo"));
  EXPECT_EQ(find_mod_file("meshes/clutter/CUP.nif"), bytes_of("cup"));
  // A's "Thing" is a folder: Data's file of that name answers.
  EXPECT_EQ(find_mod_file("thing"), bytes_of("thing file"));
  EXPECT_EQ(read_mod_file("thing"), bytes_of("thing file"));
  EXPECT_EQ(find_mod_file("../Game/Data/Only.txt"), std::nullopt);
  EXPECT_TRUE(mod_file_exists("only.TXT"));
  EXPECT_FALSE(mod_file_exists("Thing/x"));
  EXPECT_FALSE(mod_file_exists("..\\A\\readme.txt"));
}

TEST_F(LookupTest, FolderRootCountLimitsPathsWithAFolderPart) {
  const fs::path b = top / "B";
  put(b / "sub" / "b.txt", "b");
  put(b / "bare.txt", "bare");
  auto no = std::make_shared<const ExistsHook>([](std::string_view) { return false; });
  FileSettings s;
  s.roots = {a, b, data};
  s.folder_root_count = 1;
  s.exists_hook = no;
  set_file_settings(s);
  EXPECT_EQ(search_roots(s), (std::vector<fs::path>{a, data}));
  EXPECT_EQ(roots_for_path(s, "bare.txt"), (std::vector<fs::path>{a, b, data}));
  EXPECT_EQ(find_mod_file("sub/b.txt"), std::nullopt);
  EXPECT_EQ(find_mod_file("bare.txt"), bytes_of("bare"));
  // Without the hook, or with a count that reaches the last root, all roots.
  s.exists_hook = nullptr;
  EXPECT_EQ(search_roots(s).size(), 3u);
  s.exists_hook = no;
  s.folder_root_count = 3;
  EXPECT_EQ(search_roots(s).size(), 3u);
}

TEST_F(LookupTest, TheHostAnswersThroughItsHooks) {
  auto asked = std::make_shared<std::vector<std::string>>();
  FileSettings s;
  s.roots = {a, data};
  s.exists_hook = std::make_shared<const ExistsHook>([](std::string_view p) { return p == "Host\\X.ini"; });
  s.read_hook = std::make_shared<const ReadHook>([asked](std::string_view p) -> std::optional<FileBytes> {
    asked->emplace_back(p);
    return bytes_of("host");
  });
  s.list_hook = std::make_shared<const ListHook>([](std::string_view key) -> std::vector<std::string> {
    if (key != "meshes\\anims") return {};
    return {"meshes\\anims\\a.kf", "meshes\\anims\\", "meshes\\anims\\sub\\b.kf", "short"};
  });
  set_file_settings(s);
  EXPECT_TRUE(mod_file_exists("Host\\X.ini"));
  EXPECT_EQ(read_mod_file("Host/X.ini"), bytes_of("host"));
  EXPECT_EQ(read_mod_file("Host/Y.ini"), std::nullopt);  // the exists hook says no
  EXPECT_EQ(*asked, std::vector<std::string>{"Host\\X.ini"});
  EXPECT_EQ(find_mod_file_or_host("Nowhere.txt"), bytes_of("host"));
  EXPECT_EQ(host_folder_listing(s, "Meshes/Anims"), (std::vector<std::string>{"a.kf", "sub\\b.kf"}));
  s.list_hook = nullptr;
  EXPECT_TRUE(host_folder_listing(s, "Meshes/Anims").empty());
}

// A path the rules refuse is missing for the host's exists hook as well: it
// is never asked about one.
TEST_F(LookupTest, RefusedPathsNeverReachTheExistsHook) {
  auto asked = std::make_shared<std::vector<std::string>>();
  FileSettings s;
  s.roots = {a, data};
  s.exists_hook = std::make_shared<const ExistsHook>([asked](std::string_view p) {
    asked->emplace_back(p);
    return true;
  });
  s.read_hook = std::make_shared<const ReadHook>([](std::string_view) -> std::optional<FileBytes> { return bytes_of("host"); });
  set_file_settings(s);
  for (std::string_view refused : {"..\\Data\\Textures\\a.dds", "\\Config\\My.ini", "C:x.ini", "a/./b", "nul"}) {
    EXPECT_FALSE(mod_file_exists(refused)) << refused;
    EXPECT_EQ(read_mod_file(refused), std::nullopt) << refused;
  }
  EXPECT_TRUE(asked->empty()) << asked->front();
  EXPECT_TRUE(mod_file_exists("Textures/a.dds"));
  EXPECT_EQ(read_mod_file("Textures/a.dds"), bytes_of("host"));
  EXPECT_EQ(*asked, (std::vector<std::string>{"Textures/a.dds", "Textures\\a.dds"}));
}

// A write goes over the file that a look-up without case finds, through the
// folders it finds, and keeps the path's spelling past them.
TEST_F(LookupTest, WritesGoWhereTheLookupWithoutCaseFinds) {
  struct Case {
    std::string_view path;
    fs::path location;
  };
  const Case cases[] = {
      {"MESHES/armor/FOO.NIF", a / "Meshes" / "Armor" / "Foo.nif"},
      {"meshes/ARMOR/New.nif", a / "Meshes" / "Armor" / "New.nif"},
      {"meshes/New/Sub/x.nif", a / "Meshes" / "New" / "Sub" / "x.nif"},
      {"Thing", a / "Thing"},  // a folder: the write will fail there
      {"README.txt", a / "readme.txt"},
  };
  // Windows keeps the spelling asked for, which names the same entries.
  auto same_place = [](const std::optional<fs::path>& got, const fs::path& want) {
    if (!got) return false;
    if (testing::ON_WINDOWS) return iequals(path_text(*got), path_text(want));
    return *got == want;
  };
  for (const Case& c : cases) EXPECT_TRUE(same_place(write_location(a, c.path), c.location)) << c.path;
  EXPECT_EQ(write_location(a, "../x"), std::nullopt);
}

// A folder's names are kept between look-ups, yet what another program
// makes, renames or removes there is found, or no longer found, at once:
// the folder's stamp moves with each change. Only a change in the same step
// of the file system's clock as one of the layer's own changes there may
// wait until that step has surely passed (two seconds at most).
TEST_F(LookupTest, KeptFolderNamesFollowChangesMadeBehindTheirBack) {
  ZIZ_SKIP_ON_WINDOWS("its file system finds every spelling of a name without a look-up");
  using namespace std::chrono_literals;
  // Changed long ago: its names, once listed, are kept.
  fs::last_write_time(a, fs::file_time_type::clock::now() - 1h);
  ASSERT_TRUE(names_file(find_file_ignoring_case(a, "README.TXT"), a / "readme.txt"));
  EXPECT_EQ(find_file_ignoring_case(a, "LATER.TXT"), std::nullopt);
  put(a / "Later.txt", "later");
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "LATER.TXT"), a / "Later.txt"));
  EXPECT_TRUE(names_file(locate_in_root(a, "later.TXT"), a / "Later.txt"));
  fs::rename(a / "Later.txt", a / "Moved.txt");
  EXPECT_EQ(find_file_ignoring_case(a, "LATER.TXT"), std::nullopt);
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "moved.TXT"), a / "Moved.txt"));
  fs::remove(a / "readme.txt");
  EXPECT_EQ(find_file_ignoring_case(a, "README.TXT"), std::nullopt);
  // A folder made where a file was is found as a folder, the file no more.
  fs::remove(a / "Moved.txt");
  fs::create_directories(a / "Moved.txt");
  EXPECT_EQ(find_file_ignoring_case(a, "MOVED.txt"), std::nullopt);
  EXPECT_TRUE(names_file(find_folder_ignoring_case(a, "moved.TXT"), a / "Moved.txt"));

  // Right after a change of the layer's own, within the same step perhaps.
  put(a / "Own.txt", "own");
  note_entry_made(a / "Own.txt");
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "own.TXT"), a / "Own.txt"));
  put(a / "Racing.txt", "racing");
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (!find_file_ignoring_case(a, "RACING.txt") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(names_file(find_file_ignoring_case(a, "RACING.txt"), a / "Racing.txt"));
  fs::remove(a / "Own.txt");
  note_entry_removed(a / "Own.txt");
  EXPECT_EQ(find_file_ignoring_case(a, "own.TXT"), std::nullopt);
}

TEST_F(FilesTest, UnsetSettingsFindNothing) {
  put(top / "NVSE" / "Plugins" / "TTW.ini", "x");
  EXPECT_EQ(find_mod_file("NVSE\\Plugins\\TTW.ini"), std::nullopt);
  EXPECT_FALSE(mod_file_exists("NVSE\\Plugins\\TTW.ini"));
  EXPECT_TRUE(walk_mod_folder("NVSE", true).empty());
  EXPECT_TRUE(read_ini_files("NVSE").empty());
  EXPECT_EQ(last_root(), std::nullopt);
  EXPECT_FALSE(may_write_path(top / "x.ini"));
}

// The write rule: below the write folder, never in the game folder (the last
// root and its parent), never in the game's user folders, links resolved.
TEST_F(FilesTest, WritesStayBelowTheWriteFolderAndOutOfTheGame) {
  ZIZ_SKIP_ON_WINDOWS("the user folders come from the XDG variables");
  const testing::SavedEnv saved_data{"XDG_DATA_HOME"}, saved_docs{"XDG_DOCUMENTS_DIR"};
  testing::set_env("XDG_DATA_HOME", path_text(top / "Local"));
  testing::set_env("XDG_DOCUMENTS_DIR", path_text(top / "Docs"));
  const fs::path game = top / "Game";
  const fs::path w = top / "Write";
  fs::create_directories(w);
  fs::create_directories(top / "Outside");
  fs::create_directories(game / "Data");
  fs::create_directory_symlink(top / "Outside", w / "out");
  fs::create_directory_symlink(game / "Data", w / "data link");
  FileSettings s;
  s.roots = {top / "Mods", game / "Data"};
  s.write_folder = w;
  set_file_settings(s);
  struct Case {
    fs::path path;
    bool allowed;
  };
  const Case cases[] = {
      {w / "x.ini", true},
      {w / "sub" / "new" / "x.ini", true},
      {w, false},
      {w / "out" / "x.ini", false},        // a link out of the write folder
      {w / "data link" / "x.ini", false},  // a link into the Data folder
      {w / ".." / "x.ini", false},
      {top / "WriteX" / "x.ini", false},
      {game / "Data" / "x.ini", false},
      {game / "x.ini", false},
      {top / "Local" / "FalloutNV" / "x.ini", false},
      {top / "Docs" / "My Games" / "FalloutNV" / "Saves" / "x.fos", false},
  };
  for (const Case& c : cases) EXPECT_EQ(may_write_path(c.path), c.allowed) << c.path;

  // A write folder inside the game folder or the user folder allows nothing.
  for (const fs::path& inside : {game / "Mine", game / "Data" / "Mine", top / "Local" / "FalloutNV" / "Mine"}) {
    s.write_folder = inside;
    set_file_settings(s);
    EXPECT_FALSE(may_write_path(inside / "x.ini")) << inside;
  }
  // "D:\Game\Data" holds "D:\Game\Data\x.ini" but not "D:\Game\DataX\x.ini".
  s.roots = {top / "G" / "Data"};
  s.write_folder = top;
  set_file_settings(s);
  EXPECT_FALSE(may_write_path(top / "G" / "Data" / "x.ini"));
  EXPECT_FALSE(may_write_path(top / "G" / "x.ini"));
  EXPECT_TRUE(may_write_path(top / "GX" / "x.ini"));
  EXPECT_TRUE(may_write_path(top / "G2" / "Data" / "x.ini"));
  EXPECT_FALSE(may_write_path(top / "Local" / "FalloutNV" / "x.ini"));
  EXPECT_TRUE(may_write_path(top / "Local" / "Other" / "x.ini"));
}

TEST_F(FilesTest, RootsThatAreNotUnicodeRefuseWrites) {
  ZIZ_SKIP_ON_WINDOWS("a file name that is not UTF-8 is a POSIX matter");
  FileSettings s;
  s.roots = {top / fs::path(std::string("bad\xFF"))};
  s.write_folder = top / "W";
  set_file_settings(s);
  EXPECT_FALSE(may_write_path(top / "W" / "x.ini"));
}

// Two roots with overlapping folders, a link back up and host entries.
//   A/Anims/Foo/a.kf, A/Anims/B.kf, A/Anims/c.kf, A/Anims/a.kf
//   A/Anims/Sub/x.kf, A/Anims/Sub/up -> A/Anims
//   Data/anims/foo/A.KF, Data/anims/foo/b.kf
class WalkTest : public FilesTest {
 protected:
  fs::path a = top / "A";
  fs::path data = top / "Game" / "Data";
  void SetUp() override {
    put(a / "Anims" / "Foo" / "a.kf", "1");
    put(a / "Anims" / "B.kf", "2");
    put(a / "Anims" / "c.kf", "3");
    put(a / "Anims" / "a.kf", "4");
    put(a / "Anims" / "Sub" / "x.kf", "5");
    put(data / "anims" / "foo" / "A.KF", "6");
    put(data / "anims" / "foo" / "b.kf", "7");
    FileSettings s;
    s.roots = {a, data};
    s.list_hook = std::make_shared<const ListHook>([](std::string_view key) -> std::vector<std::string> {
      return {std::string(key) + "\\host.kf", std::string(key) + "\\deep\\h.kf", std::string(key) + "\\b.kf"};
    });
    set_file_settings(s);
  }
};

TEST_F(WalkTest, EachNameOnceEarlierRootsFirstSorted) {
  EXPECT_EQ(walk_mod_folder("anims\\FOO", false), (std::vector<std::string>{"a.kf", "b.kf", "host.kf"}));
  EXPECT_EQ(walk_mod_folder("Anims", false), (std::vector<std::string>{"a.kf", "B.kf", "c.kf", "host.kf"}));
  EXPECT_EQ(walk_mod_folder("Anims", true),
            (std::vector<std::string>{"a.kf", "B.kf", "c.kf", "deep\\h.kf", "Foo\\a.kf", "foo\\b.kf", "host.kf",
                                      "Sub\\x.kf"}));
  EXPECT_EQ(walk_mod_folder("nowhere", true).size(), 3u);  // the host's entries alone
  EXPECT_TRUE(walk_mod_folder("..\\A", true).empty());
}

TEST_F(WalkTest, ALinkLoopIsWalkedOnce) {
  ZIZ_SKIP_ON_WINDOWS("making a symbolic link needs a privilege there");
  fs::create_directory_symlink(a / "Anims", a / "Anims" / "Sub" / "up");
  fs::create_directory_symlink(a / "Anims" / "Sub", a / "Anims" / "Foo" / "side");
  const std::vector<std::string> names = walk_mod_folder("anims", true);
  EXPECT_EQ(std::ranges::count(names, std::string("Sub\\x.kf")), 1);
  EXPECT_EQ(std::ranges::count(names, std::string("Foo\\side\\x.kf")), 1);
  EXPECT_EQ(names.size(), 9u);
}

// INI folders: A/Tweaks/Tweaks.INI, A/Tweaks/.ini, A/Tweaks/ini,
// A/Tweaks/a.ini.bak, A/Tweaks/x.ini/ (a folder); Data/tweaks/tweaks.ini,
// Data/tweaks/zeta.ini (41 E9), Data/tweaks/Bom.ini (EF BB BF 41).
TEST_F(FilesTest, IniFoldersAcrossRootsAndTheHost) {
  const fs::path a = top / "A", data = top / "Game" / "Data";
  put(a / "Tweaks" / "Tweaks.INI", "from A");
  put(a / "Tweaks" / ".ini", "dot");
  put(a / "Tweaks" / "ini", "no");
  put(a / "Tweaks" / "a.ini.bak", "no");
  fs::create_directories(a / "Tweaks" / "x.ini");
  put(data / "tweaks" / "tweaks.ini", "from Data");
  put(data / "tweaks" / "zeta.ini", "A\xE9");
  put(data / "tweaks" / "Bom.ini", "\xEF\xBB\xBF" "A");
  auto asked = std::make_shared<std::vector<std::string>>();
  FileSettings s;
  s.roots = {a, top / "B", data};
  s.folder_root_count = 0;
  s.exists_hook = std::make_shared<const ExistsHook>([](std::string_view) { return false; });
  s.list_hook = std::make_shared<const ListHook>([](std::string_view key) -> std::vector<std::string> {
    return {std::string(key) + "\\host.ini", std::string(key) + "\\zeta.ini", std::string(key) + "\\sub\\s.ini",
            std::string(key) + "\\Host.INI", std::string(key) + "\\Zeta.ini", std::string(key) + "\\HOST.ini"};
  });
  s.read_hook = std::make_shared<const ReadHook>([asked](std::string_view p) -> std::optional<FileBytes> {
    asked->emplace_back(p);
    return bytes_of("h\xE9");
  });
  set_file_settings(s);
  // Only the last root is searched (count 0): the host fills in, each name
  // once without case (Zeta.ini is the disk's zeta.ini, HOST.ini host.ini).
  EXPECT_EQ(read_ini_files("Tweaks"), (std::vector<IniFile>{{"Bom.ini", "A"},
                                                             {"host.ini", "h\xC3\xA9"},
                                                             {"tweaks.ini", "from Data"},
                                                             {"zeta.ini", "A\xC3\xA9"}}));
  EXPECT_EQ(*asked, std::vector<std::string>{"tweaks\\host.ini"});
  const std::vector<fs::path> both = {a, data};
  EXPECT_EQ(read_ini_files_on_disk(both, "TWEAKS"), (std::vector<IniFile>{{".ini", "dot"},
                                                                          {"Bom.ini", "A"},
                                                                          {"Tweaks.INI", "from A"},
                                                                          {"zeta.ini", "A\xC3\xA9"}}));
}

TEST(Texts, Latin1AndByteOrderMarks) {
  EXPECT_EQ(latin1_to_string(bytes_of("A\xE9\xFF")), "A\xC3\xA9\xC3\xBF");
  EXPECT_EQ(string_to_latin1("A\xC3\xA9"), bytes_of("A\xE9"));
  EXPECT_EQ(string_to_latin1("\xE2\x82\xAC"), bytes_of("\xE2\x82\xAC"));  // above U+00FF: UTF-8
  EXPECT_EQ(string_to_latin1("\xE9"), bytes_of("\xE9"));                  // a stray byte stays
  // Pairs that are no character stay byte for byte, wherever a text of ASCII
  // runs around them breaks; the size is counted without making the bytes.
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"0123456\xC3\xA9" "89abcdef", "0123456\xE9" "89abcdef"},
      {"01234567\xC2\x80", "01234567\x80"},
      {"\xC3", "\xC3"},
      {"\xC3" "A\xC3\xC3\xA9", "\xC3" "A\xC3\xE9"},
      {"\xC0\x80\xC3\xA9\xA9", "\xC0\x80\xE9\xA9"},
      {"abcdefghijklmnop\xE2\x82\xAC", "abcdefghijklmnop\xE2\x82\xAC"},
  };
  for (auto [text, bytes] : texts) {
    EXPECT_EQ(string_to_latin1(text), bytes_of(bytes)) << text;
    EXPECT_EQ(latin1_size(text), bytes.size()) << text;
  }
  const std::pair<std::string_view, std::string_view> boms[] = {
      {"\xEF\xBB\xBF" "a", "a"},
      {"\xC3\xAF\xC2\xBB\xC2\xBF" "a", "a"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
  };
  for (auto [in, out] : boms) EXPECT_EQ(strip_bom(std::string(in)), out);
}

TEST(Texts, ArgumentsAndValuesAsText) {
  const std::vector<ScriptValue> args = {ScriptValue::num(5),     ScriptValue::num(0.5), ScriptValue::num(-0.0),
                                         ScriptValue::num(1e21),  ScriptValue::str("s"), ScriptValue::ref(0x14),
                                         ScriptValue::array(3),   ScriptValue::num(std::nan(""))};
  const std::optional<std::string> want[] = {"5", "0.5", "-0", "1000000000000000000000", "s",
                                             std::nullopt, std::nullopt, "NaN"};
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(arg_text(args, i), want[i]) << i;
  EXPECT_EQ(arg_text(args, args.size()), std::nullopt);

  const std::pair<ScriptValue, std::string_view> values[] = {
      {ScriptValue::num(3), "3"},       {ScriptValue::num(-12), "-12"},
      {ScriptValue::num(2.5), "2.5"},   {ScriptValue::num(-0.0), "0"},
      {ScriptValue::num(1e15), "1000000000000000"},
      {ScriptValue::ref(0x14), "00000014"}, {ScriptValue::ref(0xABCDEF01), "ABCDEF01"},
      {ScriptValue::str("t"), "t"},     {ScriptValue::array(7), ""},
  };
  for (const auto& [v, text] : values) EXPECT_EQ(value_text(v), text);
}

TEST(Texts, LengthPrefixedStrings) {
  const FileBytes b = {0x00, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
  EXPECT_TRUE(contains_prefixed_string(b, "abc"));
  EXPECT_FALSE(contains_prefixed_string(b, "ab"));
  EXPECT_FALSE(contains_prefixed_string(b, ""));
  EXPECT_FALSE(contains_prefixed_string(FileBytes{0x03, 0, 0}, "abc"));
}

}  // namespace
}  // namespace ziz::game
