/*
 * Runs the module's commands by name through the dispatcher and compares each answer, turned into
 * text, with the expected text. The fixture gives each of its tests a new game and a temporary
 * tree with a game folder and a write folder. Most tests walk a table of steps in order on that
 * one game, so a later step sees the files and caches that earlier steps left. After the answers,
 * tests look at what the commands left behind: stored bytes, files on disk, queued callbacks,
 * recorded screenshots or the steps charged to a run. The file formats are checked from outside as
 * well, with workbooks built record by record and QR images decoded again.
 */
#include "ziz/game/extender/sup_files/sup_file_commands.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "testing/bytes.hpp"
#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/platform.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/xls_writer.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_times.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/sup_files/sup_paths.hpp"
#include "ziz/game/extender/sup_files/sup_state.hpp"
#include "ziz/game/files/game_root_files.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/formats/compound_file.hpp"
#include "ziz/game/formats/xls.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/context.hpp"

#if __has_include(<zbar.h>)
#include <zbar.h>
// Switches on both the PNG decoder below and the half of the QR test that uses it. Without the
// library that test still checks which files are stored, and then reports itself as skipped.
#define ZIZ_HAVE_ZBAR 1
#endif

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using testing::Bytes;
using testing::ByteWriter;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// An answer as text: numbers bare, strings quoted, references "ref" and
// eight digits, lists "[...]", maps "{key: value, ...}".
std::string shown(const Game& g, const ScriptValue& v) {
  // The four kinds are tried in turn, and an array is what remains, so the array access further
  // down is dereferenced without a check.
  if (const auto* x = v.as_num()) return shortest_text(x->value);
  if (const auto* t = v.as_str()) return fmt::format("\"{}\"", t->text);
  if (const auto* r = v.as_ref()) return fmt::format("ref {:08X}", r->id);
  const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
  // An id with no entry in the game's arrays prints as plain words. No quotes surround them, so
  // they can't be mistaken for a string answer of the same text.
  if (e == nullptr) return "no array";
  const bool list = e->kind == ArrayKind::List;
  std::string out = list ? "[" : "{";
  for (std::size_t i = 0; i < e->entries.size(); ++i) {
    if (i > 0) out += ", ";
    // A list's keys are left out, so its text shows values in their order but not their indexes. A
    // map prints each key before its value, with text keys unquoted.
    if (!list) {
      const script::ArrayKey& k = e->entries[i].first;
      out += (k.as_str() ? *k.as_str() : shortest_text(*k.as_num())) + ": ";
    }
    // Nested arrays are printed in place by the same function, so one expected string can cover a
    // whole tree of values.
    out += shown(g, e->entries[i].second);
  }
  return out + (list ? "]" : "}");
}

// The outcomes that aren't values get unquoted words, so a command that answers the string "not
// mine" and one that declines the call still print differently.
std::string shown(const Game& g, const CommandResult& r) {
  return std::visit(Overloaded{
                        [](const CommandResult::NotMine&) -> std::string { return "not mine"; },
                        [](const CommandResult::Failed& f) { return "error: " + f.text; },
                        [&](const ScriptValue& v) { return shown(g, v); },
                    },
                    r.v);
}

// Takes the characters alone, with no terminating zero, so the stored size equals the length of
// the text.
FileBytes bytes_of(std::string_view text) { return FileBytes(text.begin(), text.end()); }

// A game over the sample data with a game folder and a write folder in a
// fresh temporary tree.
class SupFiles : public ::testing::Test {
 protected:
  // Built once for the whole suite and shared by its tests. Each test makes its own game from it,
  // so what one test changes in a game doesn't reach the next.
  static inline std::unique_ptr<testing::CookedGame> cooked;
  static void SetUpTestSuite() { cooked = testing::sample_cooked_game(); }
  static void TearDownTestSuite() { cooked.reset(); }

  void SetUp() override {
    // The random number in the name keeps test processes that run at the same time out of each
    // other's folders.
    root = fs::temp_directory_path() / fmt::format("sup-files-{}", std::random_device{}());
    fs::create_directories(root / "game" / "Data");
    fs::create_directories(root / "write");
    FileSettings settings;
    // The configured root is the Data folder, while the commands' paths start one level above it:
    // a file put at game/12 is found under the path "12".
    settings.roots = {root / "game" / "Data"};
    settings.write_folder = root / "write";
    set_file_settings(settings);
    game = std::make_unique<Game>(cooked->new_game());
  }
  // The game goes first, while its folders and settings still exist. The settings belong to no
  // game object, so they are put back to empty for whatever test runs next. Removing the tree
  // through an error code keeps a file that can't be deleted from throwing out of the teardown.
  void TearDown() override {
    game.reset();
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::string call(std::string_view name, std::vector<ScriptValue> args = {}) {
    // The empty context has no calling reference, and the false and 0 say that the command isn't
    // called on one. Tests that need either of them call the dispatcher themselves.
    return shown(*game, call_function_by_name(*game, CommandContext{}, name, false, 0, args));
  }
  ScriptValue list(std::vector<ScriptValue> values) {
    std::vector<ArrayElement> elements;
    // The keys are 0, 1, 2 and so on, as numbers. The returned value carries just the id of an
    // array kept in this game, so it means nothing to another game.
    for (std::size_t i = 0; i < values.size(); ++i) elements.emplace_back(static_cast<double>(i), std::move(values[i]));
    return ScriptValue::array(script::new_array(game->arrays, ArrayKind::List, std::move(elements)));
  }
  // Reads by way of the game's own file store, as the commands do, and gives nothing for a file
  // that isn't there. This lets a test tell a missing file from an empty one.
  std::optional<FileBytes> stored(std::string_view path) const { return read_game_root_bytes(game->mod_files, path); }

  fs::path root;
  std::unique_ptr<Game> game;
};

// One call and the answer it must give, in the text form that shown produces. String answers
// therefore carry their quotes inside the expected text.
struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  std::string answer;
};

// Cleaning trims blanks and tabs and turns slashes into backslashes, but keeps doubled and
// trailing ones. A dot or a double dot is refused only as a whole component: "a/../b" gives
// nothing, while "a..b\c" is an ordinary name. A leading separator, a drive colon and a path left
// empty after trimming are refused too.
TEST(SupScriptPaths, RelativePathsBelowTheGameFolderOnly) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"  a/b.txt \t", "a\\b.txt"}, {"/a.txt", std::nullopt}, {"\\a.txt", std::nullopt},
      {"c:a.txt", std::nullopt},    {"a/../b", std::nullopt}, {"./a", std::nullopt},
      {"a..b\\c", "a..b\\c"},       {"a//b", "a\\\\b"},       {"", std::nullopt},
      {"   ", std::nullopt},        {"a/", "a\\"},            {"a/..", std::nullopt},
  };
  for (const auto& [path, clean] : cases)
    EXPECT_EQ(sanitize_script_path(path), clean ? std::optional<std::string>(*clean) : std::nullopt) << path;
}

TEST_F(SupFiles, FixedAnswersOpenAndReachNothing) {
  // The version command for several mods answers one "ERROR" for each element, so these three
  // numbers give three. A plain number or an unknown array id in the same place gives an empty
  // list instead.
  const ScriptValue three = list({n(1), n(2), n(3)});
  const Step steps[] = {
      {"openfolder", {s("C:\\")}, "0"},
      {"opennexusmodpage", {n(1)}, "0"},
      {"isprogramrunning", {s("notepad.exe")}, "0"},
      {"stringtoclipboard", {s("x")}, "0"},
      {"clipboardtostring", {}, "\"\""},
      {"getwindowsfonts", {}, "[]"},
      {"getuserwindowslanguage", {}, "\"\""},
      {"getnvseonlineversion", {}, "0"},
      {"getnexusmodversion", {n(42)}, "\"ERROR\""},
      {"getnexusmodversionapi", {}, "\"ERROR\""},
      {"getgithublatestreleasetag", {s("a/b")}, "\"ERROR\""},
      {"getnexusmodversionmulti", {three}, "[\"ERROR\", \"ERROR\", \"ERROR\"]"},
      {"getnexusmodversionmulti", {n(3)}, "[]"},
      {"getnexusmodversionmulti", {ScriptValue::array(0xDEAD)}, "[]"},
      {"getpastebinrawtextarray", {}, "[]"},
      {"getpastebinrawtextstring", {}, "\"\""},
      {"drawgraphicstoddstextureandsave", {}, "0"},
  };
  // The step's name is attached to the failure message, since many rows share the same expected
  // answer.
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Only whole names are the module's own.
  for (std::string_view name : {"openfolde", "openfolders"})
    EXPECT_EQ(shown(*game, sup_file_commands(*game, DispatchCall{{}, name, false, 0, std::nullopt, {}})), "not mine")
        << name;
  // Each array answer is a new array.
  const CommandResult a = call_function_by_name(*game, CommandContext{}, "getwindowsfonts", false, 0, {});
  const CommandResult b = call_function_by_name(*game, CommandContext{}, "getwindowsfonts", false, 0, {});
  // Both lists are empty and would print alike, so the values themselves are compared and not
  // their texts.
  EXPECT_NE(std::get<ScriptValue>(a.v), std::get<ScriptValue>(b.v));
}

