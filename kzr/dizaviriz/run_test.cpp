/*
 * Checks the command line parser and the path helpers on their own, then drives the whole run over
 * an example save and cooked folder written into a temporary directory. In those runs the import
 * is a lambda that records the request it gets and returns a result set by the test, so what is
 * checked is the exit code, the two console texts and the recorded request. The one exception
 * hands over the real import_save. Console text and recorded values live in the fixture and carry
 * over from one run to the next, so a test with several runs resets what it compares whole.
 */
#include "kzr/dizaviriz/run.hpp"

#include <algorithm>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "kzr/dizaviriz/testing/console.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/temp_dir.hpp"
#include "testing/platform.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using ziz::testing::read_bytes;
using ziz::testing::TempDir;
using ziz::testing::write_bytes;
using Args = std::vector<std::string>;

// An option's value is taken without a look at its form, so in "--out --slot" the text "--slot"
// becomes the folder and no slot is set. Only a leading "--" makes an unknown option: "-h" counts
// as a positional, which gives three instead of two and so the error with the empty message.
TEST(CommandLine, OptionsTakeTheNextArgumentWhateverItLooksLike) {
  struct Case {
    Args args;
    std::expected<Options, UsageError> want;
  };
  // Save and cooked folder are fixed here, so each successful case must also find "a.fos" and
  // "cooked" in that order, wherever the options stand between them.
  const auto options = [](std::optional<std::string> out, std::optional<std::uint32_t> slot,
                          std::optional<std::string> game) {
    return Options{"a.fos", "cooked", std::move(out), slot, std::move(game)};
  };
  // The default empty message is the parser's sign that just the number of positionals is wrong;
  // run then prints the usage line alone.
  const auto wrong = [](std::string message = "") { return std::unexpected(UsageError{std::move(message)}); };
  const Case cases[] = {
      {{"a.fos", "cooked"}, options({}, {}, {})},
      {{"--out", "s", "a.fos", "--slot", "12", "cooked", "--game", "g"}, options("s", 12, "g")},
      {{"a.fos", "cooked", "--slot", "+12"}, options({}, 12, {})},
      {{"a.fos", "cooked", "--slot", "0004294967295"}, options({}, 4294967295u, {})},
      {{"a.fos", "cooked", "--out", "--slot"}, options("--slot", {}, {})},
      // The last of a repeated option counts.
      {{"a.fos", "cooked", "--out", "x", "--out", "y"}, options("y", {}, {})},
      {{"a.fos", "cooked", "--slot", "3", "--slot", "5"}, options({}, 5, {})},
      // A folder option without a folder would send the slot elsewhere.
      {{"a.fos", "cooked", "--out"}, wrong("--out needs a folder")},
      {{"a.fos", "cooked", "--out", "x", "--out"}, wrong("--out needs a folder")},
      {{"a.fos", "cooked", "--out", ""}, wrong("--out needs a folder")},
      {{"a.fos", "cooked", "--game"}, wrong("--game needs a folder")},
      {{"--game", "", "a.fos", "cooked"}, wrong("--game needs a folder")},
      // No joined form, no help option, no option but these three.
      {{"a.fos", "cooked", "--out=s"}, wrong("unknown option: \"--out=s\"")},
      {{"--help"}, wrong("unknown option: \"--help\"")},
      {{"a.fos", "--bogus", "cooked"}, wrong("unknown option: \"--bogus\"")},
      {{"--OUT", "x", "a.fos"}, wrong("unknown option: \"--OUT\"")},
      {{"-h", "a.fos", "cooked"}, wrong()},
      {{}, wrong()},
      {{"a.fos"}, wrong()},
      {{"a.fos", "cooked", "more"}, wrong()},
      // A slot number that does not read is named, never taken as "a new slot".
      {{"a.fos", "cooked", "--slot", "-1"}, wrong("not a slot number: \"-1\"")},
      {{"a.fos", "cooked", "--slot", "12a"}, wrong("not a slot number: \"12a\"")},
      {{"a.fos", "cooked", "--slot", "4294967296"}, wrong("not a slot number: \"4294967296\"")},
      {{"a.fos", "cooked", "--slot", ""}, wrong("not a slot number: \"\"")},
      {{"a.fos", "cooked", "--slot", "+"}, wrong("not a slot number: \"+\"")},
      {{"a.fos", "cooked", "--slot", "12", "--slot", "x"}, wrong("not a slot number: \"x\"")},
      {{"a.fos", "cooked", "--slot"}, wrong("--slot needs a slot number")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_command_line(c.args), c.want) << fmt::format("{}", fmt::join(c.args, " "));
  }
}

