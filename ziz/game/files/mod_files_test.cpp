#include "ziz/game/files/mod_files.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/platform.hpp"
#include "ziz/base/path.hpp"
#include "ziz/game/actors/karma_title.hpp"
#include "ziz/game/files/file_io.hpp"
#include "ziz/game/files/game_root_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/lazy_tables.hpp"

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

FileBytes bytes_of(std::string_view s) { return FileBytes(s.begin(), s.end()); }

void put(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::optional<FileBytes> on_disk(const fs::path& p) { return read_file_bytes(p); }

std::size_t files_below(const fs::path& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) ++n;
  return n;
}

// A game folder Game/ with its Data folder, a mod root before it, and a
// write folder Write/ beside the game.
class StoreTest : public ::testing::Test {
 protected:
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_store_{:08x}", rd());
    fs::create_directories(p);
    return p;
  }();
  fs::path mods = top / "Mods";
  fs::path game = top / "Game";
  fs::path data = game / "Data";
  fs::path write = top / "Write";

  void SetUp() override {
    fs::create_directories(mods);
    fs::create_directories(data);
  }
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(top, ec);
  }
  void install(bool with_write_folder, std::optional<fs::path> config = std::nullopt) {
    FileSettings s;
    s.roots = {mods, data};
    if (with_write_folder) s.write_folder = write;
    s.config_folder = std::move(config);
    set_file_settings(std::move(s));
  }
};

TEST_F(StoreTest, WithoutAWriteFolderWritesLiveInTheStoreAlone) {
  install(false);
  ModFileState state;
  EXPECT_TRUE(write_data_text(state, "Config/My.ini", "[A]\r\nx=\xC3\xA9\r\n"));
  EXPECT_EQ(state.written_texts.at("config\\my.ini"), "[A]\r\nx=\xC3\xA9\r\n");
  EXPECT_EQ(state.written_bytes.at("config\\my.ini"), bytes_of("[A]\r\nx=\xE9\r\n"));
  EXPECT_EQ(read_data_text(state, "CONFIG\\my.INI"), "[A]\r\nx=\xC3\xA9\r\n");
  // One key for both spellings; the second write replaces the first.
  EXPECT_TRUE(write_data_text(state, "A/B.txt", "one"));
  EXPECT_TRUE(write_data_text(state, "a\\b.TXT", "two"));
  EXPECT_EQ(state.written_texts.size(), 2u);
  EXPECT_EQ(state.written_texts.at("a\\b.txt"), "two");
  // Game-root keys never meet Data keys.
  EXPECT_TRUE(write_game_root_text(state, "Data\\x.txt", "root"));
  EXPECT_EQ(state.written_texts.at("<root>\\data\\x.txt"), "root");
  EXPECT_EQ(read_data_text(state, "x.txt"), std::nullopt);
  EXPECT_EQ(read_game_root_text(state, "config/my.ini"), std::nullopt);
  EXPECT_EQ(files_below(top), 0u);
}

TEST_F(StoreTest, RefusedPathsChangeNothing) {
  install(true);
  ModFileState state;
  for (std::string_view bad : {"..\\x.ini", "/x.ini", "\\x.ini", "C:x.ini", "a/./x.ini", "con.ini"}) {
    EXPECT_FALSE(write_data_text(state, bad, "t")) << bad;
    EXPECT_FALSE(write_game_root_text(state, bad, "t")) << bad;
    EXPECT_FALSE(write_game_root_bytes(state, bad, bytes_of("t"))) << bad;
    EXPECT_FALSE(delete_game_root_file(state, bad)) << bad;
    EXPECT_EQ(read_data_text(state, bad), std::nullopt) << bad;
    EXPECT_EQ(read_game_root_bytes(state, bad), std::nullopt) << bad;
  }
  EXPECT_TRUE(state.written_texts.empty());
  EXPECT_FALSE(fs::exists(write));
}

