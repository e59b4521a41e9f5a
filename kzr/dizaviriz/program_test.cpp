// The program itself, run on the bundled example as a player would run it.
#ifndef _WIN32

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "kzr/dizaviriz/testing/example.hpp"
#include "kzr/dizaviriz/testing/played_example.hpp"
#include "kzr/dizaviriz/testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using ziz::testing::read_bytes;
using testing::run_program;
using ziz::testing::write_bytes;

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

  ziz::testing::TempDir dir;
};

TEST_F(Program, TheExampleHoldsACookedFolderASaveAndItsCoSave) {
  for (const char* f : {"cooked/game.snap", "cooked/weapon/00100001.txt", "cooked/weapon/00100002.txt",
                        "cooked/weapon/000E5391.txt", "Example.fos", "Example.nvse"})
    EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
  EXPECT_TRUE(read_bytes(save()).starts_with("FO3SAVEGAME"));
  EXPECT_TRUE(read_bytes(dir / "Example.nvse").starts_with("NVSE"));
}

// The example writer takes one folder, and --played before it for the
// played example; anything else is its usage and exit 2, nothing written.
TEST_F(Program, TheExampleWriterWritesTheExampleAskedFor) {
  const fs::path played = dir / "played";
  const auto made = run_program(KZR_EXAMPLE_SAVE_EXE, {"--played", played.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const char* f : {"cooked/game.snap", "cooked/weapon/00200001.txt", "cooked/weapon/00200002.txt",
                        "Played.fos", "Played.nvse"})
    EXPECT_TRUE(fs::is_regular_file(played / f)) << f;
  EXPECT_FALSE(fs::exists(played / "Example.fos"));
  EXPECT_EQ(read_bytes(played / "Played.fos"), testing::example_detail::text_of(testing::played_example_files().save));

  const fs::path other = dir / "other";
  const std::vector<std::string> wrong[] = {
      {}, {"--played"}, {other.string(), "--played"}, {"--bogus", other.string()}, {other.string(), other.string()}};
  for (const auto& args : wrong) {
    const auto run = run_program(KZR_EXAMPLE_SAVE_EXE, args);
    const std::string shown = fmt::format("{}", fmt::join(args, " "));
    EXPECT_EQ(run.code, 2) << shown;
    EXPECT_EQ(run.err, "usage: kzr-example-save [--played] <folder>\n") << shown;
    EXPECT_FALSE(fs::exists(other)) << shown;
    EXPECT_FALSE(fs::exists("--played")) << shown;
  }
}

// Each wrong command line, also around a save and a cooked folder that
// would import: exit 2, what is wrong on one line, the usage, no slot.
TEST_F(Program, AWrongCommandLineEndsWithTwoAndTheUsage) {
  const std::string usage =
      "usage: kzr-dizaviriz <save.fos> <cooked dir> [--out <saves dir>] [--slot <n>] [--game <Fallout New Vegas "
      "dir>]\n";
  const std::string fos = save().string(), dish = cooked().string(), saves = (dir / "saves").string();
  struct Case {
    std::vector<std::string> args;
    std::string line;  // above the usage; empty when only the usage shows
  };
  const Case cases[] = {
      {{}, ""},
      {{"one"}, ""},
      {{"one", "two", "three"}, ""},
      {{fos, dish, "--slot", "-1"}, "not a slot number: \"-1\""},
      {{fos, dish, "--slot"}, "--slot needs a slot number"},
      {{fos, dish, "--out"}, "--out needs a folder"},
      {{fos, dish, "--out", saves, "--game"}, "--game needs a folder"},
      {{fos, dish, "--game", "", "--out", saves}, "--game needs a folder"},
      {{fos, "--bogus", dish}, "unknown option: \"--bogus\""},
      {{fos, dish, "--out=" + saves}, "unknown option: \"--out=" + saves + "\""},
  };
  for (const Case& c : cases) {
    const auto run = run_program(KZR_DIZAVIRIZ_EXE, c.args);
    const std::string shown = fmt::format("{}", fmt::join(c.args, " "));
    EXPECT_EQ(run.code, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, (c.line.empty() ? "" : "kzr-dizaviriz: " + c.line + "\n") + usage) << shown;
    EXPECT_FALSE(fs::exists(dir / "saves")) << shown;
  }
}

// Inputs that are no regular files, or far larger than any file of their
// kind: a save or "game.snap" ends the run at once with one line; a co-save,
// a weapon file or a slot's "info.txt" is passed over as unreadable. Never a
// hang on a pipe, never a read of an endless device or a file of gigabytes.
TEST_F(Program, OddFilesAndFilesFarTooLargeNeverHangTheImport) {
  const fs::path saves = dir / "saves";
  const auto pipe = [](const fs::path& p) {
    fs::remove(p);
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
  };
  const auto endless = [](const fs::path& p) {
    fs::remove(p);
    fs::create_directories(p.parent_path());
    fs::create_symlink("/dev/zero", p);
  };
  // A sparse file: large to the system, no room on the disk.
  const auto huge = [](const fs::path& p, std::string_view head, std::uintmax_t size) {
    write_bytes(p, head);
    fs::resize_file(p, size);
  };
  const auto slot_with_info = [&](const char* folder, const std::function<void(const fs::path&)>& info) {
    write_bytes(saves / folder / "save.txt", "quendar save 1\n");
    info(saves / folder / "info.txt");
  };
  const std::string fos = save().string(), snap = (cooked() / "game.snap").string();
  constexpr std::uintmax_t GiB = 1ull << 30;
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string err;  // the error line after the prefix; empty: the import is written to save0001
  };
  const Case cases[] = {
      {"a pipe as the save", [&] { pipe(save()); }, fos + ": not a regular file"},
      {"/dev/zero as the save", [&] { endless(save()); }, fos + ": not a regular file"},
      {"a folder as the save", [&] { fs::remove(save()); fs::create_directory(save()); }, fos + ": Is a directory"},
      {"2 GiB that are no save", [&] { huge(save(), "PK\x03\x04", 2 * GiB); },
       fos + ": not a save Quendar can read (not a FO3SAVEGAME file)"},
      {"a save of 2 GiB", [&] { huge(save(), "FO3SAVEGAME", 2 * GiB); },
       fos + ": too large for a save: 2147483648 bytes, at most 268435456"},
      {"a pipe as game.snap", [&] { pipe(cooked() / "game.snap"); }, snap + ": not a regular file (cook the data first)"},
      {"a pipe as the co-save", [&] { pipe(dir / "Example.nvse"); }, ""},
      {"/dev/zero as the co-save", [&] { endless(dir / "Example.nvse"); }, ""},
      {"a co-save of 2 GiB", [&] { huge(dir / "Example.nvse", "NVSE", 2 * GiB); }, ""},
      {"a pipe as a weapon file", [&] { pipe(cooked() / "weapon/00100001.txt"); }, ""},
      {"a pipe as a slot's info.txt", [&] { slot_with_info("save0005", pipe); }, ""},
      {"/dev/zero as a slot's info.txt", [&] { slot_with_info("save0006", endless); }, ""},
      {"an info.txt of 1 GiB", [&] { slot_with_info("save0007", [&](const fs::path& p) { huge(p, "kind manual 7\n", GiB); }); }, ""},
      {"a pipe as the info.txt of a cut-off write", [&] { slot_with_info("save0008.tmp", pipe); }, ""},
  };
  for (const Case& c : cases) {
    // Anew each time: a pipe or a link left in place would take the writes.
    std::vector<fs::path> made_before;
    for (const auto& e : fs::directory_iterator(dir.path())) made_before.push_back(e.path());
    for (const fs::path& p : made_before) fs::remove_all(p);
    const auto made = run_program(KZR_EXAMPLE_SAVE_EXE, {dir.path().string()});
    ASSERT_EQ(made.code, 0);
    c.spoil();
    // What a run that reads nothing takes on this machine just now (a
    // sanitizer build that loads its libraries, on a loaded machine): the
    // refusal must come within a second of it, where a read of the file
    // would take several.
    double start_up = 1e9;
    for (int i = 0; i < 2; ++i) {
      const auto asked = std::chrono::steady_clock::now();
      ASSERT_EQ(run_program(KZR_DIZAVIRIZ_EXE, {}).code, 2);
      start_up = std::min(start_up, std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
    const auto started = std::chrono::steady_clock::now();
    const auto run = import({"--out", saves.string()});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (c.err.empty()) {
      EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
      EXPECT_TRUE(run.out.ends_with("ux0:data/quendar/saves/save0001\n")) << c.what << ": " << run.out;
      EXPECT_FALSE(fs::exists(saves / "save0008.tmp")) << c.what;
      // A whole import; the others end before "game.snap" is read.
      EXPECT_LT(took.count(), 10.0) << c.what;
    } else {
      EXPECT_EQ(run.code, 1) << c.what;
      EXPECT_EQ(run.err, "kzr-dizaviriz: " + c.err + "\n") << c.what;
      EXPECT_FALSE(fs::exists(saves / "save0001")) << c.what;
      EXPECT_LT(took.count(), 1.0 + 4 * start_up) << c.what << " (a run that reads nothing: " << start_up << " s)";
    }
  }
}

// Imports at once into one saves folder: each waits for the folder while
// another scans it and writes, so each gets a number of its own and a
// whole slot of its own save.
TEST_F(Program, EightImportsAtOnceEachWriteTheirOwnWholeSlot) {
  const fs::path saves = dir / "saves";
  constexpr int RUNS = 8;
  for (int i = 0; i < RUNS; ++i) {
    auto writer = testing::example_detail::pc_save_writer();
    writer.player_name = fmt::format("Courier {}", i);
    const auto bytes = writer.build();
    write_bytes(dir / fmt::format("p{}", i) / "Example.fos", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }
  std::set<std::string> slots;
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<testing::Child>> children;
    for (int i = 0; i < RUNS; ++i)
      children.push_back(std::make_unique<testing::Child>(
          KZR_DIZAVIRIZ_EXE, std::vector<std::string>{(dir / fmt::format("p{}", i) / "Example.fos").string(),
                                                      cooked().string(), "--out", saves.string()}));
    for (int i = 0; i < RUNS; ++i) {
      const testing::Finished run = children[i]->wait();
      ASSERT_EQ(run.code, 0) << "run " << i << ": " << run.err;
      EXPECT_EQ(run.err, "");
      const std::string waiting = fmt::format("waiting for another import into {} to finish\n", saves.string());
      const auto copy = run.out.rfind("ux0:data/quendar/saves/");
      ASSERT_NE(copy, std::string::npos) << run.out;
      const std::string name = run.out.substr(copy + 23, run.out.size() - copy - 24);
      EXPECT_TRUE(slots.insert(name).second) << name << " written twice";
      // Its own save, whole: the three files, "info.txt" naming its player.
      const fs::path slot = saves / name;
      const std::string info = read_bytes(slot / "info.txt");
      EXPECT_TRUE(info.contains(fmt::format("\nname Courier {}\n", i))) << name << ": " << info;
      EXPECT_TRUE(info.starts_with(fmt::format("kind manual {}\n", std::stoul(name.substr(4))))) << info;
      EXPECT_TRUE(read_bytes(slot / "save.txt").starts_with("quendar save 1\n")) << name;
      EXPECT_TRUE(read_bytes(slot / "tmr.json").ends_with("}")) << name;
      std::size_t files = 0;
      for (const auto& e : fs::directory_iterator(slot)) files += e.is_regular_file() ? 1 : 100;
      EXPECT_EQ(files, 3u) << name;
      // A wait is told on one line of its own, before anything of the import.
      const auto waited = run.out.find(waiting);
      if (waited != std::string::npos) EXPECT_EQ(run.out.find(waiting, waited + 1), std::string::npos);
    }
  }
  // Nothing else in the folder: no half slot, no temporary or old folder.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(saves)) names.insert(e.path().filename().string());
  std::set<std::string> want = slots;
  want.insert("kzr-dizaviriz.lock");
  EXPECT_EQ(names, want);
  EXPECT_EQ(slots.size(), 2u * RUNS);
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
  EXPECT_EQ(names, (std::vector<std::string>{"kzr-dizaviriz.lock", "save0001", "save0002"}));
}

// The report as a player reads it when the import has more to warn of: the
// co-save's reason in words, every warning once, and a total that counts
// each line the report warns with.
TEST_F(Program, TheReportTellsEachWarningOnceAndCountsThemAll) {
  const std::string cosave = read_bytes(dir / "Example.nvse");
  write_bytes(dir / "Example.nvse", cosave.substr(0, 40));
  const auto run = import({"--out", (dir / "saves").string()});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<std::string> warnings;
  std::string totals;
  for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = run.out.substr(at, end - at);
    if (line.starts_with("converted: ")) totals = line;
    if (const auto w = line.find("warning: "); w == 0 || w == 2) warnings.push_back(line.substr(w + 9));
  }
  ASSERT_EQ(warnings.size(), 2u) << run.out;
  EXPECT_EQ(warnings[0],
            "the save was made with plugins Quendar does not have; what they added is left out: [\"ExampleMod.esp\"]");
  // The reader's own words, not a dump of its error value.
  EXPECT_TRUE(warnings[1].starts_with("the .nvse co-save did not read (truncated: ")) << warnings[1];
  EXPECT_TRUE(warnings[1].ends_with("); left out")) << warnings[1];
  EXPECT_FALSE(warnings[1].contains("Error(")) << warnings[1];
  EXPECT_EQ(totals, "converted: 12 parts, 1 left out, 2 warnings");
}

// A save of another game has no player here: the import is refused, and a
// saves folder it made for the slot goes with it, while one that was there
// before stays with what it held.
TEST_F(Program, ARefusedImportLeavesNoSavesFolderOfItsOwn) {
  auto writer = testing::example_detail::pc_save_writer();
  writer.plugins = {"Fallout3.esm"};
  const auto bytes = writer.build();
  write_bytes(save(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  const fs::path made = dir / "new" / "saves";
  const auto refused = import({"--out", made.string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, fmt::format("kzr-dizaviriz: {}: the save has no player\n", save().string()));
  EXPECT_FALSE(fs::exists(dir / "new"));

  const fs::path kept = dir / "saves";
  write_bytes(kept / "notes.txt", "mine");
  EXPECT_EQ(import({"--out", kept.string()}).code, 1);
  EXPECT_EQ(read_bytes(kept / "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(kept / "save0001"));
}

// A report that cannot be written is a failed run, told on the error stream.
TEST_F(Program, AReportThatCannotBeWrittenFailsTheRun) {
  const auto run = run_program(KZR_DIZAVIRIZ_EXE, {save().string(), cooked().string(), "--out", (dir / "saves").string()},
                               "/dev/full");
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.starts_with("kzr-dizaviriz: the report could not be written to standard output: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(dir / "saves" / "save0001"));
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
