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

}  // namespace
}  // namespace kzr::dizaviriz

#endif