// Game-root files live below the write folder's GameRoot, so no Data path
// may lead there: it would be one disk file under two keys.
TEST_F(StoreTest, DataPathsIntoTheGameRootFolderAreRefused) {
  install(true);
  ModFileState state;
  ASSERT_TRUE(write_game_root_text(state, "notes.txt", "game root"));
  for (std::string_view into : {"GameRoot/notes.txt", "gameroot\\notes.txt", "GAMEROOT//notes.txt", "GameRoot"}) {
    EXPECT_FALSE(write_data_text(state, into, "data")) << into;
    EXPECT_EQ(read_data_text(state, into), std::nullopt) << into;
  }
  EXPECT_EQ(on_disk(write / "GameRoot" / "notes.txt"), bytes_of("game root"));
  EXPECT_EQ(read_game_root_text(state, "notes.txt"), "game root");
  for (std::string_view beside : {"GameRootX/notes.txt", "a/GameRoot/notes.txt"}) {
    EXPECT_TRUE(write_data_text(state, beside, "data")) << beside;
    EXPECT_EQ(read_data_text(state, beside), "data") << beside;
  }
}

// A file that exists under another spelling is written over, not given a
// second copy; the readers find it under either spelling.
TEST_F(StoreTest, WritesGoOverTheFileOfAnotherSpelling) {
  install(true);
  {
    ModFileState state;
    ASSERT_TRUE(write_data_text(state, "Config/mymod.ini", "one"));
    ASSERT_TRUE(write_data_text(state, "CONFIG/MyMod.ini", "two"));
    ASSERT_TRUE(write_game_root_text(state, "Notes/a.txt", "one"));
    ASSERT_TRUE(write_game_root_text(state, "notes/A.TXT", "two"));
  }
  EXPECT_EQ(files_below(write), 2u);
  EXPECT_EQ(on_disk(write / "Config" / "mymod.ini"), bytes_of("two"));
  EXPECT_EQ(on_disk(write / "GameRoot" / "Notes" / "a.txt"), bytes_of("two"));
  FileSettings s = file_settings();
  s.roots = {write, mods, data};
  set_file_settings(s);
  ModFileState next;
  EXPECT_EQ(read_data_text(next, "Config/MYMOD.ini"), "two");
  EXPECT_EQ(read_game_root_text(next, "NOTES/a.Txt"), "two");
}

// A write's temporary file is made afresh under a name no script can give:
// files that scripts named like temporaries, and temporaries left behind by
// writes that never ended, stay as they are whatever writes follow. (Each
// write takes the next number of a count kept by the process; the names
// below cover the numbers the writes of this test take.)
TEST_F(StoreTest, TemporariesNeverTakeAnotherFilesPlace) {
  install(true);
  ModFileState state;
  for (int n = 600; n < 1200; ++n)
    ASSERT_TRUE(write_game_root_text(state, fmt::format("a.txt.{}.tmp", n), fmt::format("mine {}", n)));
  for (int n = 600; n < 1300; n += 2) put(write / "GameRoot" / fmt::format("a.txt.{}.tmp~", n), "left over");
  EXPECT_FALSE(write_game_root_text(state, "a.txt.600.tmp~", "x"));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_game_root_text(state, "a.txt", fmt::format("{}", i))) << i;
  for (int n = 600; n < 1200; ++n)
    ASSERT_EQ(on_disk(write / "GameRoot" / fmt::format("a.txt.{}.tmp", n)), bytes_of(fmt::format("mine {}", n))) << n;
  for (int n = 600; n < 1300; n += 2)
    ASSERT_EQ(on_disk(write / "GameRoot" / fmt::format("a.txt.{}.tmp~", n)), bytes_of("left over")) << n;
  EXPECT_EQ(on_disk(write / "GameRoot" / "a.txt"), bytes_of("19"));
  EXPECT_EQ(files_below(write), 600u + 350u + 1u);
}

