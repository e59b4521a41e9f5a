#pragma once
// Runs the built driver program as a child process, the way a player does,
// from a tool folder of the test's own.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kzr/cooker/testing/temp_dir.hpp"

extern char** environ;

namespace kzr::cooker::testing {

struct DriverRun {
  int code = -1;  // exit code, or -signal
  std::string out, err;
};

// Puts the driver into `tools`: its tool folder is its own folder.
inline std::filesystem::path install_driver(const std::filesystem::path& tools) {
  std::filesystem::path exe = tools / "kzr-cooker";
  std::error_code ec;
  std::filesystem::create_hard_link(KZR_COOKER_EXE, exe, ec);
  if (ec) std::filesystem::copy_file(KZR_COOKER_EXE, exe, std::filesystem::copy_options::overwrite_existing);
  return exe;
}

class Driver {
 public:
  Driver(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::filesystem::path& logs)
      : logs_(logs) {
    std::filesystem::create_directories(logs);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (logs / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (logs / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{exe.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  void kill_now() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  DriverRun wait() {
    DriverRun r;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_ = -1;
    r.out = read_bytes(logs_ / "stdout");
    r.err = read_bytes(logs_ / "stderr");
    return r;
  }
  ~Driver() {
    if (pid_ > 0) {
      kill_now();
      wait();
    }
  }

 private:
  std::filesystem::path logs_;
  pid_t pid_ = -1;
};

inline DriverRun run_driver(const std::filesystem::path& exe, const std::vector<std::string>& args,
                            const std::filesystem::path& logs) {
  return Driver(exe, args, logs).wait();
}

}  // namespace kzr::cooker::testing