// The box answers an empty text at once and puts the script's function on the main loop's callback
// queue. The function gets the arguments 0 and "", which is how a script learns that nothing was
// chosen.
TEST_F(SupFiles, DialogBoxesCallTheirCallbackWithNoChoice) {
  const std::size_t before = game->main_loop_callbacks.size();
  EXPECT_EQ(call("openfiledialogbox", {ScriptValue::ref(0x3100)}), "\"\"");
  ASSERT_EQ(game->main_loop_callbacks.size(), before + 1);
  EXPECT_EQ(game->main_loop_callbacks.back().callable, ScriptValue::ref(0x3100));
  EXPECT_EQ(game->main_loop_callbacks.back().arguments, (std::vector<ScriptValue>{n(0), s("")}));
  // Only a non-zero reference counts as a callback. A null reference, a number equal to a valid
  // id, a string and a missing argument each leave the queue at the length the first call gave it.
  for (const ScriptValue& v : {ScriptValue::ref(0), n(0x3100), s("f")})
    EXPECT_EQ(call("openfolderdialogbox", {v}), "\"\"");
  EXPECT_EQ(call("openfolderdialogbox"), "\"\"");
  EXPECT_EQ(game->main_loop_callbacks.size(), before + 1);
  // The callback runs on the calling script's reference, also when the box
  // was opened on another reference.
  constexpr FormId SCRIPT_REF = 0x3200, OTHER_REF = 0x3201;
  const std::vector<ScriptValue> fn{ScriptValue::ref(0x3100)};
  for (const bool on_other : {false, true}) {
    (void)call_function_by_name(*game, CommandContext{.self_ref = SCRIPT_REF}, "openfiledialogbox", on_other,
                                on_other ? OTHER_REF : 0, fn);
    // The receiver comes from the context's calling reference. The second pass opens the box on
    // the other reference, and that one must not show up here.
    EXPECT_EQ(game->main_loop_callbacks.back().receiver, SCRIPT_REF) << on_other;
  }
  (void)call_function_by_name(*game, CommandContext{}, "openfiledialogbox", true, OTHER_REF, fn);
  // With no calling script the receiver stays empty, even though the box was opened on a
  // reference. The command must not fall back to that one.
  EXPECT_EQ(game->main_loop_callbacks.back().receiver, std::nullopt);
}

TEST(SupLoadOrder, EveryDumpAppendsTheWholeLoadOrder) {
  snap::GameData data = testing::sample_game_data();
  data.plugin_names.clear();
  // Eleven plugins are the fewest that show the index is hexadecimal: the last one has index 10
  // and must print as 0A.
  for (int i = 0; i < 11; ++i) data.plugin_names.push_back(fmt::format("Plugin{}.esp", i));
  // The plugin names are part of the data a game is made from, so this test builds its own data
  // instead of using the fixture's shared sample.
  const auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                                   data, testing::sample_records(1));
  Game g = cooked->new_game();
  // The second round shows that a dump adds to the log. If it replaced the file, the text would
  // hold 11 lines and not 22.
  for (int round = 1; round <= 2; ++round)
    EXPECT_EQ(shown(g, call_function_by_name(g, CommandContext{}, "dumploadorder", false, 0, {})), "0");
  const std::optional<std::string> log = read_game_root_text(g.mod_files, "supnvse.log");
  ASSERT_TRUE(log);
  std::string want;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 11; ++i) want += fmt::format("{:02X} Plugin{}.esp\r\n", i, i);
  // The whole log is compared, so a stray header, a missing line end or a line out of order fails
  // here.
  EXPECT_EQ(*log, want);
  EXPECT_NE(log->find("\r\n0A Plugin10.esp\r\n"), std::string::npos);
}

// The log only grows, so each dump adds its lines in place: a dump to a log
// of megabytes costs what a dump to an empty one does, not a copy of the log.
TEST(SupLoadOrder, ADumpToALongLogCostsWhatOneToAShortLogDoes) {
  snap::GameData data = testing::sample_game_data();
  data.plugin_names = {"FalloutNV.esm", "Mine.esp"};
  const auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                                   data, testing::sample_records(1));
  Game g = cooked->new_game();
  const auto dump = [&] { (void)call_function_by_name(g, CommandContext{}, "dumploadorder", false, 0, {}); };
  // Measured before the log is filled, while it holds no more than the lines of the dumps being
  // timed. Taking it after the next line would leave nothing to compare with.
  const auto short_log = testing::cpu_time_per_call(dump);
  // Eight MiB, that is 8,388,608 characters, with no line end among them. The first dump
  // afterwards therefore starts right behind an x.
  ASSERT_TRUE(write_game_root_text(g.mod_files, "supnvse.log", std::string(std::size_t{8} << 20, 'x')));
  const auto long_log = testing::cpu_time_per_call(dump);
  // The factor of ten and the extra millisecond leave room for timer noise when the short dump
  // takes next to no time. A cost that grows with the length of the log is meant to go well past
  // both.
  EXPECT_LT(long_log, 10 * short_log + std::chrono::milliseconds(1));
  const std::optional<std::string> log = read_game_root_text(g.mod_files, "supnvse.log");
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->starts_with(std::string(64, 'x')));
  // Either ending is right, depending on how many dumps the timing made. After a single one the
  // last block follows the filler directly; after several it follows the line end of the block
  // before.
  EXPECT_TRUE(log->ends_with("x00 FalloutNV.esm\r\n01 Mine.esp\r\n") ||
              log->ends_with("\n00 FalloutNV.esm\r\n01 Mine.esp\r\n"));
}

TEST_F(SupFiles, FileSizesOfStoredAndDiskFiles) {
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "empty.txt", {}));
  // The temporary stream is closed at the end of the statement, so the six bytes are on disk
  // before the first size is asked for. The file's name is a bare number to match the step that
  // passes 12 as a number and not as text.
  std::ofstream(root / "game" / "12") << "twelve";
  // An empty file answers 0 and a missing one -1, so a script can tell them apart. The path
  // "../game/12" would lead to the file just written, but it's refused for its double dot and
  // answers like a missing file.
  const Step steps[] = {
      {"getfilesize", {s("empty.txt")}, "0"},
      {"getfilesize", {n(12)}, "6"},
      {"getfilesize", {s("missing.txt")}, "-1"},
      {"getfilesize", {s("../game/12")}, "-1"},
      {"getfilesize", {}, "-1"},
  };
  // The last step has no arguments, so the message uses 0 in place of a first argument that
  // doesn't exist.
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << shown(*game, step.args.empty() ? n(0) : step.args[0]);
}