// The extension is what std::filesystem says it is: ".3" is replaced, a file name that is just
// ".fos" has none and gets "nvse" added, and the dot in the folder "a.b" does not count.
TEST(CommandLine, PathsMadeFromTheArguments) {
  Options o{"x/Save 3.fos", "data/cooked", std::nullopt, std::nullopt, std::nullopt};
  // The ".." must stay in the path as written. The expected side is built with the same joins, so
  // the separators agree on each platform.
  EXPECT_EQ(path_text(saves_folder(o)), path_text(fs::path("data/cooked") / ".." / "saves"));
  o.out = "elsewhere";
  EXPECT_EQ(path_text(saves_folder(o)), "elsewhere");
  EXPECT_EQ(path_text(cosave_path("x/Save 3.fos")), "x/Save 3.nvse");
  EXPECT_EQ(path_text(cosave_path("x/Save.3")), "x/Save.nvse");
  EXPECT_EQ(path_text(cosave_path("x/Save")), "x/Save.nvse");
  EXPECT_EQ(path_text(cosave_path("x/.fos")), "x/.fos.nvse");
  EXPECT_EQ(path_text(cosave_path("a.b/Save")), "a.b/Save.nvse");
}

// A missing plugin and a missing game folder both come back as size 0, not as an error: the first
// through the error code of file_size, the second before the disk is touched.
TEST(CommandLine, GamePluginsAreLookedUpInTheDataFolder) {
  TempDir dir;
  write_bytes(dir / "Data/FalloutNV.esm", std::string(1234, 'x'));
  EXPECT_EQ(find_game_plugin(dir.path(), "FalloutNV.esm"), 1234u);
  EXPECT_EQ(find_game_plugin(dir.path(), "DeadMoney.esm"), 0u);
  EXPECT_EQ(find_game_plugin(std::nullopt, "FalloutNV.esm"), 0u);
}

using testing::CapturingConsole;

// The example on disk, and a run of the program over it whose import is the
// test's own.
class Run : public ::testing::Test {
 protected:
  Run() { save = testing::write_example(dir.path()); }

  // The request's spans and pointers refer to buffers and tables local to the run, and its plugin
  // lookup captures a local by reference. All must therefore be copied or called inside the
  // lambda; a stored request would dangle once run returns.
  int run_with(const Args& args) {
    const RunContext context{console, known, [this](const ImportRequest& r) -> ziz::Result<ImportResult> {
                               ++imports;
                               seen_save.assign(r.save.begin(), r.save.end());
                               seen_cosave = r.cosave.has_value();
                               seen_cosave_left_out = r.cosave_left_out;
                               seen_saves = r.saves;
                               seen_slot = r.slot;
                               seen_refs = r.world->refs.size();
                               seen_size = r.find_game_plugin("FalloutNV.esm");
                               // Returns a copy, so one import_result serves several runs of a
                               // test.
                               return import_result;
                             }};
    return run(args, context);
  }

  Args args() const { return {path_text(save), path_text(dir / "cooked")}; }

  TempDir dir;
  fs::path save;
  CapturingConsole console;
  // Without user folders by default. The context holds a reference to this member, so a test may
  // assign other folders before it calls run_with.
  ziz::save::FixedKnownFolders known{std::nullopt, std::nullopt};
  // The closing line takes just the last part of this folder, "save0007", whatever slot was asked
  // for.
  ziz::Result<ImportResult> import_result = ImportResult{"somewhere/saves/save0007", {"line one", "line two"}};
  int imports = 0;
  std::vector<std::uint8_t> seen_save;
  bool seen_cosave = false;
  std::string seen_cosave_left_out;
  fs::path seen_saves;
  std::optional<std::uint32_t> seen_slot;
  std::size_t seen_refs = 0;
  std::uint64_t seen_size = 0;
};

// The seconds differ from run to run, so only the text around them is compared. The line is passed
// without its newline.
bool matches_timing_line(std::string_view line) {
  return line.starts_with("game data read in ") && line.ends_with(" s");
}