// A script may name a path of many thousand components; the write check and the
// write answer at once, and leave nothing behind.
TEST_F(StoreTest, APathOfManyComponentsIsRefusedAtOnce) {
  install(true);
  fs::create_directories(write);
  std::string deep;
  for (int i = 0; i < 32000; ++i) deep += "a/";
  deep += "x.txt";
  ModFileState state;
  const auto started = ziz::testing::process_cpu_time();
  EXPECT_TRUE(may_write_path(write / "GameRoot" / path_of(deep)));
  EXPECT_FALSE(write_game_root_text(state, deep, "x"));  // no system opens a path this long
  EXPECT_FALSE(write_data_text(state, deep, "x"));
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(5));
  EXPECT_TRUE(state.written_texts.empty());
  // POSIX refuses the whole path at once; Windows may make some folders of it.
  if (!testing::ON_WINDOWS) {
    EXPECT_TRUE(fs::is_empty(write));
  }
}

// What a game writes is on disk byte for byte, and a new game reads it back
// from there: ISO-8859-1 for INI files, UTF-8 for JSON, with no drift over
// repeated edits.
TEST_F(StoreTest, WritesReachTheDiskAndReadBackInANewGame) {
  install(true);
  {
    ModFileState state;
    ASSERT_TRUE(write_data_text(state, "Config/Mine.ini", "k=Caf\xC3\xA9"));
    ASSERT_TRUE(write_game_root_text(state, "foo/bar.txt", "\xE2\x82\xAC"));
    ASSERT_TRUE(write_game_root_text(state, "doc.json", "\"\xC3\xA9\"", FileEncoding::utf8));
    ASSERT_TRUE(write_game_root_bytes(state, "raw.bin", bytes_of("A\xE9")));
    EXPECT_EQ(state.written_texts.at("<root>\\raw.bin"), "A\xC3\xA9");
    EXPECT_EQ(read_game_root_bytes(state, "RAW.BIN"), bytes_of("A\xE9"));
    ASSERT_TRUE(write_game_root_bytes(state, "utf8.txt", bytes_of("\xEF\xBB\xBF\xC3\xA9")));
    ASSERT_TRUE(write_game_root_text(state, "latin1.txt", "\xC3\xA9"));
  }
  EXPECT_EQ(on_disk(write / "Config" / "Mine.ini"), bytes_of("k=Caf\xE9"));
  EXPECT_EQ(on_disk(write / "GameRoot" / "foo" / "bar.txt"), bytes_of("\xE2\x82\xAC"));
  EXPECT_EQ(on_disk(write / "GameRoot" / "doc.json"), bytes_of("\"\xC3\xA9\""));
  EXPECT_EQ(files_below(write), 6u);  // no temporary is left

  // A host that serves the write folder as a root; a fresh store.
  FileSettings s = file_settings();
  s.roots = {write, mods, data};
  set_file_settings(s);
  ModFileState next;
  std::optional<std::string> text = read_data_text(next, "Config\\Mine.ini");
  ASSERT_EQ(text, "k=Caf\xC3\xA9");
  for (int edit = 0; edit < 3; ++edit) {
    ASSERT_TRUE(write_data_text(next, "Config/Mine.ini", *text));
    ModFileState later;
    text = read_data_text(later, "Config/Mine.ini");
  }
  EXPECT_EQ(on_disk(write / "Config" / "Mine.ini"), bytes_of("k=Caf\xE9"));
  EXPECT_EQ(read_game_root_text(next, "foo/bar.txt"), "\xC3\xA2\xC2\x82\xC2\xAC");
  EXPECT_EQ(read_game_root_utf8(next, "DOC.json"), "\"\xC3\xA9\"");
  // The store and the disk give a UTF-8 reader the same text.
  {
    ModFileState same;
    ASSERT_TRUE(write_game_root_bytes(same, "utf8.txt", bytes_of("\xEF\xBB\xBF\xC3\xA9")));
    ASSERT_TRUE(write_game_root_text(same, "latin1.txt", "\xC3\xA9"));
    ASSERT_TRUE(write_game_root_text(same, "doc.json", "\"\xC3\xA9\"", FileEncoding::utf8));
    for (const auto& [file, utf8] : {std::pair{"utf8.txt", "\xC3\xA9"}, std::pair{"latin1.txt", "\xEF\xBF\xBD"},
                                     std::pair{"doc.json", "\"\xC3\xA9\""}}) {
      EXPECT_EQ(read_game_root_utf8(same, file), utf8) << file;
      EXPECT_EQ(read_game_root_utf8(ModFileState{}, file), utf8) << file;
    }
  }
  const auto info = game_root_file_info(next, "Foo/Bar.txt");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 3u);
  EXPECT_TRUE(names_file(info->location, write / "GameRoot" / "foo" / "bar.txt"));
}