// Two files written in the two daylight-saving seasons each read at the
// offset of their own date, whatever the season is now.
TEST_F(SupFiles, FileTimesAtTheOffsetOfTheirOwnDate) {
  ZIZ_SKIP_ON_WINDOWS("Windows takes its zone from the system settings, not TZ");
#if defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
  GTEST_SKIP() << "the standard library's zone database answers, not the C library's TZ";
#endif
  testing::SavedEnv saved("TZ");
  // This is the POSIX form, where -1 means one hour east of UTC. Summer time runs from the last
  // Sunday of March to the last Sunday of October and adds another hour. The zone is spelled out
  // in full, so no zone files are needed.
  testing::set_env("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  using namespace std::chrono;
  const auto stamp = [&](std::string_view name, sys_seconds utc) {
    const fs::path p = root / "game" / name;
    // The text is written and the file closed before the time is set. In the other order the write
    // would replace the chosen time with the present one.
    std::ofstream(p) << "x";
    fs::last_write_time(p, file_clock::from_sys(utc));
  };
  // 06:09 UTC on 5 March falls in winter time and reads as 07:09. The same clock time on 5 July
  // falls in summer time and reads as 08:09. An offset taken from today's season would get one of
  // the two wrong.
  stamp("winter.txt", sys_days{2024y / March / 5} + 6h + 9min);
  stamp("summer.txt", sys_days{2024y / July / 5} + 6h + 9min);
  // The second argument picks which time is read. Its fraction is dropped, so 2.9 works as 2,
  // while 3 and -1 pick nothing and give an empty map. In the text form a third argument of 1 puts
  // the month first, and 0 or no argument puts the day first.
  const Step steps[] = {
      {"getfiletime", {s("winter.txt"), n(2)}, "{Day: \"05\", Hour: \"07\", Minute: \"09\", Month: \"03\", Year: \"2024\"}"},
      {"getfiletime", {s("summer.txt"), n(2.9)}, "{Day: \"05\", Hour: \"08\", Minute: \"09\", Month: \"07\", Year: \"2024\"}"},
      {"getfiletimestr", {s("winter.txt"), n(2), n(1)}, "\"03/05/2024  07:09\""},
      {"getfiletimestr", {s("winter.txt"), n(2), n(0)}, "\"05/03/2024  07:09\""},
      {"getfiletimestr", {s("summer.txt"), n(2)}, "\"05/07/2024  08:09\""},
      {"getfiletime", {s("winter.txt"), n(3)}, "{}"},
      {"getfiletime", {s("winter.txt"), n(-1)}, "{}"},
      {"getfiletime", {s("missing.txt"), n(2)}, "{}"},
      {"getfiletimestr", {s("missing.txt"), n(2)}, "\"\""},
      {"getfiletimestr", {s("/winter.txt"), n(2)}, "\"\""},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << shown(*game, step.args[0]);
  // A string selector reads the creation time: some date, all five keys.
  const std::string created = call("getfiletime", {s("winter.txt"), s("2")});
  // Only the keys are checked, because the creation time is whenever this test happened to run.
  for (std::string_view key : {"Day", "Hour", "Minute", "Month", "Year"}) EXPECT_NE(created.find(key), std::string::npos);
}

TEST(SupFileTimes, FileTimesAtTheEdgesOfTheCivilRange) {
  ZIZ_SKIP_ON_WINDOWS("Windows takes its zone from the system settings, not TZ");
#if defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
  GTEST_SKIP() << "the standard library's zone database answers, not the C library's TZ";
#endif
  testing::SavedEnv saved("TZ");
  // With no offset, the expected civil times can be written directly in UTC.
  testing::set_env("TZ", "UTC0");
  // File times count units of 100 nanoseconds from the start of 1601. Taking 5,000,000 units from
  // the 1970 value is therefore half a second, which must round down to 23:59:59 with 500,000,000
  // nanoseconds left over, not towards zero.
  EXPECT_EQ(civil_file_time(FILE_TIME_UNIX_EPOCH), (CivilTime{1970, 1, 1, 0, 0, 0, 0}));
  // Half a second before 1970 is still 1969.
  EXPECT_EQ(civil_file_time(FILE_TIME_UNIX_EPOCH - 5000000), (CivilTime{1969, 12, 31, 23, 59, 59, 500000000}));
  EXPECT_EQ(civil_file_time(0), (CivilTime{1601, 1, 1, 0, 0, 0, 0}));
  // These seconds after 1970 reach 22:00:00 on 30 December 9999, the last time that is accepted.
  // One second more gives no answer, and neither does the largest 64-bit value, which lies far
  // beyond that year.
  EXPECT_TRUE(civil_file_time(FILE_TIME_UNIX_EPOCH + 253402207200LL * 10000000));
  EXPECT_FALSE(civil_file_time(FILE_TIME_UNIX_EPOCH + 253402207201LL * 10000000));
  EXPECT_FALSE(civil_file_time(INT64_MAX));
}

TEST_F(SupFiles, SheetCellsCountsAndNames) {
  // Two bytes in UTF-8 and outside the 8-bit characters, so a single one makes a cell's text wide.
  const std::string wide = "\xd0\x96";  // U+0416
  std::string forty_wide;
  // Forty characters take 80 bytes. The first 31 of them take 62, which is why the expected sheet
  // name further down is cut at byte 62.
  for (int i = 0; i < 40; ++i) forty_wide += wide;
  // The arguments are path, sheet, row and column, counted from 0, then the value. Counts are one
  // past the last used index, so a cell at row 3 and column 1 gives 4 rows and 2 columns. The cell
  // types seen here are 0 for no cell, 2 for a number, 3 for 8-bit text and 4 for wide text.
  // Reading a cell as the wrong kind gives 0 or an empty text, while a missing file gives -1.
  const Step steps[] = {
      {"excelwritefloat", {s("sheets/book"), n(0), n(3), n(1), n(2.5)}, "1"},
      {"excelreadfloat", {s("sheets/book"), n(0), n(3), n(1)}, "2.5"},
      {"excelgetcellvaluetype", {s("sheets/book.xls"), n(0), n(3), n(1)}, "2"},
      {"excelgetrowcount", {s("sheets/book"), n(0)}, "4"},
      {"excelgetcolcount", {s("sheets/book"), n(0)}, "2"},
      {"excelgetworksheetcount", {s("sheets/book")}, "1"},
      {"excelsetsheetname", {s("sheets/book"), n(0)}, "\"Sheet1\""},
      {"excelgetrowcount", {s("sheets/book"), n(1)}, "-1"},
      // A sheet past the last is made with every one before it.
      {"excelwritefloat", {s("three"), n(2), n(0), n(0), n(7)}, "1"},
      {"excelgetworksheetcount", {s("three")}, "3"},
      {"excelsetsheetname", {s("three"), n(1)}, "\"Sheet2\""},
      {"excelsetsheetname", {s("three"), n(2)}, "\"Sheet3\""},
      {"excelgetrowcount", {s("three"), n(0)}, "0"},
      {"excelgetrowcount", {s("three"), n(2)}, "1"},
      // Extensions: .xls in any case stays, anything else gains one.
      {"excelwritefloat", {s("book.xlsx"), n(0), n(0), n(0), n(1)}, "1"},
      {"excelwritefloat", {s("upper.XLS"), n(0), n(0), n(0), n(1)}, "1"},
      // Texts: 8-bit or wide by their characters.
      {"excelwritestring", {s("t"), n(0), n(0), n(0), s("abc")}, "1"},
      {"excelwritestring", {s("t"), n(0), n(0), n(1), s("a" + wide)}, "1"},
      {"excelwritestring", {s("t"), n(0), n(0), n(2), n(1.5)}, "1"},
      {"excelgetcellvaluetype", {s("t"), n(0), n(0), n(0)}, "3"},
      {"excelgetcellvaluetype", {s("t"), n(0), n(0), n(1)}, "4"},
      {"excelreadstring", {s("t"), n(0), n(0), n(1)}, "\"a" + wide + "\""},
      {"excelreadstring", {s("t"), n(0), n(0), n(2)}, "\"1.5\""},
      {"excelreadfloat", {s("t"), n(0), n(0), n(0)}, "0"},
      {"excelreadstring", {s("sheets/book"), n(0), n(3), n(1)}, "\"\""},
      {"excelgetcellvaluetype", {s("t"), n(0), n(9), n(9)}, "0"},
      {"excelreadstring", {s("nofile"), n(0), n(0), n(0)}, "-1"},
      // Names keep their first 31 characters, not bytes.
      {"excelsetsheetname", {s("t"), n(0), s(forty_wide)}, "1"},
      {"excelsetsheetname", {s("t"), n(0)}, "\"" + forty_wide.substr(0, 62) + "\""},
      {"excelsetsheetname", {s("t"), n(1), s("x")}, "-1"},
      // Erasing needs the file and the sheet; the sheet and its name stay.
      {"excelerasecell", {s("t"), n(0), n(0), n(0)}, "1"},
      {"excelgetcellvaluetype", {s("t"), n(0), n(0), n(0)}, "0"},
      {"excelerasesheet", {s("t"), n(0)}, "1"},
      {"excelgetcolcount", {s("t"), n(0)}, "0"},
      {"excelgetworksheetcount", {s("t")}, "1"},
      {"excelerasesheet", {s("t"), n(1)}, "-1"},
      {"excelerasecell", {s("nofile"), n(0), n(0), n(0)}, "-1"},
      // Bad indexes.
      {"excelwritefloat", {s("t"), n(-1), n(0), n(0), n(1)}, "-1"},
      {"excelwritefloat", {s("t"), n(0), n(0.5), s("0"), n(1)}, "-1"},
      {"excelwritefloat", {s("../t"), n(0), n(0), n(0), n(1)}, "-1"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name << " " << shown(*game, step.args[0]);
  // "book.xlsx" doesn't end in .xls, so the extension is added behind the whole name. "upper.XLS"
  // already has it in another case and keeps its spelling.
  EXPECT_TRUE(stored("book.xlsx.xls"));
  EXPECT_FALSE(stored("book.xlsx"));
  EXPECT_TRUE(stored("upper.XLS"));
  EXPECT_FALSE(stored("upper.XLS.xls"));
  // Reading from a missing workbook and erasing a cell in it both answered -1, and neither may
  // leave a new file behind.
  EXPECT_FALSE(stored("nofile.xls"));
  const std::optional<FileBytes> three = stored("three.xls");
  ASSERT_TRUE(three);
  // Parsed here with the reader itself and not with a command, to show that the two sheets made on
  // the way to index 2 really are empty and the value isn't repeated in them.
  const std::optional<std::vector<Sheet>> sheets = read_xls(*three);
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 3u);
  EXPECT_TRUE((*sheets)[0].cells.empty() && (*sheets)[1].cells.empty());
  EXPECT_EQ((*sheets)[2].cells.size(), 1u);
}

TEST_F(SupFiles, SheetLimitsLeaveFilesAlone) {
  ASSERT_EQ(call("excelwritefloat", {s("lim"), n(0), n(1), n(1), n(5)}), "1");
  // Dereferenced without a check because the assertion above has already stopped the test if the
  // write failed.
  const FileBytes before = *stored("lim.xls");
  const ScriptValue values = list({n(1)});
  // A sheet of this format has 65,536 rows and 256 columns, so 65536 and 256 are the first indexes
  // past the end. The huge values check that the bound is tested before the number is turned into
  // an integer index. A value that is no array at all is refused as well.
  const Step refused[] = {
      {"excelwritefloat", {s("lim"), n(0), n(65536), n(0), n(1)}, "-1"},
      {"excelwritefloat", {s("lim"), n(0), n(0), n(256), n(1)}, "-1"},
      {"excelwritestring", {s("lim"), n(0), n(1e300), n(0), s("x")}, "-1"},
      // Sheets are appended up to the index, so it has a bound.
      {"excelwritefloat", {s("lim"), n(65536), n(0), n(0), n(1)}, "-1"},
      {"excelarraytofile", {s("lim"), n(1e12), n(0), n(0), values}, "-1"},
      {"excelarraytofile", {s("lim"), n(0), n(0), n(0), n(1)}, "-1"},
  };
  for (const Step& step : refused) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Comparing all the bytes shows that a refused call doesn't even write the same content back.
  EXPECT_EQ(stored("lim.xls"), before);
  EXPECT_FALSE(stored("lim2.xls"));
  // The same refusal for a workbook that doesn't exist yet: the sheet index is turned down without
  // creating an empty file first.
  EXPECT_EQ(call("excelwritefloat", {s("lim2"), n(65536), n(0), n(0), n(1)}), "-1");
  EXPECT_FALSE(stored("lim2.xls"));
  // Erasing a cell outside the sheet erases nothing but still rewrites.
  EXPECT_EQ(call("excelerasecell", {s("lim"), n(0), n(65536), n(0)}), "1");
  EXPECT_EQ(call("excelreadfloat", {s("lim"), n(0), n(1), n(1)}), "5");

  // A file that does not parse is never replaced.
  const FileBytes junk = bytes_of("not a workbook");
  // One stored text that is no workbook serves all the calls below. Most of them answer -1, but
  // reading a line into an array answers 0, since that command's normal answer is an array. The
  // bytes are compared at the end to show that none of the calls started a new workbook over it.
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "junk.xls", junk));
  for (std::string_view name : {"excelwritefloat", "excelwritestring", "excelerasecell"})
    EXPECT_EQ(call(name, {s("junk"), n(0), n(0), n(0), n(1)}), "-1") << name;
  EXPECT_EQ(call("excelarraytofile", {s("junk"), n(0), n(0), n(0), values}), "-1");
  EXPECT_EQ(call("excelsetsheetname", {s("junk"), n(0), s("x")}), "-1");
  EXPECT_EQ(call("excelreadstring", {s("junk"), n(0), n(0), n(0)}), "-1");
  EXPECT_EQ(call("excelarrayfromfile", {s("junk"), n(0), n(0)}), "0");
  EXPECT_EQ(stored("junk.xls"), junk);
}

// Integer cells (RK records, booleans) answer their values, a workbook of
// another program and this system's own rewrite alike.
TEST_F(SupFiles, IntegerCellsReadAsTheirValues) {
  testing::BiffWriter w;
  w.bof(0x0600, 5);
  // The sheet's entry comes before the sheet itself, so its offset isn't known yet. The position
  // of the field is kept and filled in once the size of the stream shows where the sheet will
  // begin. Records added between that call and the sheet's own start would make the offset wrong.
  const std::size_t field = w.boundsheet("Ints");
  w.record(0x00FC, ByteWriter().u32(0).u32(0).take()).eof();
  w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
  const auto cell = [](std::uint16_t column, Bytes rest) {
    // Cell records begin with row, column and format index, two bytes each. The row is fixed at 0
    // here, and the caller supplies the part that depends on the kind of cell.
    Bytes b = ByteWriter().u16(0).u16(column).u16(0).take();
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  // An RK value keeps an integer in its upper 30 bits, and the bit of value 2 marks it as one. So
  // 5 is stored as 5 * 4 + 2 = 22. For -7 the shift is done on the unsigned form, and the reader
  // has to bring the sign back. The last record is a boolean: value 1, then 0 to say it isn't an
  // error code.
  w.bof(0x0600, 0x10)
      .record(0x027E, cell(0, ByteWriter().u32(5u << 2 | 2).take()))
      .record(0x027E, cell(1, ByteWriter().u32(static_cast<std::uint32_t>(-7) << 2 | 2).take()))
      .record(0x0205, cell(2, {1, 0}))
      .eof();
  // The records alone aren't a file yet. They are packed into a compound file, the container in
  // which .xls workbooks are kept.
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "ints.xls", *pack_workbook_stream(w.take())));
  const auto check = [&] {
    EXPECT_EQ(call("excelreadfloat", {s("ints"), n(0), n(0), n(0)}), "5");
    EXPECT_EQ(call("excelreadfloat", {s("ints"), n(0), n(0), n(1)}), "-7");
    EXPECT_EQ(call("excelreadfloat", {s("ints"), n(0), n(0), n(2)}), "1");
    EXPECT_EQ(call("excelgetcellvaluetype", {s("ints"), n(0), n(0), n(0)}), "1");
    EXPECT_EQ(call("excelarrayfromfile", {s("ints"), n(0), n(0), n(1)}), "[5, -7, 1]");
  };
  check();
  // Writing one cell rewrites the whole workbook, so the second check reads the integers as this
  // system's writer stored them. The new value goes to row 1 to leave the checked row as it was.
  ASSERT_EQ(call("excelwritefloat", {s("ints"), n(0), n(1), n(0), n(2)}), "1");
  check();
}