TEST_F(Run, PrintsTheTimingTheReportAndWhereToCopyTheSlot) {
  Args a = args();
  a.insert(a.end(), {"--slot", "7", "--game", path_text(dir / "game")});
  write_bytes(dir / "game/Data/FalloutNV.esm", "1234");
  ASSERT_EQ(run_with(a), 0) << console.err_text;
  EXPECT_EQ(console.err_text, "");
  const std::string& out = console.out_text;
  const std::size_t first = out.find('\n');
  EXPECT_TRUE(matches_timing_line(out.substr(0, first))) << out;
  // After the timing line the order is fixed: the import's own lines, each ended with a newline,
  // then the closing line.
  EXPECT_EQ(out.substr(first + 1),
            "line one\nline two\ncopy that folder to the Vita as ux0:data/quendar/saves/save0007\n");
  const std::string bytes = read_bytes(save);
  EXPECT_EQ(seen_save, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(seen_cosave);
  EXPECT_EQ(seen_slot, 7u);
  EXPECT_EQ(path_text(seen_saves), path_text(dir / "cooked" / ".." / "saves"));
  // The count comes from the world data the example is made of, so it shows that the second part
  // of "game.snap" reached the import.
  EXPECT_EQ(seen_refs, testing::example_detail::world_data().refs.size());
  EXPECT_EQ(seen_size, 4u);
}

TEST_F(Run, GoesOnWithoutACoSaveThatCannotBeRead) {
  fs::remove(dir / "Example.nvse");
  ASSERT_EQ(run_with(args()), 0);
  EXPECT_FALSE(seen_cosave);
  // No --game was given, so the plugin lookup answers 0.
  EXPECT_EQ(seen_size, 0u);
}

TEST_F(Run, ACoSaveThatIsThereButNotReadIsNamedWithWhy) {
  const fs::path cosave = dir / "Example.nvse";
  struct Case {
    const char* what;
    bool posix_only;
    std::function<void()> make;
    std::string left_out;  // empty: any text
  };
  const Case cases[] = {
      {"too large", false,
       [&] {
         write_bytes(cosave, "");
         // Growing an empty file to 300 MiB, 314572800 bytes, passes the co-save limit of 256 MiB,
         // 268435456 bytes, without the test writing that much itself.
         fs::resize_file(cosave, 300 * 1024 * 1024);
       },
       "too large for a co-save: 314572800 bytes, at most 268435456"},
      {"a folder", false, [&] { fs::create_directory(cosave); }, ""},
      {"a pipe", true,
       [&] {
#ifndef _WIN32
         // A plain blocking open of a pipe waits for a writer, and this one has none, so a reader
         // that opened it that way would hang the test. A failed ASSERT here leaves just the
         // lambda, not the test.
         ASSERT_EQ(::mkfifo(cosave.c_str(), 0600), 0);
#endif
       },
       std::string(NOT_A_FILE)},
      {"a link to a device", true, [&] { fs::create_symlink("/dev/zero", cosave); }, std::string(NOT_A_FILE)},
      {"a link to nothing", true, [&] { fs::create_symlink(dir / "gone.nvse", cosave); }, ""},
  };
  for (const Case& c : cases) {
    if (c.posix_only && ziz::testing::ON_WINDOWS) continue;
    fs::remove_all(cosave);
    c.make();
    seen_cosave_left_out.clear();
    ASSERT_EQ(run_with(args()), 0) << c.what << ": " << console.err_text;
    EXPECT_FALSE(seen_cosave) << c.what;
    if (c.left_out.empty()) {
      EXPECT_FALSE(seen_cosave_left_out.empty()) << c.what;
    } else {
      EXPECT_EQ(seen_cosave_left_out, c.left_out) << c.what;
    }
  }
  // No co-save at all is nothing to tell.
  fs::remove_all(cosave);
  ASSERT_EQ(run_with(args()), 0);
  EXPECT_EQ(seen_cosave_left_out, "");
}

// The timing is printed before the import starts, so it stays on standard output even when the
// import fails; the report and the closing line do not follow.
TEST_F(Run, AFailedImportPrintsOnlyTheTimingAndOneLine) {
  import_result = ziz::fail("conversion: no");
  EXPECT_EQ(run_with(args()), 1);
  EXPECT_TRUE(matches_timing_line(console.out_text.substr(0, console.out_text.size() - 1)));
  EXPECT_EQ(std::count(console.out_text.begin(), console.out_text.end(), '\n'), 1);
  EXPECT_EQ(console.err_text, fmt::format("kzr-dizaviriz: {}: conversion: no\n", path_text(save)));
}

TEST_F(Run, TheClosingLineNamesTheSlotFolderOrAQuestionMark) {
  // The path "/" has no file name, so the name is empty and a question mark takes its place.
  import_result = ImportResult{"/", {}};
  ASSERT_EQ(run_with(args()), 0);
  EXPECT_TRUE(console.out_text.ends_with("saves/?\n"));
  // A name that is no UTF-8 happens on POSIX only: Windows names are UTF-16.
  if (ziz::testing::ON_WINDOWS) return;
  // The byte 0xFF occurs in no UTF-8 text.
  import_result = ImportResult{"saves/save\xFF", {}};
  ASSERT_EQ(run_with(args()), 0);
  EXPECT_TRUE(console.out_text.ends_with("saves/?\n"));
}

TEST_F(Run, FatalErrorsBeforeTheImport) {
  const std::string snap = path_text(dir / "cooked" / "game.snap");
  // The save is opened through the system, the snapshot through the C library.
  const char* no_save = ziz::testing::ON_WINDOWS ? "File not found" : "No such file or directory";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string err;
  };
  // Read before a case spoils the file, as the cases below build their broken snapshots from it.
  const std::string bytes = read_bytes(dir / "cooked/game.snap");
  const Case cases[] = {
      {"no save", [&] { fs::remove(save); },
       fmt::format("kzr-dizaviriz: {}: {}\n", path_text(save), no_save)},
      {"no snapshot", [&] { fs::remove(dir / "cooked/game.snap"); },
       fmt::format("kzr-dizaviriz: {}: No such file or directory (cook the data first)\n", snap)},
      {"a byte left over", [&] { write_bytes(dir / "cooked/game.snap", bytes + "x"); },
       fmt::format("kzr-dizaviriz: {}: bytes left over after {}\n", snap, bytes.size())},
      {"cut short", [&] { write_bytes(dir / "cooked/game.snap", bytes.substr(0, bytes.size() - 3)); }, ""},
  };
  for (const Case& c : cases) {
    // Puts back what the case before removed or changed, so that each case has one fault only.
    testing::write_example(dir.path());
    console = {};
    c.spoil();
    EXPECT_EQ(run_with(args()), 1) << c.what;
    if (!c.err.empty()) {
      EXPECT_EQ(console.err_text, c.err) << c.what;
    }
    EXPECT_TRUE(console.err_text.starts_with("kzr-dizaviriz: ")) << c.what;
    EXPECT_EQ(std::count(console.err_text.begin(), console.err_text.end(), '\n'), 1) << c.what;
  }
  // Looks at the console as the last case left it, so "cut short" must stay last in the table.
  EXPECT_NE(console.err_text.find("past the end"), std::string::npos) << console.err_text;
  EXPECT_EQ(imports, 0);
}