TEST_F(StoreTest, AWriteFolderInsideTheGameRefusesEveryWrite) {
  FileSettings s;
  s.roots = {mods, data};
  s.write_folder = game / "Written";
  set_file_settings(s);
  ModFileState state;
  EXPECT_FALSE(write_data_text(state, "x.ini", "a"));
  EXPECT_FALSE(write_game_root_text(state, "x.txt", "a"));
  EXPECT_TRUE(state.written_texts.empty());
  EXPECT_FALSE(fs::exists(game / "Written"));
}

TEST_F(StoreTest, ALinkOutOfTheWriteFolderIsNotFollowed) {
  ZIZ_SKIP_ON_WINDOWS("making a symbolic link needs a privilege there");
  install(true);
  fs::create_directories(write);
  fs::create_directories(top / "Outside");
  fs::create_directory_symlink(top / "Outside", write / "Sub");
  put(top / "Outside" / "victim.ini", "keep");
  ModFileState state;
  EXPECT_FALSE(write_data_text(state, "Sub/new.ini", "x"));
  EXPECT_FALSE(write_data_text(state, "Sub/victim.ini", "x"));
  // Nor is a link below GameRoot followed by a delete.
  fs::create_directories(write / "GameRoot");
  fs::create_directory_symlink(top / "Outside", write / "GameRoot" / "Sub");
  EXPECT_FALSE(delete_game_root_file(state, "Sub/victim.ini"));
  EXPECT_EQ(files_below(top / "Outside"), 1u);
  EXPECT_EQ(on_disk(top / "Outside" / "victim.ini"), bytes_of("keep"));
}

TEST_F(StoreTest, OversizedWritesAreRefused) {
  install(false);
  ModFileState state;
  EXPECT_FALSE(write_data_text(state, "big.txt", std::string(MOD_FILE_WRITE_LIMIT + 1, 'x')));
  EXPECT_TRUE(state.written_texts.empty());
  EXPECT_EQ(state.written_size, 0u);
}