// Sheet names stay names spreadsheet programs take, each once: a new name
// that would break that is refused and the file left alone.
TEST_F(SupFiles, SheetNamesStayValidAndUnique) {
  // Writing to sheet 1 of a new workbook makes Sheet1 and Sheet2. That gives the list below a
  // neighbour to clash with.
  ASSERT_EQ(call("excelwritefloat", {s("names"), n(1), n(0), n(0), n(1)}), "1");
  const FileBytes before = *stored("names.xls");
  for (const char* name : {"", "a/b", "a\\b", "[x", "x]", "a:b", "a*", "a?", "'a", "a'", "SHEET2"})
    EXPECT_EQ(call("excelsetsheetname", {s("names"), n(0), s(name)}), "-1") << name;
  EXPECT_EQ(stored("names.xls"), before);
  EXPECT_EQ(call("excelsetsheetname", {s("names"), n(0), s("sheet1")}), "1");  // its own name
  EXPECT_EQ(call("excelsetsheetname", {s("names"), n(0), s("it's mine")}), "1");
  EXPECT_EQ(call("excelsetsheetname", {s("names"), n(0)}), "\"it's mine\"");
  // A workbook whose only sheet is Sheet3 gains Sheet2 and Sheet4.
  ASSERT_EQ(call("excelwritefloat", {s("one"), n(0), n(0), n(0), n(1)}), "1");
  ASSERT_EQ(call("excelsetsheetname", {s("one"), n(0), s("Sheet3")}), "1");
  // Two sheets are needed to reach index 2. The one at index 1 becomes Sheet2. The one at index 2
  // would be Sheet3, but that name is taken by the first sheet, so the next free number is used.
  ASSERT_EQ(call("excelwritefloat", {s("one"), n(2), n(0), n(0), n(1)}), "1");
  EXPECT_EQ(call("excelsetsheetname", {s("one"), n(1)}), "\"Sheet2\"");
  EXPECT_EQ(call("excelsetsheetname", {s("one"), n(2)}), "\"Sheet4\"");
}

