#pragma once
// Runs a program of the build for the end-to-end tests: its output streams
// captured, or kept open to be read while it runs and killed at a chosen
// moment. POSIX only.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kzr::dizaviriz::testing {

struct Finished {
  int code = -1;  // the exit code, or minus the signal that ended it
  std::string out;
  std::string err;
};

class Child {
 public:
  // `out_file`, when given, is opened for writing as the output stream
  // instead of a pipe ("/dev/full": a stream every write to fails).
  Child(const std::string& program, const std::vector<std::string>& args, const char* out_file = nullptr) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_file != nullptr) posix_spawn_file_actions_addopen(&actions, 1, out_file, O_WRONLY, 0);
    else posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)wait();
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads the output stream up to and with the next line feed.
  std::string read_line() {
    std::string line;
    char c = 0;
    while (::read(out_, &c, 1) == 1) {
      line.push_back(c);
      if (c == '\n') break;
    }
    out_text_ += line;
    return line;
  }

  void kill_now() { ::kill(pid_, SIGKILL); }

  // Waits for the end and drains both streams.
  Finished wait() {
    Finished f;
    f.out = std::move(out_text_);
    drain(out_, f.out);
    drain(err_, f.err);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    f.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return f;
  }

 private:
  static void drain(int& fd, std::string& into) {
    char block[4096];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n > 0) {
        into.append(block, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    ::close(fd);
    fd = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
};

inline Finished run_program(const std::string& program, const std::vector<std::string>& args,
                            const char* out_file = nullptr) {
  Child child(program, args, out_file);
  return child.wait();
}

}  // namespace kzr::dizaviriz::testing
