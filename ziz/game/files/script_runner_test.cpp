#include "ziz/game/files/script_runner.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// A Data folder of its own with the scripts folder in it, and a host reader
// that counts what it is asked for.
class ScriptRunner : public ::testing::Test {
 protected:
  // One folder per test: ctest runs the tests of this file side by side.
  fs::path data = fs::path(::testing::TempDir()) /
                  ("script_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::path scripts = data / "nvse" / "plugins" / "scripts";
  std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({});
  Game g = cooked->new_game();

  void SetUp() override {
    fs::remove_all(data);
    fs::create_directories(scripts);
    FileSettings s;
    s.roots = {data};
    auto log = asked;
    s.read_hook = std::make_shared<const ReadHook>(
        [log](std::string_view path) -> std::optional<FileBytes> {
          log->emplace_back(path);
          return std::nullopt;
        });
    set_file_settings(std::move(s));
  }
  void TearDown() override {
    set_file_settings(FileSettings{});
    fs::remove_all(data);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(scripts / name, std::ios::binary) << bytes;
  }
};

TEST_F(ScriptRunner, AFileIsCompiledOnceByItsNameInAnyCase) {
  write("Greet.txt", "scn Greet\nBegin GameMode\n  set RunsA to 1\nEnd\n");
  const auto first = script_runner(g, "Greet.TXT");
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ((*first)->header.unit_name, "ScriptRunner\\Greet.TXT");
  fs::remove(scripts / "Greet.txt");  // not read again
  const auto again = script_runner(g, "GREET.TXT");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(g.script_runner_units.size(), 1u);
}

TEST_F(ScriptRunner, EightBitTextIsWindows1252) {
  write("old.txt", "scn Old\n; caf\xE9\nBegin GameMode\nEnd\n");
  const auto unit = script_runner(g, "old.txt");
  ASSERT_TRUE(unit.has_value()) << unit.error();
  ASSERT_TRUE((*unit)->header.source.has_value());
  EXPECT_NE((*unit)->header.source->find("caf\xC3\xA9"), std::string::npos);
}

TEST_F(ScriptRunner, FailuresAreKeptForTheGame) {
  const auto missing = script_runner(g, "later.txt");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "the file could not be read");
  EXPECT_EQ(*asked, (std::vector<std::string>{"nvse\\plugins\\scripts\\later.txt"}));
  write("later.txt", "scn Later\nBegin GameMode\nEnd\n");
  EXPECT_EQ(script_runner(g, "later.txt").error(), "the file could not be read");

  write("bad.txt", "scn Bad\nBegin GameMode\n  set NoSuchGlobal to 1\nEnd\n");
  const auto bad = script_runner(g, "bad.txt");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("line 3: ")) << bad.error();
}

// The name is held to the rule of every path a script gives the file layer:
// no root, no drive, no "." or ".." piece.
TEST_F(ScriptRunner, NamesTheFileLayerRefusesReadNothing) {
  struct Case {
    const char* name;
    bool asked;  // whether the host reader is asked at all
  };
  const Case cases[] = {
      {"..\\..\\Fallout.ini", false}, {"\\Windows\\win.ini", false},  {"/etc/passwd", false},
      {"C:\\x.txt", false},           {"sub\\..\\..\\x.txt", false}, {"sub\\..\\x.txt", false},
      {"sub/./x.txt", false},          {"sub\\x.txt", true},           {"sub/x.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked->clear();
    EXPECT_EQ(script_runner(g, c.name).error(), "the file could not be read");
    EXPECT_EQ(asked->size(), c.asked ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ziz::game