// Texts that many cells share: every write answers 1 and every later read
// answers the whole text.
TEST_F(SupFiles, LongSharedTextsStayReadable) {
  // The largest length that fits in a 16-bit count, and so the longest text tried here.
  const std::string text(65'535, 't');
  // Each write reads back the workbook left by the one before, so a file that had become
  // unreadable would show at the next row. Held once per cell, the 82 texts would come to
  // 5,373,870 characters.
  for (int row = 0; row < 82; ++row)
    ASSERT_EQ(call("excelwritestring", {s("long"), n(0), n(row), n(0), s(text)}), "1") << row;
  EXPECT_EQ(call("excelgetrowcount", {s("long"), n(0)}), "82");
  EXPECT_EQ(call("excelreadstring", {s("long"), n(0), n(81), n(0)}), "\"" + text + "\"");
  EXPECT_EQ(call("excelwritefloat", {s("long"), n(0), n(0), n(1), n(3)}), "1");
  EXPECT_EQ(call("excelreadfloat", {s("long"), n(0), n(0), n(1)}), "3");
}

// Cells that name one shared text hold it once, however many: a file of
// 8,192 such cells, as 8,192 writes leave it, takes one more and still reads,
// and so does a column of 65,536. An array made of a line copies its texts:
// a line whose texts pass what an array may hold gives none.
TEST_F(SupFiles, SharedTextsReadAtAnyCountAndArraysStayWithinTheirBudget) {
  const std::string text(65'535, 'a');
  const CellValue long_text = text_cell(text);
  Sheet fan{"Sheet1", {}};
  // With 200 cells to a row, the last index, 8,191, lands at row 40 and column 191. The next free
  // cell is row 40, column 192, which is the one the command fills below, so the row count stays
  // at 41.
  for (std::uint32_t i = 0; i < 8'192; ++i) fan.cells.emplace(CellPosition{i / 200, i % 200}, long_text);
  // Written straight from the sheet, because reaching this state with commands would take 8,192
  // rewrites of the file.
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "fan.xls", *write_ole2_compound_file({fan})));
  EXPECT_EQ(call("excelwritestring", {s("fan"), n(0), n(40), n(192), s(text)}), "1");
  EXPECT_EQ(call("excelgetworksheetcount", {s("fan")}), "1");
  EXPECT_EQ(call("excelgetrowcount", {s("fan"), n(0)}), "41");
  EXPECT_EQ(call("excelreadstring", {s("fan"), n(0), n(40), n(192)}), "\"" + text + "\"");
  EXPECT_EQ(call("excelwritefloat", {s("fan"), n(0), n(41), n(0), n(7)}), "1");
  EXPECT_EQ(call("excelreadfloat", {s("fan"), n(0), n(41), n(0)}), "7");

  // Column 0 holds 65,536 cells of the text, column 1 as many as an array's
  // texts may add up to, column 2 one more.
  const std::size_t fit = script::ARRAY_TEXT_BYTES_CAP / text.size();
  Sheet column{"Sheet1", {}};
  for (std::uint32_t row = 0; row < 65'536; ++row) {
    column.cells.emplace(CellPosition{row, 0}, long_text);
    // Rows 0 to fit - 1 make exactly fit cells in column 1. The next condition also lets in row
    // fit, which makes one more in column 2.
    if (row < fit) column.cells.emplace(CellPosition{row, 1}, long_text);
    if (row <= fit) column.cells.emplace(CellPosition{row, 2}, long_text);
  }
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "column.xls", *write_ole2_compound_file({column})));
  EXPECT_EQ(call("excelgetrowcount", {s("column"), n(0)}), "65536");
  EXPECT_EQ(call("excelreadstring", {s("column"), n(0), n(65'535), n(0)}), "\"" + text + "\"");
  // The answer is 0 for column 0, far over the limit, and for column 2, over by a single text. No
  // shortened array is made.
  EXPECT_EQ(call("excelarrayfromfile", {s("column"), n(0), n(0)}), "0");
  EXPECT_EQ(call("excelarrayfromfile", {s("column"), n(0), n(2)}), "0");
  // The last argument makes the line a row. Row fit + 1 lies below the ends of columns 1 and 2, so
  // just the cell in column 0 is left. It shows that a workbook with too long a column still gives
  // its short lines.
  EXPECT_EQ(call("excelarrayfromfile", {s("column"), n(0), n(fit + 1), n(1)}), "[\"" + text + "\"]");
  // Called directly and not through the text helper, which would build one huge string of all the
  // elements. The number of elements and the last one are enough to show that nothing was cut.
  const CommandResult whole = call_function_by_name(*game, CommandContext{}, "excelarrayfromfile", false, 0,
                                                    {s("column"), n(0), n(1)});
  const auto* made = std::get<ScriptValue>(whole.v).as_array();
  ASSERT_NE(made, nullptr);
  const script::ArrayEntry* entry = script::array_get(game->arrays, made->id);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->entries.size(), fit);
  EXPECT_EQ(entry->entries.back().second.as_str()->text, text);
}

// A workbook is read and written whole: inside a script's run its bytes,
// and the elements of an array put into it, are paid from the run's steps,
// and one the run cannot pay for is neither read nor written.
TEST_F(SupFiles, SheetCommandsPayForTheWorkbooksTheyReadAndWrite) {
  Sheet grid{"Sheet1", {}};
  for (std::uint32_t i = 0; i < 20'000; ++i) grid.cells.emplace(CellPosition{i / 100, i % 100}, CellValue{5.0});
  const std::optional<std::vector<std::uint8_t>> bytes = write_ole2_compound_file({grid});
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "grid.xls", *bytes));
  // The steps that reading this file once must cost at the least. Every bound below is a multiple
  // or a fraction of it, so the test doesn't depend on how well the workbook packs.
  const std::uint64_t file_steps = bytes->size() / script::ELEMENTS_PER_STEP;
  ASSERT_GT(file_steps, 1000u);
  // A depth above zero stands for being inside a script's run, which is when commands charge their
  // work to the step count.
  game->nest_depth = 1;
  game->config.step_limit = 100 * file_steps;

  game->run_steps = 0;
  EXPECT_EQ(call("excelreadfloat", {s("grid"), n(0), n(3), n(7)}), "5");
  EXPECT_GE(game->run_steps, file_steps);
  game->run_steps = 0;
  EXPECT_EQ(call("excelwritefloat", {s("grid"), n(0), n(3), n(7), n(9)}), "1");
  // A write pays twice, once to read the workbook it changes and once to store the new one.
  EXPECT_GE(game->run_steps, 2 * file_steps);
  // A row holds at most 256 cells, so most of these elements can't be stored. The charge is for
  // the array's full length all the same.
  std::vector<ScriptValue> many(200'000, n(1));
  const ScriptValue row = list(std::move(many));
  game->run_steps = 0;
  EXPECT_EQ(call("excelarraytofile", {s("grid"), n(0), n(300), n(0), row, n(1)}), "1");
  EXPECT_GE(game->run_steps, 200'000 / script::ELEMENTS_PER_STEP);

  // Half of what a single read costs, so each call below that opens the grid must fail at its
  // first charge.
  game->config.step_limit = file_steps / 2;
  const std::optional<FileBytes> before = stored("grid.xls");
  // Each refusal looks like a failed file access: -1, or 0 from the command that makes an array.
  // The call on "small" has no workbook to read, so there it's the array's own length that can't
  // be paid for.
  for (const Step& step : {Step{"excelreadfloat", {s("grid"), n(0), n(3), n(7)}, "-1"},
                           Step{"excelgetrowcount", {s("grid"), n(0)}, "-1"},
                           Step{"excelerasecell", {s("grid"), n(0), n(3), n(7)}, "-1"},
                           Step{"excelwritefloat", {s("grid"), n(0), n(0), n(0), n(1)}, "-1"},
                           Step{"excelarraytofile", {s("small"), n(0), n(0), n(0), row}, "-1"},
                           Step{"excelarrayfromfile", {s("grid"), n(0), n(0)}, "0"}}) {
    game->run_steps = 0;
    EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
    // A charge the run can't cover uses up what is left, so the count ends exactly at the limit.
    // The run can't go on with cheaper calls afterwards.
    EXPECT_EQ(game->run_steps, game->config.step_limit) << step.name;
  }
  EXPECT_EQ(stored("grid.xls"), before);
  EXPECT_FALSE(stored("small.xls"));
  game->nest_depth = 0;
}

// JSON files and the load-order log are read whole: inside a script's run
// their bytes, and a cached document's values, are paid from its steps, and
// a call the run cannot pay for reads nothing and leaves the log as it was.
TEST_F(SupFiles, JsonReadsAndTheLoadOrderLogPayForTheirBytes) {
  std::string text = "[1";
  // Adds 199,999 more numbers to the first, for 200,000 values in 400,001 bytes. The cost by bytes
  // is thus about twice the cost by values.
  for (int i = 1; i < 200'000; ++i) text += ",1";
  text += "]";
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "big.json", bytes_of(text)));
  // The log is made as long as the JSON file, so one lower bound on the steps serves all three
  // commands.
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "SUPNVSE.log", bytes_of(std::string(text.size(), 'x'))));
  const std::uint64_t file_steps = text.size() / script::ELEMENTS_PER_STEP;
  const std::uint64_t value_steps = 200'000 / script::ELEMENTS_PER_STEP;
  game->nest_depth = 1;
  game->config.step_limit = 100 * file_steps;

  // The second step passes 1 as its last argument, which also leaves the parsed document in the
  // cache for the read that follows the loop.
  for (const Step& step : {Step{"jsonisfilevalid", {s("big.json")}, "1"},
                           Step{"jsongetvalue", {s("big.json"), s("7"), n(1)}, "[5, 1]"},
                           Step{"dumploadorder", {}, "0"}}) {
    game->run_steps = 0;
    EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
    EXPECT_GE(game->run_steps, file_steps) << step.name;
  }
  game->run_steps = 0;
  // This time the document comes from the cache. Its values are charged and not its bytes, which
  // is why the bound below is the smaller one.
  EXPECT_EQ(call("jsongetvalue", {s("big.json"), s("7"), n(1)}), "[5, 1]");
  EXPECT_GE(game->run_steps, value_steps);

  // Below the cost of the values as well as that of the bytes, so the read from the cache has to
  // be refused along with the reads from the file.
  game->config.step_limit = value_steps / 2;
  const std::optional<FileBytes> log = stored("SUPNVSE.log");
  // An unpaid read answers -4, the same as for a missing file. The dump answers 0 whether it wrote
  // or not, so the comparison of the log after the loop is what shows it wrote nothing.
  for (const Step& step : {Step{"jsonisfilevalid", {s("big.json")}, "-4"},
                           Step{"jsongetvalue", {s("big.json"), s("7")}, "[-4]"},
                           Step{"jsongetvalue", {s("big.json"), s("7"), n(1)}, "[-4]"},
                           Step{"dumploadorder", {}, "0"}}) {
    game->run_steps = 0;
    EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
    EXPECT_EQ(game->run_steps, game->config.step_limit) << step.name;
  }
  EXPECT_EQ(stored("SUPNVSE.log"), log);
  game->nest_depth = 0;
}

