/*
 * Runs small helper programs from a temporary folder through the child-process functions, and
 * checks the text helpers against tables of inputs and expected results. `Lines` gathers what
 * `run_piped_native` delivers, so a test can look at the lines after the call has returned.
 * Expectations differ by platform where the system's error text or the programs open to capture
 * differ.
 */
#include "kzr/cooker/platform.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

using testing::install_tool;
using testing::ON_WINDOWS;
using ziz::testing::TempDir;

struct Lines {
  std::vector<std::string> lines;
  // The callback holds a pointer to this object, which must therefore stay in place and outlive
  // the run. Each line is copied, because the view is good only during the callback.
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

TEST(ChildProcess, LinesOfBothStreamsArriveAndTheExitCodeIsKept) {
  TempDir dir;
  Lines got;
  auto run = run_piped_native(install_tool(dir.path(), "streams"), {}, got.sink());
  EXPECT_EQ(run.kind, ToolRun::Kind::Exited);
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.status, "exit code: 3");
  // The streams are separate pipes, so the order between a line of one and a line of the other is
  // not fixed here; sorting takes it out of the comparison.
  std::sort(got.lines.begin(), got.lines.end());
  EXPECT_EQ(got.lines, (std::vector<std::string>{"no line end", "one", "to stderr", "two"}));
}