TEST_F(Run, AWrongCommandLineShowsTheUsageAndEndsWithTwo) {
  EXPECT_EQ(run_with({path_text(save)}), 2);
  EXPECT_EQ(console.err_text, std::string(USAGE) + "\n");
  EXPECT_EQ(console.out_text, "");
  console = {};
  Args a = args();
  a.insert(a.end(), {"--slot", "12a"});
  EXPECT_EQ(run_with(a), 2);
  EXPECT_EQ(console.err_text, "kzr-dizaviriz: not a slot number: \"12a\"\n" + std::string(USAGE) + "\n");
  EXPECT_EQ(imports, 0);
}

// The folders are compared by path and need not exist: the test creates neither "Documents" nor
// "game". Letter case does not matter for the user folder, and the message shows the saves folder
// as it was given.
TEST_F(Run, NeverWritesIntoTheGamesOwnFolders) {
  known = ziz::save::FixedKnownFolders(dir / "Documents", std::nullopt);
  Args a = args();
  a.insert(a.end(), {"--out", path_text(dir / "documents/my games/falloutnv/Saves")});
  EXPECT_EQ(run_with(a), 1);
  EXPECT_EQ(console.err_text,
            fmt::format("kzr-dizaviriz: {}: it is inside the original game's user folder {}\n",
                        path_text(dir / "documents/my games/falloutnv/Saves"),
                        path_text(dir / "Documents" / "My Games" / "FalloutNV")));
  console = {};
  a = args();
  // "game/Data/../saves" comes down to "game/saves", which is still inside the game folder.
  a.insert(a.end(), {"--game", path_text(dir / "game"), "--out", path_text(dir / "game/Data/../saves")});
  EXPECT_EQ(run_with(a), 1);
  EXPECT_EQ(console.err_text, fmt::format("kzr-dizaviriz: {}: it is inside the game's install folder {}\n",
                                          path_text(dir / "game/Data/../saves"), path_text(dir / "game")));
  // A sibling whose name only begins like the game's folder is fine.
  console = {};
  a = args();
  a.insert(a.end(), {"--game", path_text(dir / "game"), "--out", path_text(dir / "game2")});
  EXPECT_EQ(run_with(a), 0) << console.err_text;
  // The count covers all three runs: the two refused ones ended before the import.
  EXPECT_EQ(imports, 1);
  EXPECT_FALSE(fs::exists(dir / "documents"));
}

TEST_F(Run, TheDriverRefusesWhatIsNotASave) {
  write_bytes(save, "FO3SAVEGAME but nothing after it");
  // Calls run directly because run_with would put in its recording import. The expected text is
  // that of save_head, the check on a save's first bytes.
  const int code = run(args(), RunContext{console, known, import_save});
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(console.err_text.starts_with(fmt::format("kzr-dizaviriz: {}: not a save Quendar can read (", path_text(save))))
      << console.err_text;
  EXPECT_FALSE(fs::exists(dir / "saves"));
}

}  // namespace
}  // namespace kzr::dizaviriz