TEST_F(SupFiles, SheetArraysBothWays) {
  const std::string first_plugin = game->data.plugin_names.at(0);
  // The third element is an array, which a cell can't hold. It's there to show that such an
  // element still takes up its place in the line, so the 4 lands in the fourth cell.
  const ScriptValue row = list({n(1), s("x"), list({}), n(4)});
  // Started at column 254, the row has room for columns 254 and 255; the other elements are
  // dropped and the answer is still 1. Down the column, the array element leaves row 2 with its
  // earlier 9. For the form texts, blanks around the parts are allowed and the id is hexadecimal:
  // 14 in the first plugin gives the reference 00000014, while an unknown plugin or a bad id
  // leaves the cell as text.
  const Step steps[] = {
      // Along a row the last columns take what fits.
      {"excelarraytofile", {s("arr"), n(0), n(0), n(254), row, n(1)}, "1"},
      {"excelreadfloat", {s("arr"), n(0), n(0), n(254)}, "1"},
      {"excelreadstring", {s("arr"), n(0), n(0), n(255)}, "\"x\""},
      {"excelgetcolcount", {s("arr"), n(0)}, "256"},
      // Down a column an array value keeps its cell as it was.
      {"excelwritefloat", {s("arr"), n(1), n(2), n(0), n(9)}, "1"},
      {"excelarraytofile", {s("arr"), n(1), n(0), n(0), row}, "1"},
      {"excelarrayfromfile", {s("arr"), n(1), n(0)}, "[1, \"x\", 9, 4]"},
      {"excelarrayfromfile", {s("arr"), n(1), n(2), n(1)}, "[9]"},
      {"excelarrayfromfile", {s("arr"), n(5), n(0)}, "[]"},
      {"excelarrayfromfile", {s("missing"), n(0), n(0)}, "0"},
      {"excelarrayfromfile", {s("arr"), n(-1), n(0)}, "0"},
      // A missing array still opens and saves the file.
      {"excelarraytofile", {s("empty"), n(0), n(0), n(0), ScriptValue::array(0xDEAD)}, "1"},
      {"excelgetworksheetcount", {s("empty")}, "1"},
      // "*plugin:id" texts name forms of the load order.
      {"excelwritestring", {s("forms"), n(0), n(0), n(0), s(fmt::format("* {} : 14", first_plugin))}, "1"},
      {"excelwritestring", {s("forms"), n(0), n(0), n(1), s("*Nowhere.esm:14")}, "1"},
      {"excelwritestring", {s("forms"), n(0), n(0), n(2), s(fmt::format("*{}:zz", first_plugin))}, "1"},
      {"excelarrayfromfile", {s("forms"), n(0), n(0), n(1)},
       fmt::format("[ref 00000014, \"*Nowhere.esm:14\", \"*{}:zz\"]", first_plugin)},
      // References are written as their base's name.
      {"excelarraytofile", {s("names"), n(0), n(0), n(0), list({ScriptValue::ref(0x14)})}, "1"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name << " " << shown(*game, step.args[0]);
  // A sheet that a file gives with a Bool cell reads as a number.
  std::vector<Sheet> book{{"Sheet1", {}}};
  // An integer cell made directly, since the command that writes numbers stores them as
  // floating-point values.
  book[0].cells[{0, 0}] = CellValue{std::int32_t{1}};
  book[0].cells[{0, 1}] = CellValue{3.0};
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "bools.xls", *write_ole2_compound_file(book)));
  EXPECT_EQ(call("excelreadfloat", {s("bools"), n(0), n(0), n(0)}), "1");
  EXPECT_EQ(call("excelgetcellvaluetype", {s("bools"), n(0), n(0), n(0)}), "1");
  EXPECT_EQ(call("excelarrayfromfile", {s("bools"), n(0), n(0), n(1)}), "[1, 3]");

  // Formula cells, which only other programs write: their stored results.
  const auto formula = [](std::uint16_t column, testing::Bytes result) {
    // A formula record starts like other cells and then holds eight bytes of stored result. The
    // remainder, up to 20 bytes, is zeros, because only the result is of interest here.
    testing::Bytes b = testing::ByteWriter().u16(0).u16(column).u16(0).take();
    b.insert(b.end(), result.begin(), result.end());
    b.resize(20);
    return b;
  };
  testing::BiffWriter w;
  w.bof(0x0600, 5);
  const std::size_t field = w.boundsheet("Made");
  w.eof();
  w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
  w.bof(0x0600, 0x10);
  w.record(0x0006, formula(0, testing::ByteWriter().f64(4.5).take()));
  // A result whose last two bytes are FF isn't a number. Its first byte gives the kind, and for a
  // boolean the third byte gives the value.
  w.record(0x0006, formula(1, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}));  // true
  w.record(0x0006, formula(2, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));  // a text, in the next record
  const std::string player = fmt::format("*{}:14", first_plugin);
  // The text of the formula before it: its length, a zero for 8-bit characters, and the
  // characters. It has to follow that formula directly, as nothing else ties the two together.
  w.record(0x0207, testing::ByteWriter().u16(static_cast<std::uint16_t>(player.size())).u8(0).text(player).take());
  w.eof();
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "formulas.xls", *pack_workbook_stream(w.take())));
  // A formula cell answers type 5 whatever its result is. Its text is kept as text by a plain read
  // but turned into a reference by the array read, in the same way as a typed-in cell.
  const Step formulas[] = {
      {"excelgetcellvaluetype", {s("formulas"), n(0), n(0), n(0)}, "5"},
      {"excelreadfloat", {s("formulas"), n(0), n(0), n(0)}, "4.5"},
      {"excelreadfloat", {s("formulas"), n(0), n(0), n(1)}, "1"},
      {"excelreadstring", {s("formulas"), n(0), n(0), n(2)}, "\"" + player + "\""},
      {"excelreadfloat", {s("formulas"), n(0), n(0), n(2)}, "0"},
      {"excelarrayfromfile", {s("formulas"), n(0), n(0), n(1)}, "[4.5, 1, ref 00000014]"},
      {"excelsetsheetname", {s("formulas"), n(0)}, "\"Made\""},
  };
  for (const Step& step : formulas) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
}

TEST_F(SupFiles, JsonFilesCheckedAndReadByKeyPath) {
  const auto put = [&](std::string_view path, std::string_view text) {
    // A fatal assertion only returns from the function it stands in, here the lambda. A failed
    // write is reported, but the test itself goes on.
    ASSERT_TRUE(write_game_root_bytes(game->mod_files, path, bytes_of(text)));
  };
  put("cfg/a.json", R"({"k": 1})");
  put("cfg/a.txt", "{}");
  put("bad.json", "{} x");
  put("bom.json", "\xEF\xBB\xBF[]\r\n\t ");
  // Nesting of 127 arrays is accepted and the 128 of the next file is refused, so the two files
  // hold the limit between them.
  put("deep127.json", std::string(127, '[') + std::string(127, ']'));
  put("deep128.json", std::string(128, '[') + std::string(128, ']'));
  put("c.json", R"({"a": {"b": [10, 20]}, "a.b": true, "n": null, "s": "text", "x": -1.5})");
  // The check answers 1, or -3 for bad JSON, -4 for no file, -5 for a refused path and -6 for a
  // name that isn't .json in any case. A read answers a list that starts with the kind: 0 null, 1
  // object, 2 array, 3 text, 4 boolean, 5 number, or -2 when the path leads nowhere. For "a/b/1"
  // it goes through a and b to the second element, 20. Empty parts are skipped, so "a..b" is the
  // array b.
  const Step steps[] = {
      {"jsonisfilevalid", {s("cfg/a.JSON")}, "1"},
      {"jsonisfilevalid", {s("cfg/a.txt")}, "-6"},
      {"jsonisfilevalid", {}, "-6"},
      {"jsonisfilevalid", {s("../a.json")}, "-5"},
      {"jsonisfilevalid", {s("missing.json")}, "-4"},
      {"jsonisfilevalid", {s("bad.json")}, "-3"},
      {"jsonisfilevalid", {s(" bom.json ")}, "1"},
      {"jsonisfilevalid", {s("deep127.json")}, "1"},
      {"jsonisfilevalid", {s("deep128.json")}, "-3"},
      {"jsongetvalue", {s("c.json"), s("a.b")}, "[4, 1]"},  // the whole-path member first
      {"jsongetvalue", {s("c.json"), s("a/b/1")}, "[5, 20]"},
      {"jsongetvalue", {s("c.json"), s("a.b.2")}, "[-2]"},
      {"jsongetvalue", {s("c.json"), s("a..b")}, "[2]"},
      {"jsongetvalue", {s("c.json"), s("")}, "[1]"},
      {"jsongetvalue", {s("c.json")}, "[1]"},
      {"jsongetvalue", {s("c.json"), s("a.b.+1")}, "[5, 20]"},
      {"jsongetvalue", {s("c.json"), s("a.b.-1")}, "[-2]"},
      {"jsongetvalue", {s("c.json"), s("a.b.+")}, "[-2]"},
      {"jsongetvalue", {s("c.json"), s("a.b.18446744073709551616")}, "[-2]"},
      {"jsongetvalue", {s("c.json"), s("n")}, "[0]"},
      {"jsongetvalue", {s("c.json"), s("s")}, "[3, \"text\"]"},
      {"jsongetvalue", {s("c.json"), s("x")}, "[5, -1.5]"},
      {"jsongetvalue", {s("c.json"), s("s.t")}, "[-2]"},
      {"jsongetvalue", {s("missing.json"), s("a")}, "[-4]"},
      {"jsongetvalue", {s("bad.json"), s("a")}, "[-3]"},
  };
  for (const Step& step : steps)
    EXPECT_EQ(call(step.name, step.args), step.answer) << step.name << " " << (step.args.empty() ? "" : shown(*game, step.args[0])) << " " << (step.args.size() > 1 ? shown(*game, step.args[1]) : "");
  // Checks and reads without the flag leave the cache alone.
  const DataModuleState* state = game->modules.find<DataModuleState>();
  EXPECT_TRUE(state == nullptr || state->json_cache.empty());
}

