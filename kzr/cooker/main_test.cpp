// The driver program itself, run as a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kzr/cooker/testing/built_in_steps.hpp"
#include "kzr/cooker/testing/driver.hpp"
#include "kzr/cooker/testing/kitchen.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace testing;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class Program : public ::testing::Test {
 protected:
  DriverRun run(const std::vector<std::string>& args) { return run_driver(exe, args, k.root / "logs"); }
  Kitchen k;
  fs::path exe = install_driver(k.tools());
};

TEST_F(Program, ListPrintsTheBuiltInSteps) {
  auto r = run({"--list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, joined(built_in_list()));
  EXPECT_EQ(r.err, "");
  // --list wins over --help, also where it stands as another option's value.
  EXPECT_EQ(run({"--help", "--from", "--list"}).out, joined(built_in_list()));
}

TEST_F(Program, HelpPrintsUsage) {
  for (const char* flag : {"--help", "-h"}) {
    auto r = run({flag});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\n\nUsage: kzr-cooker [--game <Fallout New Vegas folder or its Data>] [--out <folder>]\n"
                         "[--from <step>] [--only <step>] [--steps <file>] [--list]\n"
                         "[--profile <name> --mods <a.esp,b.esm,...>]\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("for that player's own use.\n"));
  }
}

// A wrong command line: what is wrong and the usage on the error stream,
// exit 2, before anything is cooked or even looked for.
TEST_F(Program, AWrongCommandLineEndsWithTwoAndTheUsage) {
  const std::string usage =
      "Usage: kzr-cooker [--game <Fallout New Vegas folder or its Data>] [--out <folder>]\n"
      "[--from <step>] [--only <step>] [--steps <file>] [--list]\n"
      "[--profile <name> --mods <a.esp,b.esm,...>]\n";
  const std::string game = k.game().string();
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"--game", game, "--only"}, "--only needs a step name"},
      {{"--game", game, "--from"}, "--from needs a step name"},
      {{"--game"}, "--game needs a folder"},
      {{"--game", game, "--bogus"}, "unknown option: --bogus"},
      {{"--list", "--lsit"}, "unknown option: --lsit"},
      {{"-x", "--help"}, "unknown option: -x"},
  };
  for (const Case& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
    EXPECT_EQ(r.err, c.line + "\n" + usage) << c.line;
    EXPECT_FALSE(fs::exists(k.cooked())) << c.line;
    EXPECT_TRUE(k.runs().empty()) << c.line;
  }
}

TEST_F(Program, StepsFileIsReadOrTheRunFails) {
  write_bytes(k.root / "mine.txt", "# mine\n?x   tool  a  b\r\n");
  auto mine = run({"--steps", (k.root / "mine.txt").string(), "--list"});
  EXPECT_EQ(mine.code, 0);
  EXPECT_EQ(mine.out, "?x            tool a b\n");

  write_bytes(k.root / "bad.txt", "a tool \xff\n");
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {(k.root / "none.txt").string(), "No such file or directory"},
      {(k.root / "bad.txt").string(), "stream did not contain valid UTF-8"},
      // The C runtime's text for a folder opened as a file.
      {k.root.path().string(), ON_WINDOWS ? "Permission denied" : "Is a directory"},
  };
  for (const auto& c : cases) {
    for (const char* flag : {"--list", "--help"}) {
      auto r = run({flag, "--steps", c.path});
      EXPECT_EQ(r.code, 2) << c.path;
      EXPECT_EQ(r.out, "") << c.path;
      EXPECT_EQ(r.err, "cannot read " + c.path + ": " + c.error + "\n");
    }
  }
  // A device would be read without end, a pipe would wait for a writer.
  if (ON_WINDOWS) return;
  const fs::path device = k.root / "zero.txt";
  fs::create_symlink("/dev/zero", device);
  auto r = run({"--list", "--steps", device.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "cannot read " + device.string() + ": not a regular file\n");
}

bool wait_for(const fs::path& file) {
  for (int i = 0; i < 6000; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(Program, ACookKilledWhileAToolRunsResumesWhereItStopped) {
  const std::vector<std::string> args{"--game", k.game().string()};
  auto whole = run(args);
  ASSERT_EQ(whole.code, 0) << whole.out << whole.err;
  const auto want_runs = k.runs();
  const auto want_outputs = k.outputs();
  ASSERT_EQ(want_runs.size(), 44u);

  // The same cook again from nothing, killed while step 35 (navcook) runs.
  fs::remove_all(k.cooked());
  fs::remove_all(k.record());
  fs::create_directories(k.record() / "out");
  write_bytes(k.record() / "hold.kzr-navcook", "");
  {
    Driver driver(exe, args, k.root / "logs");
    ASSERT_TRUE(wait_for(k.record() / "held"));
    driver.kill_now();
    EXPECT_EQ(driver.wait().code, KILLED);
  }
  // The tool outlives its driver; it goes too, before writing anything.
  kill_process(std::stol(read_bytes(k.record() / "held")));
  fs::remove(k.record() / "hold.kzr-navcook");
  EXPECT_TRUE(fs::exists(k.cooked() / "_work/done/animated"));
  EXPECT_FALSE(fs::exists(k.cooked() / "_work/done/navcook"));
  const size_t before_kill = k.runs().size();
  EXPECT_EQ(k.runs(), std::vector<std::string>(want_runs.begin(), want_runs.begin() + before_kill));

  auto resumed = run(args);
  ASSERT_EQ(resumed.code, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("[34/46] animated: done before\n"), std::string::npos);
  EXPECT_NE(resumed.out.find("\n[35/46] navcook ...\n"), std::string::npos);
  EXPECT_EQ(resumed.out.find("[2/46] gamesnap ..."), std::string::npos);
  // Every tool ran once over both runs, the killed one again, and the
  // outputs are those of the uninterrupted cook.
  EXPECT_EQ(k.runs(), want_runs);
  EXPECT_EQ(k.outputs(), want_outputs);
  // Both runs appended to one log.
  std::string log = read_bytes(k.cooked() / "cook-log.txt");
  size_t first = log.find("== step navcook ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("== step navcook ", first + 1), std::string::npos);
}

}  // namespace
}  // namespace kzr::cooker