// An append adds its bytes at the end of the file on disk: a second name
// linked to the same file sees them, where a whole write would have put a
// new file in its place. A disk file that is not the one the store holds
// (changed or replaced since) gets the whole text instead, a link included.
TEST_F(StoreTest, AppendsGoInPlaceAndKeepTheWriteRules) {
  install(true);
  ModFileState state;
  const fs::path log = write / "GameRoot" / "Logs" / "a.log";
  ASSERT_TRUE(append_game_root_text(state, "Logs/a.log", "one", "\n"));  // no separator before the first text
  EXPECT_EQ(on_disk(log), bytes_of("one"));
  fs::create_hard_link(log, top / "alias.log");
  ASSERT_TRUE(append_game_root_text(state, "logs\\A.LOG", "caf\xC3\xA9", "\n"));
  EXPECT_EQ(on_disk(top / "alias.log"), bytes_of("one\ncaf\xE9"));
  EXPECT_EQ(read_game_root_text(state, "Logs/a.log"), "one\ncaf\xC3\xA9");
  EXPECT_EQ(state.written_size, 8u);

  put(log, "changed behind its back");
  ASSERT_TRUE(append_game_root_text(state, "Logs/a.log", "!"));
  EXPECT_EQ(on_disk(log), bytes_of("one\ncaf\xE9!"));
  if (!testing::ON_WINDOWS) {  // making a symbolic link needs a privilege there
    // A link is replaced by the file, never written through; one that leads
    // out of the write folder refuses the append.
    const fs::path beside = write / "GameRoot" / "Logs" / "beside.log";
    put(beside, "one\ncaf\xE9!");
    fs::remove(log);
    fs::create_symlink(beside, log);
    ASSERT_TRUE(append_game_root_text(state, "Logs/a.log", "?"));
    EXPECT_FALSE(fs::is_symlink(log));
    EXPECT_EQ(on_disk(log), bytes_of("one\ncaf\xE9!?"));
    EXPECT_EQ(on_disk(beside), bytes_of("one\ncaf\xE9!"));
    put(top / "Outside" / "victim.log", "one\ncaf\xE9!?");
    fs::remove(log);
    fs::create_symlink(top / "Outside" / "victim.log", log);
    EXPECT_FALSE(append_game_root_text(state, "Logs/a.log", "?"));
    EXPECT_EQ(on_disk(top / "Outside" / "victim.log"), bytes_of("one\ncaf\xE9!?"));
    EXPECT_EQ(read_game_root_text(state, "Logs/a.log"), "one\ncaf\xC3\xA9!?");
  }
  // A file that exists on disk only is read first, as a write after a read
  // would take it.
  put(write / "GameRoot" / "old.txt", "old");
  ASSERT_TRUE(append_game_root_text(state, "OLD.txt", "new", "\n"));
  EXPECT_EQ(on_disk(write / "GameRoot" / "old.txt"), bytes_of("old\nnew"));

  const Result<void> refused = append_game_root_text(state, "../x.txt", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "\"../x.txt\" is not a file a script may write");
}

// An append that would make a file larger than a written file may be fails
// with the reason and leaves the file, on disk and in the store, as it was;
// one that reaches the limit exactly is written.
TEST_F(StoreTest, AnAppendPastTheLimitWritesNothing) {
  install(true);
  ModFileState state;
  ASSERT_TRUE(write_game_root_text(state, "big.txt", std::string(MOD_FILE_WRITE_LIMIT - 2, 'x')));
  const Result<void> past = append_game_root_text(state, "big.txt", "ab", "\n");
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message,
            fmt::format("appending 3 bytes to \"big.txt\" would make it {} bytes, past the {} bytes a written file may hold",
                        MOD_FILE_WRITE_LIMIT + 1, MOD_FILE_WRITE_LIMIT));
  EXPECT_EQ(fs::file_size(write / "GameRoot" / "big.txt"), MOD_FILE_WRITE_LIMIT - 2);
  EXPECT_EQ(state.written_texts.at("<root>\\big.txt").size(), MOD_FILE_WRITE_LIMIT - 2);
  EXPECT_EQ(state.written_size, MOD_FILE_WRITE_LIMIT - 2);
  ASSERT_TRUE(append_game_root_text(state, "big.txt", "a", "\n"));
  EXPECT_EQ(fs::file_size(write / "GameRoot" / "big.txt"), MOD_FILE_WRITE_LIMIT);
  EXPECT_EQ(state.written_size, MOD_FILE_WRITE_LIMIT);
}

