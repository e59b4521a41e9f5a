// The program itself, run on the bundled example as a player would run it.
#ifndef _WIN32

#include <algorithm>
#include <functional>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kzr/dizaviriz/testing/process.hpp"
#include "kzr/dizaviriz/testing/temp_dir.hpp"

namespace kzr::dizaviriz {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::run_program;
using testing::write_bytes;

class Program : public ::testing::Test {
 protected:
  Program() {
    const auto made = run_program(KZR_EXAMPLE_SAVE_EXE, {dir.path().string()});
    EXPECT_EQ(made.code, 0) << made.err;
  }
  testing::Finished import(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{save().string(), cooked().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program(KZR_DIZAVIRIZ_EXE, args);
  }
  fs::path save() const { return dir / "Example.fos"; }
  fs::path cooked() const { return dir / "cooked"; }

  testing::TempDir dir;
};

TEST_F(Program, TheExampleHoldsACookedFolderASaveAndItsCoSave) {
  for (const char* f : {"cooked/game.snap", "cooked/weapon/00100001.txt", "cooked/weapon/00100002.txt",
                        "cooked/weapon/000E5391.txt", "Example.fos", "Example.nvse"})
    EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
  EXPECT_TRUE(read_bytes(save()).starts_with("FO3SAVEGAME"));
  EXPECT_TRUE(read_bytes(dir / "Example.nvse").starts_with("NVSE"));
}

TEST_F(Program, AWrongCommandLineEndsWithTwoAndTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"one"}, {"one", "two", "three"}, {"a", "b", "--slot", "-1"}}) {
    const auto run = run_program(KZR_DIZAVIRIZ_EXE, args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with(
        "usage: kzr-dizaviriz <save.fos> <cooked dir> [--out <saves dir>] [--slot <n>] [--game <Fallout New Vegas "
        "dir>]\n"))
        << run.err;
  }
}

TEST_F(Program, BadInputEndsWithOneClearLineAndNoSlot) {
  const std::string snap = read_bytes(cooked() / "game.snap");
  const std::string fos = read_bytes(save());
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string line;  // what the error stream says after the prefix
  };
  const Case cases[] = {
      {"a missing save", [&] { fs::remove(save()); }, save().string() + ": No such file or directory"},
      {"a truncated save", [&] { write_bytes(save(), fos.substr(0, fos.size() / 2)); },
       save().string() + ": not a save Quendar can read ("},
      {"not a save at all", [&] { write_bytes(save(), "FO4SAVEGAME"); }, save().string() + ": not a save Quendar can read ("},
      {"a snapshot with bytes left over", [&] { write_bytes(cooked() / "game.snap", snap + std::string(2, '\0')); },
       fmt::format("{}: bytes left over after {}", (cooked() / "game.snap").string(), snap.size())},
      {"a snapshot of another cook", [&] { write_bytes(cooked() / "game.snap", snap.substr(0, snap.size() - 1)); },
       (cooked() / "game.snap").string() + ": "},
      {"no snapshot", [&] { fs::remove(cooked() / "game.snap"); },
       (cooked() / "game.snap").string() + ": No such file or directory (cook the data first)"},
  };
  for (const Case& c : cases) {
    const auto made = run_program(KZR_EXAMPLE_SAVE_EXE, {dir.path().string()});
    ASSERT_EQ(made.code, 0);
    c.spoil();
    const auto run = import();
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_TRUE(run.err.starts_with("kzr-dizaviriz: " + c.line)) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what;
    EXPECT_FALSE(fs::exists(dir / "saves")) << c.what;
    // Only the timing line, once the snapshot was read.
    EXPECT_TRUE(run.out.empty() || (run.out.starts_with("game data read in ") && run.out.ends_with(" s\n")))
        << c.what << ": " << run.out;
  }
}

// The import a player runs: the slot folder written whole, the report on
// standard output, nothing on the error stream.
TEST_F(Program, TheExampleImportsIntoASlotAndAgainIntoTheSameOrANewOne) {
  const fs::path saves = dir / "saves";
  const auto first = import({"--out", saves.string()});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const fs::path slot = saves / "save0001";
  const std::string json = read_bytes(slot / "tmr.json");
  // The timing line aside, the report as the player reads it.
  const std::size_t timing = first.out.find('\n');
  ASSERT_TRUE(first.out.starts_with("game data read in ")) << first.out;
  EXPECT_EQ(first.out.substr(timing + 1),
            fmt::format("save: Example Courier (level 4, Example Shack, played 3.25.10)\n"
                        "warning: the save was made with plugins Quendar does not have; what they added is left "
                        "out: [\"ExampleMod.esp\"]\n"
                        "converted: 15 parts, 1 left out, 1 warnings\n"
                        "  left out: 1 player_av_modifier: active-effect modifier (re-applied by worn gear)\n"
                        "  warning: save references 1 plugin(s) not in the loaded order: ExampleMod.esp\n"
                        "ammunition: 1 of 2 weapons loaded; in hand 12 in the magazine, 18 more\n"
                        "written: {} (Save 1), interior 00100200 at (40, 16, 8), 09:30, level 4, 100 health, 250 "
                        "caps, 3 Stimpaks, 2 weapons, 2 places found, {:.0f} KiB of Telmoor's game\n"
                        "copy that folder to the Vita as ux0:data/quendar/saves/save0001\n",
                        slot.string(), json.size() / 1024.0f));
  for (const char* f : {"info.txt", "save.txt", "tmr.json"}) EXPECT_TRUE(fs::is_regular_file(slot / f)) << f;
  const std::string save_txt = read_bytes(slot / "save.txt");
  EXPECT_TRUE(json.starts_with("{")) << json.substr(0, 40);

  // Into the same number again: replaced, nothing else in the folder.
  const auto again = import({"--out", saves.string(), "--slot", "1"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(read_bytes(slot / "save.txt"), save_txt);
  EXPECT_EQ(read_bytes(slot / "tmr.json"), json);
  // Without a number: the next one.
  const auto next = import({"--out", saves.string()});
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_TRUE(next.out.ends_with("copy that folder to the Vita as ux0:data/quendar/saves/save0002\n")) << next.out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(saves)) names.push_back(e.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"save0001", "save0002"}));
}

TEST_F(Program, ASavesFolderThatCannotBeWrittenEndsWithOneLineAndNoSlot) {
  const fs::path saves = dir / "saves";
  write_bytes(saves, "a file where the saves folder should be");
  const auto run = import({"--out", saves.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.starts_with(fmt::format("kzr-dizaviriz: {}: {}: ", save().string(), saves.string()))) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(run.out.contains("written: ")) << run.out;
}

}  // namespace
}  // namespace kzr::dizaviriz

#endif