// A file the extender's JSON commands load is valid here too: a text a
// script wrote with 8-bit characters, and a repeated key, which keeps its
// last value as those commands keep it.
TEST_F(SupFiles, JsonFilesReadAsTheJsonCommandsReadThem) {
  // The two UTF-8 bytes of the letter are stored as the single byte E9. Read back as UTF-8 that
  // byte is invalid, so the answer holds the replacement character, EF BF BD. The file still
  // counts as valid JSON.
  ASSERT_TRUE(write_game_root_text(game->mod_files, "latin.json", "{\"k\": \"caf\xC3\xA9\"}", FileEncoding::latin1));
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "twice.json", bytes_of(R"({"a":"first","b":0,"a":[1,2]})")));
  const Step steps[] = {
      {"jsonisfilevalid", {s("latin.json")}, "1"},
      // Kept one byte a character, the file's e-acute is no UTF-8, in the
      // store as on the disk.
      {"jsongetvalue", {s("latin.json"), s("k")}, "[3, \"caf\xEF\xBF\xBD\"]"},
      {"jsonisfilevalid", {s("twice.json")}, "1"},
      {"jsongetvalue", {s("twice.json"), s("a")}, "[2]"},
      {"jsongetvalue", {s("twice.json"), s("a.1")}, "[5, 2]"},
      {"jsongetvalue", {s("twice.json"), s("a"), n(1)}, "[2]"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // The last step's flag put the document here; without that step the lookup would throw. The
  // repeated key must appear once, with the later array as its value.
  const JsonValue& cached = data_modules_state(*game).json_cache.at("twice.json");
  EXPECT_EQ(cached, (JsonValue{JsonObject{{"a", JsonArray{std::uint64_t{1}, std::uint64_t{2}}}, {"b", std::uint64_t{0}}}}));
}

// With 1 as the last argument a read goes through the shared cache, under the path in lower case.
// A file that can't be read leaves nothing there. Once the document is cached, deleting the file
// doesn't matter to such reads, while a read with 0 or no flag goes to the file and answers -4.
TEST_F(SupFiles, JsonCacheSharedWithTheJsonCommands) {
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "c.json", bytes_of(R"({"a": {"b": [10, 20]}})")));
  EXPECT_EQ(call("jsongetvalue", {s("missing.json"), s("a"), n(1)}), "[-4]");
  EXPECT_TRUE(data_modules_state(*game).json_cache.empty());
  EXPECT_EQ(call("jsongetvalue", {s("C.json"), s("a.b.0"), n(1)}), "[5, 10]");
  EXPECT_TRUE(data_modules_state(*game).json_cache.contains("c.json"));
  ASSERT_TRUE(delete_game_root_file(game->mod_files, "c.json"));
  EXPECT_EQ(call("jsongetvalue", {s("c.json"), s("a.b.1"), n(1)}), "[5, 20]");
  EXPECT_EQ(call("jsongetvalue", {s("c.json"), s("a.b.1")}), "[-4]");
  EXPECT_EQ(call("jsongetvalue", {s("c.json"), s("a.b.1"), n(0)}), "[-4]");
}

#ifdef ZIZ_HAVE_ZBAR
// The text a PNG of an RGB QR image holds, read with zbar.
std::optional<std::string> read_qr_png(const FileBytes& png, std::uint32_t& width) {
  // PNG stores its numbers with the highest byte first.
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(png[at]) << 24 | static_cast<std::uint32_t>(png[at + 1]) << 16 |
           static_cast<std::uint32_t>(png[at + 2]) << 8 | png[at + 3];
  };
  FileBytes z;
  std::uint32_t height = 0;
  // The first 8 bytes are the signature. Each chunk then takes 12 bytes beside its data: length,
  // type and checksum, four each. The loop ends when too little is left for even an empty chunk.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (type == "IHDR") {
      width = be32(at + 8);
      height = be32(at + 12);
    } else if (type == "IDAT") {
      // The image data may be split over several chunks that form one compressed stream, so they
      // are joined before anything is unpacked.
      z.insert(z.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8), png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  if (width == 0 || width != height) return std::nullopt;
  // Each row is one filter byte followed by three bytes a pixel. For an image 299 pixels wide that
  // makes 898 bytes a row and 268,502 in all, and the unpacked size must match exactly.
  FileBytes rows((std::size_t{width} * 3 + 1) * height);
  uLongf size = rows.size();
  if (uncompress(rows.data(), &size, z.data(), z.size()) != Z_OK || size != rows.size()) return std::nullopt;
  std::vector<std::uint8_t> grey;
  // Takes the first of each pixel's three colour bytes, which is enough for a black and white
  // image. The + 1 steps over the row's filter byte; the bytes are used as they stand, so this
  // reads rows stored without a filter.
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) grey.push_back(rows[y * (width * 3 + 1) + 1 + x * 3]);
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, width, height);
  // The null handler leaves the pixels owned by the vector, which therefore has to live until the
  // image is destroyed.
  zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  std::optional<std::string> text;
  // Exactly one code must be found. An unreadable image and one with several codes both leave the
  // text empty.
  if (zbar::zbar_scan_image(scanner, image) == 1)
    if (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image))
      text = std::string(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
  // The text was copied out above, so the image and the scanner can be released before it's
  // returned.
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return text;
}
#endif

TEST_F(SupFiles, QrCodesStoredAsPngImagesOfTheirText) {
  // The command answers 0 whether or not it stores an image, so the answers here prove little. The
  // checks on stored files below are what tell success from refusal.
  EXPECT_EQ(call("texttoqrcode", {s("qr/code"), s("A")}), "0");
  EXPECT_EQ(call("texttoqrcode", {s("qr/other.PNG"), s("Hello, Mojave 2281")}), "0");
  EXPECT_TRUE(stored("qr\\other.PNG"));
  EXPECT_FALSE(stored("qr\\other.PNG.png"));
  // Nothing to write: a refused path, no text, a text past any QR code.
  EXPECT_EQ(call("texttoqrcode", {s("../qr"), s("A")}), "0");
  EXPECT_EQ(call("texttoqrcode", {s("none"), ScriptValue::ref(7)}), "0");
  // Lower-case letters have to be stored as bytes, and the largest QR code holds 2,953 of those,
  // far fewer than 8,000.
  EXPECT_EQ(call("texttoqrcode", {s("long"), s(std::string(8000, 'q'))}), "0");
  EXPECT_FALSE(stored("none.png"));
  EXPECT_FALSE(stored("long.png"));
  const std::optional<FileBytes> png = stored("qr/code.png");
  ASSERT_TRUE(png);
  // On disk below the write folder's GameRoot as well.
  EXPECT_TRUE(fs::is_regular_file(root / "write" / "GameRoot" / "qr" / "code.png"));
#ifndef ZIZ_HAVE_ZBAR
  ZIZ_SKIP_ON_WINDOWS("the test build there has no QR reader");
  GTEST_SKIP() << "no QR reader";
#else
  // Starts at zero because the decoder sets it only when it finds an image header, and takes zero
  // to mean that there was none.
  std::uint32_t width = 0;
  EXPECT_EQ(read_qr_png(*png, width), "A");
  EXPECT_EQ(width, 13u * (21 + 2));  // a version 1 code: 21 modules and a border of one
  EXPECT_EQ(read_qr_png(*stored("qr/other.PNG"), width), "Hello, Mojave 2281");
#endif
}