TEST_F(StoreTest, DeletesTakeTheStoreEntryAndTheCopyBelowTheWriteFolder) {
  install(true);
  put(write / "GameRoot" / "OnDisk.ini", "d");
  put(game / "game.ini", "d");
  put(write / "beside.ini", "d");
  ModFileState state;
  EXPECT_FALSE(delete_game_root_file(state, "never.ini"));
  EXPECT_FALSE(delete_game_root_file(state, "game.ini"));  // the game folder is not below the write folder
  EXPECT_TRUE(fs::exists(game / "game.ini"));
  EXPECT_FALSE(delete_game_root_file(state, "beside.ini"));  // a Data file of the write folder is another file
  EXPECT_TRUE(fs::exists(write / "beside.ini"));
  EXPECT_TRUE(delete_game_root_file(state, "ondisk.INI"));
  EXPECT_FALSE(fs::exists(write / "GameRoot" / "OnDisk.ini"));
  ASSERT_TRUE(write_game_root_text(state, "New/x.ini", "n"));
  ASSERT_TRUE(write_data_text(state, "New/x.ini", "data"));
  EXPECT_TRUE(delete_game_root_file(state, "new\\X.ini"));
  EXPECT_EQ(state.written_texts.size(), 1u);
  EXPECT_EQ(state.written_size, 4u);
  EXPECT_EQ(read_data_text(state, "New/x.ini"), "data");
  EXPECT_FALSE(fs::exists(write / "GameRoot" / "New" / "x.ini"));
  EXPECT_TRUE(fs::exists(write / "New" / "x.ini"));
}

TEST_F(StoreTest, DataReadsTryTheConfigFolderThenTheRootsThenTheHost) {
  const fs::path config = top / "Cfg";
  put(config / "Foo" / "x.ini", "from config");
  put(mods / "Config" / "Foo" / "x.ini", "from mods");
  put(data / "Config" / "Foo" / "y.ini", "from data");
  put(data / "bom.ini", "\xEF\xBB\xBF" "A");
  install(false, config);
  ModFileState state;
  EXPECT_EQ(read_data_text(state, "Config\\Foo\\x.ini"), "from config");
  EXPECT_EQ(read_data_text(state, "Config/Foo/y.ini"), "from data");
  EXPECT_EQ(read_data_text(state, "bom.ini"), "\xC3\xAF\xC2\xBB\xC2\xBF" "A");
  EXPECT_EQ(read_game_root_utf8(state, "Data/bom.ini"), "A");
  // Data\ paths of game-root reads find Data files, written ones first.
  ASSERT_TRUE(write_data_text(state, "NVSE/x.ini", "written"));
  EXPECT_EQ(read_game_root_bytes(state, "Data\\NVSE\\x.ini"), bytes_of("written"));
  EXPECT_EQ(read_game_root_bytes(state, "data\\"), std::nullopt);
  EXPECT_EQ(read_game_root_text(state, "Data/Config/Foo/y.ini"), "from data");
}