TEST(LineSplitter, LinesEndAtLineFeeds) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> want;
  };
  // Blank lines count as lines, so the third case yields two empty strings. In the last case the
  // single bad byte becomes the three bytes of U+FFFD.
  const Case cases[] = {
      {{"a\r\nb\n"}, {"a", "b"}},
      {{"a\r", "\nb"}, {"a", "b"}},  // a line end split between two reads
      {{"\n\r\n"}, {"", ""}},
      {{"a\rb\n"}, {"a\rb"}},  // only a "\r" before the line feed goes
      {{"last\r"}, {"last\r"}},  // no line feed after it: it stays
      {{"x\xff\n"}, {"x\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    LineSplitter splitter;
    std::vector<std::string> got;
    auto emit = [&](std::string line) { got.push_back(std::move(line)); };
    for (const auto& chunk : c.chunks) splitter.feed(chunk, emit);
    // Called for each case, so the inputs that end in a line feed also show that nothing extra is
    // emitted when the buffer is empty.
    splitter.finish(emit);
    EXPECT_EQ(got, c.want) << c.chunks.front();
  }
}

TEST(ChildProcess, OrderOfArrivalIsKeptAcrossStreams) {
  TempDir dir;
  Lines got;
  auto run = run_piped_native(install_tool(dir.path(), "paced"), {}, got.sink());
  EXPECT_TRUE(run.success);
  EXPECT_EQ(run.status, "exit code: 0");
  // Compared unsorted, since the order of delivery is what is being tested.
  EXPECT_EQ(got.lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ChildProcess, ALineThatIsNotUtf8IsCleanedAndReadingGoesOn) {
  TempDir dir;
  // Enough output after the bad line to fill a pipe: a reader that stopped
  // would block or kill the tool.
  Lines got;
  auto run = run_piped_native(install_tool(dir.path(), "flood"), {}, got.sink());
  // A tool cut off while writing would end by a signal or with an error code, so the status is
  // printed on failure.
  EXPECT_TRUE(run.success) << run.status;
  // The bad line, the last line and 3000 between them.
  ASSERT_EQ(got.lines.size(), 3002u);
  EXPECT_EQ(got.lines.front(), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(got.lines.back(), "last");
}

TEST(ChildProcess, ArgumentsNeverPassThroughAShell) {
  TempDir dir;
  // Each of these is at risk from a shell or from wrong quoting: spaces split, "*" and "%PATH%"
  // expand, an empty argument disappears, and the backslash at the end of "C:\dir\" can swallow a
  // closing quote.
  std::vector<std::string> args{"a b", "$(touch pwned)", "*", "x;y", "'q'", "", "say \"hi\"", "C:\\dir\\",
                                "a&b|c", "%PATH%", "caf\xC3\xA9 \xE2\x82\xAC"};
  Lines got;
  auto run = run_piped_native(install_tool(dir.path(), "echo-args"), args, got.sink());
  EXPECT_TRUE(run.success);
  std::vector<std::string> want;
  for (const auto& a : args) want.push_back("[" + a + "]");
  EXPECT_EQ(got.lines, want);
  // The file would turn up in the working directory if the "$(...)" argument had been executed.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ChildProcess, AProgramThatCannotStartGivesTheSystemText) {
  TempDir dir;
  const auto program = dir / testing::exe_name("not-executable");
  // The file exists, so the failure comes from starting it and not from a missing path.
  ziz::testing::write_bytes(program, "not a program\n");
  Lines got;
  auto run = run_piped_native(program, {}, got.sink());
  EXPECT_EQ(run.kind, ToolRun::Kind::NotStarted);
  if (ON_WINDOWS) {
    // The system's message names the program in place of its "%1".
    EXPECT_NE(run.error.find(path_text(program)), std::string::npos) << run.error;
    EXPECT_EQ(run.error.find("%1"), std::string::npos) << run.error;
  } else {
    EXPECT_EQ(run.error, "Permission denied");
  }
  EXPECT_TRUE(got.lines.empty());
}

// The captured text is raw: line ends stay as the program wrote them, and nothing from standard
// error is mixed in. The Windows command exits with 5 and its output is still returned, as the
// exit status plays no part.
TEST(ChildProcess, CaptureReadsStandardOutputOnly) {
  if (ON_WINDOWS) {
    // Windows captures only its system programs, from the system folder.
    EXPECT_EQ(capture_native("cmd", {"/c", "echo out x&echo err 1>&2&exit 5"}), "out x\r\n");
    EXPECT_EQ(capture_native("kzr-no-such-program", {}), std::nullopt);
    return;
  }
  TempDir dir;
  EXPECT_EQ(capture_native(install_tool(dir.path(), "out-and-err").string(), {"x"}), "out x\n");
  // A program that can't be started gives no value at all, which differs from an empty string for
  // one that printed nothing.
  EXPECT_EQ(capture_native((dir / "missing").string(), {}), std::nullopt);
}

TEST(ExitStatus, TopBitCodesAreHexadecimal) {
  EXPECT_EQ(exit_code_text(0), "exit code: 0");
  EXPECT_EQ(exit_code_text(3), "exit code: 3");
  EXPECT_EQ(exit_code_text(0xC0000005u), "exit code: 0xc0000005");
}

TEST(SystemMessage, TheFirstInsertNamesTheProgram) {
  struct Case {
    const char* message;
    const char* want;
  };
  // Replacing the "%1" inside "%10" would leave the path followed by a stray "0". The lone "%" at
  // the end checks that no character past the message is read.
  const Case cases[] = {
      {"%1 is not a valid Win32 application.", "C:\\t\\x.exe is not a valid Win32 application."},
      {"The file %1!s! is in use.", "The file C:\\t\\x.exe is in use."},
      {"Access is denied.", "Access is denied."},
      {"%1 and %2, %10, 100%% sure", "C:\\t\\x.exe and %2, %10, 100%% sure"},
      {"ends in %", "ends in %"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_first_insert(c.message, "C:\\t\\x.exe"), c.want) << c.message;
}

TEST(WindowsCommandLine, EachArgumentSurvivesTheRuntimeParser) {
  struct Case {
    std::wstring arg, quoted;
  };
  // Both folder cases end in a backslash, but only the one with spaces gets quotes, and so only
  // there is it doubled. In the "back" case one backslash before a quote becomes three: two stand
  // for the backslash, the third escapes the quote.
  const Case cases[] = {
      {L"plain", L"plain"},
      {L"", L"\"\""},
      {L"a b", L"\"a b\""},
      {L"C:\\Games\\Fallout New Vegas\\", L"\"C:\\Games\\Fallout New Vegas\\\\\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"back\\\"slash", L"\"back\\\\\\\"slash\""},
      {L"C:\\no\\space\\", L"C:\\no\\space\\"},
      {L"a&b|c", L"a&b|c"},  // no shell reads the line, so no caret escapes
  };
  for (const auto& c : cases)
    EXPECT_EQ(windows_command_line(L"C:\\t\\kzr-cook.exe", {c.arg}), L"\"C:\\t\\kzr-cook.exe\" " + c.quoted);
}

}  // namespace
}  // namespace kzr::cooker
