#include "kzr/cooker/platform.hpp"

#include <gtest/gtest.h>

#include "kzr/cooker/testing/temp_dir.hpp"

namespace kzr::cooker {
namespace {

using testing::TempDir;
using testing::write_script;

struct Lines {
  std::vector<std::string> lines;
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

TEST(ChildProcess, LinesOfBothStreamsArriveAndTheExitCodeIsKept) {
  TempDir dir;
  write_script(dir / "tool",
               "printf 'one\\r\\ntwo\\n'\n"
               "echo 'to stderr' >&2\n"
               "printf 'no line end'\n"
               "exit 3\n");
  Lines got;
  auto run = run_piped_native(dir / "tool", {}, got.sink());
  EXPECT_EQ(run.kind, ToolRun::Kind::Exited);
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.status, "exit code: 3");
  std::sort(got.lines.begin(), got.lines.end());
  EXPECT_EQ(got.lines, (std::vector<std::string>{"no line end", "one", "to stderr", "two"}));
}

TEST(LineSplitter, LinesEndAtLineFeeds) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> want;
  };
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
    splitter.finish(emit);
    EXPECT_EQ(got, c.want) << c.chunks.front();
  }
}

TEST(ChildProcess, OrderOfArrivalIsKeptAcrossStreams) {
  TempDir dir;
  write_script(dir / "tool", "echo a; sleep 0.2; echo b >&2; sleep 0.2; echo c\n");
  Lines got;
  auto run = run_piped_native(dir / "tool", {}, got.sink());
  EXPECT_TRUE(run.success);
  EXPECT_EQ(run.status, "exit code: 0");
  EXPECT_EQ(got.lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ChildProcess, ALineThatIsNotUtf8IsCleanedAndReadingGoesOn) {
  TempDir dir;
  // Enough output after the bad line to fill a pipe: a reader that stopped
  // would block or kill the tool.
  write_script(dir / "tool",
               "printf 'bad \\377 byte\\n'\n"
               "i=0; while [ $i -lt 3000 ]; do echo \"line $i of the rest\"; i=$((i+1)); done\n"
               "echo last\n");
  Lines got;
  auto run = run_piped_native(dir / "tool", {}, got.sink());
  EXPECT_TRUE(run.success) << run.status;
  ASSERT_EQ(got.lines.size(), 3002u);
  EXPECT_EQ(got.lines.front(), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(got.lines.back(), "last");
}

TEST(ChildProcess, ArgumentsNeverPassThroughAShell) {
  TempDir dir;
  write_script(dir / "tool", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
  std::vector<std::string> args{"a b", "$(touch pwned)", "*", "x;y", "'q'", ""};
  Lines got;
  auto run = run_piped_native(dir / "tool", args, got.sink());
  EXPECT_TRUE(run.success);
  EXPECT_EQ(got.lines, (std::vector<std::string>{"[a b]", "[$(touch pwned)]", "[*]", "[x;y]", "['q']", "[]"}));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ChildProcess, AProgramThatCannotStartGivesTheSystemText) {
  TempDir dir;
  testing::write_bytes(dir / "not-executable", "#!/bin/sh\necho hi\n");
  Lines got;
  auto run = run_piped_native(dir / "not-executable", {}, got.sink());
  EXPECT_EQ(run.kind, ToolRun::Kind::NotStarted);
  EXPECT_EQ(run.error, "Permission denied");
  EXPECT_TRUE(got.lines.empty());
}

TEST(ChildProcess, CaptureReadsStandardOutputOnly) {
  TempDir dir;
  write_script(dir / "tool", "echo \"out $1\"; echo err >&2; exit 5\n");
  EXPECT_EQ(capture_native((dir / "tool").string(), {"x"}), "out x\n");
  EXPECT_EQ(capture_native((dir / "missing").string(), {}), std::nullopt);
}

TEST(ExitStatus, TopBitCodesAreHexadecimal) {
  EXPECT_EQ(exit_code_text(0), "exit code: 0");
  EXPECT_EQ(exit_code_text(3), "exit code: 3");
  EXPECT_EQ(exit_code_text(0xC0000005u), "exit code: 0xc0000005");
}

TEST(WindowsCommandLine, EachArgumentSurvivesTheRuntimeParser) {
  struct Case {
    std::wstring arg, quoted;
  };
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