TEST_F(StoreTest, FileInfoReportsTheWrittenLength) {
  set_file_settings({});
  ModFileState state;
  EXPECT_EQ(game_root_file_info(state, "x.txt"), std::nullopt);
  ASSERT_TRUE(write_game_root_text(state, "x.txt", "\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(game_root_file_info(state, "X.TXT"), (GameRootFileInfo{3, std::nullopt}));
  // Its bytes are one a character, which read as UTF-8 are no text.
  EXPECT_EQ(read_game_root_utf8(state, "x.TXT"), "\xEF\xBF\xBDt\xEF\xBF\xBD");
}

TEST_F(StoreTest, WrittenIniFilesJoinTheFolder) {
  put(data / "Tweaks" / "INIs" / "Old.ini", "disk");
  put(data / "Tweaks" / "INIs" / "Same.INI", "disk");
  install(false);
  ModFileState state;
  ASSERT_TRUE(write_data_text(state, "Tweaks/INIs/New.ini", "\xEF\xBB\xBFnew"));
  ASSERT_TRUE(write_data_text(state, "Tweaks/INIs/same.ini", "written"));
  ASSERT_TRUE(write_data_text(state, "Tweaks/INIs/Sub/x.ini", "deeper"));
  ASSERT_TRUE(write_data_text(state, "Tweaks/INIs/notes.txt", "no"));
  EXPECT_EQ(ini_files_with_written(state, "Tweaks\\INIs\\"),
            (std::vector<IniFile>{{"new.ini", "new"}, {"Old.ini", "disk"}, {"same.ini", "written"}}));
  set_file_settings({});
  EXPECT_EQ(ini_files_with_written(state, "tweaks/inis"),
            (std::vector<IniFile>{{"new.ini", "new"}, {"same.ini", "written"}}));
}

TEST_F(StoreTest, TheTtwIniIsReadAgainAfterAWrite) {
  put(data / "NVSE" / "Plugins" / "TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=Disk\n");
  install(false);
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  EXPECT_EQ(karma_titles_table(g).good.at(5), "Disk");
  ASSERT_TRUE(write_game_root_text(g.mod_files, "NVSE/Plugins/TTW.ini", "[Karma Titles]\nsKarmicTitleGood5=Root\n"));
  EXPECT_EQ(karma_titles_table(g).good.at(5), "Disk");  // a game-root file is another file
  ASSERT_TRUE(write_data_text(g.mod_files, "nvse/plugins/ttw.INI", "[Karma Titles]\nsKarmicTitleGood5=H\xC3\xA9ros\n"));
  EXPECT_EQ(karma_titles_table(g).good.at(5), "H\xC3\xA9ros");
  Game fresh = cooked->new_game();
  EXPECT_TRUE(fresh.mod_files.written_texts.empty());
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The system's append: onto the file the caller holds only, within the
// limit, and whole or not at all.
class FileAppends : public ::testing::Test {
 protected:
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_append_{:08x}", rd());
    fs::create_directories(p);
    return p;
  }();
  fs::path file = top / "f.txt";
  void SetUp() override { put(file, "abc"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(top, ec);
  }
};

TEST_F(FileAppends, OnlyOntoTheFileHeldAndWithinTheLimit) {
  const FileBytes more = bytes_of("de");
  EXPECT_EQ(append_to_file(file, more, 3, 5), Appended::appended);
  EXPECT_EQ(on_disk(file), bytes_of("abcde"));
  EXPECT_EQ(append_to_file(file, more, 3, 100), Appended::not_as_held);
  EXPECT_EQ(append_to_file(top / "missing.txt", more, 0, 100), Appended::not_as_held);
  EXPECT_FALSE(fs::exists(top / "missing.txt"));
  const Result<Appended> past = append_to_file(file, more, 5, 6);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message, fmt::format("appending 2 bytes to {} would make it 7 bytes, past the 6 bytes a "
                                              "written file may hold",
                                              path_text(file)));
  EXPECT_EQ(on_disk(file), bytes_of("abcde"));
  if (!testing::ON_WINDOWS) {  // making a symbolic link needs a privilege there
    fs::create_symlink(file, top / "link.txt");
    EXPECT_EQ(append_to_file(top / "link.txt", more, 5, 100), Appended::not_as_held);
    EXPECT_EQ(on_disk(file), bytes_of("abcde"));
  }
}

// A write that the system stops part way (here at a size limit on the
// process's files) takes out what went in.
TEST_F(FileAppends, AWriteStoppedPartWayLeavesTheFileAsItWas) {
  ZIZ_SKIP_ON_WINDOWS("the file size limit of a process is a POSIX resource limit");
#ifndef _WIN32
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*const old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 5;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Result<Appended> stopped = append_to_file(file, bytes_of("defgh"), 3, 100);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().message.starts_with(fmt::format("appending to {} failed: ", path_text(file))))
      << stopped.error().message;
  EXPECT_EQ(on_disk(file), bytes_of("abc"));
#endif
}

}  // namespace
}  // namespace ziz::game