// A QR image of one letter is a quarter of a million pixel bytes and as
// many bytes of file: inside a script's run both are paid from its steps,
// so a loop of them ends within its budget after as many images as the
// budget pays for, and a call the run cannot pay for writes nothing.
TEST_F(SupFiles, QrCodesPayForTheirPixelsAndBytes) {
  const std::uint64_t side = 13 * (21 + 2);  // a version 1 code
  // The side is 13 * 23 = 299 pixels, so the pixels take 299 * 299 * 3 = 268,203 bytes. They are
  // counted twice, once for the drawing and once for a file of about the same size.
  const std::uint64_t image_steps = 2 * side * side * 3 / script::ELEMENTS_PER_STEP;
  game->nest_depth = 1;
  game->config.step_limit = 100 * image_steps;
  game->run_steps = 0;
  EXPECT_EQ(call("texttoqrcode", {s("qr/paid"), s("A")}), "0");
  EXPECT_GE(game->run_steps, image_steps);
  EXPECT_TRUE(stored("qr/paid.png"));

  struct Loop {
    int calls = 0;
    std::chrono::nanoseconds time{};
  };
  // Gives the run a budget for the stated number of images and calls the command until that is
  // used up, measuring the processor time on the way.
  const auto loop = [&](std::uint64_t images) {
    game->config.step_limit = images * image_steps;
    game->run_steps = 0;
    Loop out;
    const auto started = ziz::testing::process_cpu_time();
    // The count is a backstop only: the budget ends the loop.
    while (game->run_steps < game->config.step_limit && out.calls < 500) {
      call("texttoqrcode", {s("qr/loop"), s("A")});
      ++out.calls;
    }
    out.time = ziz::testing::process_cpu_time() - started;
    return out;
  };
  const Loop small = loop(10);
  const Loop large = loop(40);
  RecordProperty("small_ms", static_cast<int>(small.time.count() / 1000000));
  RecordProperty("large_ms", static_cast<int>(large.time.count() / 1000000));
  // Each image costs at least the estimate, so a budget for ten is gone after ten calls, with one
  // more allowed for a call that is only partly paid.
  EXPECT_LE(small.calls, 11);
  EXPECT_LE(large.calls, 41);
  // The lower bound keeps the charge from being far too high: forty images' worth of steps must
  // still pay for thirty.
  EXPECT_GE(large.calls, 30);
  // Four times the budget should take about four times as long. The factor of eight and the 200
  // milliseconds allow for a coarse clock and a busy machine.
  EXPECT_LT(large.time, 8 * ziz::testing::at_least_a_tick(small.time) + std::chrono::milliseconds(200));

  game->config.step_limit = image_steps / 2;
  game->run_steps = 0;
  EXPECT_EQ(call("texttoqrcode", {s("qr/unpaid"), s("A")}), "0");
  // The refused call used up the remaining steps, so a script that repeats it comes to its end.
  EXPECT_EQ(game->run_steps, game->config.step_limit);
  EXPECT_FALSE(stored("qr/unpaid.png"));
  game->nest_depth = 0;
}

TEST_F(SupFiles, ScreenshotsRecordedAndDeleted) {
  const Step steps[] = {
      {"capturescreenshot", {}, "0"},
      {"capturescreenshot", {s("shot"), n(4)}, "0"},
      {"capturescreenshot", {s("shot"), n(300)}, "0"},
      {"capturescreenshot", {s("  "), n(5)}, "0"},
      {"capturescreenshot", {s("../shot")}, "0"},
      {"capturescreenshotalt", {s("f"), s("n"), n(1), n(2), n(3), n(4), n(2), n(1)}, "0"},
      {"capturescreenshotalt", {s("f"), s("n"), s("1"), n(2), n(3), n(4), n(7)}, "0"},
      {"capturescreenshotalt", {s("f")}, "0"},
  };
  for (const Step& step : steps) EXPECT_EQ(call(step.name, step.args), step.answer) << step.name;
  // Six requests from eight calls: the path with a double dot and the call without a file name
  // record nothing. A missing or blank name becomes the default one. The format is limited to 255,
  // so 300 is recorded as 255, and a format without an extension of its own gets .jpg. A text
  // given as a coordinate counts as 0.
  const std::vector<ScreenshotRequest> want{
      {"a_Screenshot.jpg", std::nullopt, 1, 1, 0},
      {"shot.png", std::nullopt, 1, 1, 4},
      {"shot.jpg", std::nullopt, 1, 1, 255},
      {"a_Screenshot.dds", std::nullopt, 1, 1, 5},
      {"textures\\SUPScreenshots\\f\\n.gif", std::array<float, 4>{1, 2, 3, 4}, 0, 1, 2},
      {"textures\\SUPScreenshots\\f\\n.jpg", std::array<float, 4>{0, 2, 3, 4}, 0, 0, 7},
  };
  EXPECT_EQ(sup_state(*game).screenshot_requests, want);

  // No image was made by the recorded requests, so the file to delete is put in place by hand, at
  // the path where the second command's images belong.
  ASSERT_TRUE(write_game_root_bytes(game->mod_files, "textures/SUPScreenshots/f/n.png", bytes_of("png")));
  EXPECT_TRUE(fs::is_regular_file(root / "write" / "GameRoot" / "textures" / "SUPScreenshots" / "f" / "n.png"));
  // The answer is 1 for a deleted file, -1 when there is none to delete, and -2 when the name is
  // missing or refused. The file must be gone from both the store and the disk.
  EXPECT_EQ(call("deletescreenshot", {s("f"), s("n.png")}), "1");
  EXPECT_FALSE(stored("textures/SUPScreenshots/f/n.png"));
  EXPECT_FALSE(fs::exists(root / "write" / "GameRoot" / "textures" / "SUPScreenshots" / "f" / "n.png"));
  EXPECT_EQ(call("deletescreenshot", {s("f"), s("n.png")}), "-1");
  EXPECT_EQ(call("deletescreenshot", {s("f")}), "-2");
  EXPECT_EQ(call("deletescreenshot", {s("f"), s("../n.png")}), "-2");
  // The game folder's own files are never deleted.
  fs::create_directories(root / "game" / "textures" / "SUPScreenshots" / "g");
  std::ofstream(root / "game" / "textures" / "SUPScreenshots" / "g" / "m.png") << "x";
  // Answers as if the file didn't exist, although it's there in the game folder.
  EXPECT_EQ(call("deletescreenshot", {s("g"), s("m.png")}), "-1");
  EXPECT_TRUE(fs::exists(root / "game" / "textures" / "SUPScreenshots" / "g" / "m.png"));
}

// Every file the commands write lands below the write folder's GameRoot,
// even where a link there points out of it.
TEST_F(SupFiles, WritesStayBelowTheWriteFolder) {
  ZIZ_SKIP_ON_WINDOWS("making a symbolic link needs rights there");
  fs::create_directories(root / "outside");
  fs::create_directories(root / "write" / "GameRoot");
  // The link itself lies below the permitted folder, so a check of the path's text alone would let
  // "out/book" through. The place it leads to is what has to be looked at.
  fs::create_directory_symlink(root / "outside", root / "write" / "GameRoot" / "out");
  EXPECT_EQ(call("excelwritefloat", {s("out/book"), n(0), n(0), n(0), n(1)}), "-1");
  EXPECT_EQ(call("excelarraytofile", {s("out/arr"), n(0), n(0), n(0), list({n(1)})}), "-1");
  EXPECT_EQ(call("texttoqrcode", {s("out/qr"), s("A")}), "0");
  // An ordinary folder beside the link still works, which shows that the refusals above come from
  // the link and not from the subfolder.
  EXPECT_EQ(call("excelwritefloat", {s("in/book"), n(0), n(0), n(0), n(1)}), "1");
  EXPECT_EQ(call("dumploadorder"), "0");
  EXPECT_FALSE(stored("out/book.xls"));
  EXPECT_FALSE(stored("out/qr.png"));
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  std::vector<fs::path> written;
  // The walk doesn't follow links to folders, so files that had gone through the link would show
  // under "outside". That folder was found empty just above.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink()) written.push_back(fs::relative(e.path(), root));
  // A directory is listed in no fixed order, so the paths are sorted before comparing. Upper case
  // comes before lower case, which puts the log ahead of the workbook.
  std::ranges::sort(written);
  EXPECT_EQ(written, (std::vector<fs::path>{fs::path("write") / "GameRoot" / "SUPNVSE.log",
                                            fs::path("write") / "GameRoot" / "in" / "book.xls"}));
}

// A reference goes into a cell as its base form's name as scripts print it:
// a name given at run time first, and nothing for a base that has no name,
// not the placeholder the console shows for a nameless static.
TEST_F(SupFiles, ReferencesAreWrittenAsTheNameScriptsPrint) {
  constexpr FormId ROCK = testing::sample::ROCK;  // a static without a name
  constexpr FormId PISTOL = testing::sample::PISTOL;
  // Set on the running game and not in its data, in the way a script's renaming would be, so the
  // array command must look here before it takes the form's own name.
  game->name_edits.insert_or_assign(PISTOL, "Maria");
  EXPECT_EQ(call("excelarraytofile", {s("names"), n(0), n(0), n(0), list({ScriptValue::ref(ROCK), ScriptValue::ref(PISTOL)})}),
            "1");
  // Type 3 shows that a cell holding an empty text was written. A type of 0 would mean the
  // nameless reference had been skipped.
  EXPECT_EQ(call("excelgetcellvaluetype", {s("names"), n(0), n(0), n(0)}), "3");
  EXPECT_EQ(call("excelreadstring", {s("names"), n(0), n(0), n(0)}), "\"\"");
  EXPECT_EQ(call("excelreadstring", {s("names"), n(0), n(1), n(0)}), "\"Maria\"");
}

}  // namespace
}  // namespace ziz::game
