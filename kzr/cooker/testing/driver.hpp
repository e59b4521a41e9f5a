#pragma once
// Runs the built driver program as a child process, the way a player does,
// from a tool folder of the test's own.

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "kzr/cooker/text.hpp"

#ifndef _WIN32
extern char** environ;
#endif

namespace kzr::cooker::testing {

struct DriverRun {
  int code = -1;  // exit code; on POSIX -signal for a killed driver
  std::string out, err;
};

// The exit code of a program this test killed.
#ifdef _WIN32
inline constexpr int KILLED = 137;
#else
inline constexpr int KILLED = -SIGKILL;
#endif

// Puts the driver into `tools`: its tool folder is its own folder.
inline std::filesystem::path install_driver(const std::filesystem::path& tools) {
  return install_program(KZR_COOKER_EXE, tools, "kzr-cooker");
}

// Console output with Windows line ends read as "\n": the console is the one
// place where the driver's lines may end in CRLF.
inline std::string console_text(std::string text) {
  if (!ON_WINDOWS) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// Ends a process by its id at once, as a player closing the window would.
inline void kill_process(long pid) {
#ifdef _WIN32
  if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(h, KILLED);
    CloseHandle(h);
  }
#else
  ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}

class Driver {
 public:
  Driver(const std::filesystem::path& exe, const std::vector<std::string>& args, const std::filesystem::path& logs)
      : logs_(logs) {
    std::filesystem::create_directories(logs);
    start(exe, args);
  }
  void kill_now() {
#ifdef _WIN32
    if (process_) TerminateProcess(process_, KILLED);
#else
    if (pid_ > 0) ::kill(pid_, SIGKILL);
#endif
  }
  DriverRun wait() {
    DriverRun r;
#ifdef _WIN32
    if (process_) {
      DWORD code = 0;
      if (WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code))
        r.code = static_cast<int>(code);
      CloseHandle(process_);
      process_ = nullptr;
    }
#else
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_ = -1;
#endif
    r.out = console_text(read_bytes(logs_ / "stdout"));
    r.err = launch_error_ + console_text(read_bytes(logs_ / "stderr"));
    return r;
  }
  ~Driver() {
    if (running()) {
      kill_now();
      wait();
    }
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

 private:
#ifdef _WIN32
  bool running() const { return process_ != nullptr; }
  void start(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    auto open = [&](const char* name) {
      return CreateFileW((logs_ / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = open("stdout"), err = open("stderr");
    std::vector<std::wstring> wide;
    for (const auto& a : args) wide.push_back(path_of(a).wstring());
    std::wstring line = windows_command_line(exe.wstring(), wide);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    // Under Wine on a loaded machine a launch can fail for a moment; a few
    // tries keep that from passing for the driver's own exit code, and a
    // launch that never happens says why in the run's error text.
    DWORD error = 0;
    for (int attempt = 0; attempt < 4 && !process_; ++attempt) {
      if (attempt > 0) Sleep(250 * attempt);
      PROCESS_INFORMATION pi{};
      if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
      } else {
        error = GetLastError();
      }
    }
    if (!process_) launch_error_ = "the driver did not start: CreateProcessW error " + std::to_string(error) + "\n";
    CloseHandle(out);
    CloseHandle(err);
  }
  HANDLE process_ = nullptr;
#else
  bool running() const { return pid_ > 0; }
  void start(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (logs_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (logs_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{exe.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (int e = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ); e != 0) {
      pid_ = -1;
      launch_error_ = "the driver did not start: " + std::string(std::strerror(e)) + "\n";
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  pid_t pid_ = -1;
#endif
  std::filesystem::path logs_;
  std::string launch_error_;  // empty once the child started
};

inline DriverRun run_driver(const std::filesystem::path& exe, const std::vector<std::string>& args,
                            const std::filesystem::path& logs) {
  return Driver(exe, args, logs).wait();
}

}  // namespace kzr::cooker::testing
