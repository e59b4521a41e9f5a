// Child processes and the console on POSIX systems.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "kzr/cooker/channel.hpp"
#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/text.hpp"

// POSIX leaves this declaration to the program. Handing it to `posix_spawn` gives the child the
// current environment, including what `set_env` has put there.
extern char** environ;

namespace kzr::cooker {
namespace {

// -1 marks an end that is not open, so closing twice does nothing. There is no destructor: whoever
// opens a pipe must close both ends, or hand them on, on each way out.
struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    // Both descriptors close on exec, and the child keeps just the copies `dup2` makes as 1 and 2.
    // A write end that leaked into another process would hold back the end of the stream.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// Spawns `program` with separate arguments; no shell sees them. Returns the
// pid or the errno value.
std::pair<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& args,
                            int out_fd, int err_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  // A negative `err_fd` means that standard error is unwanted, and it is discarded.
  if (err_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // The array points into `program` and `args`, which outlive the call, and must end with a null
  // pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The error number is the return value here, not `errno`, and `pid` counts only when it is 0.
  // The path is used as given, without a search through PATH.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return {pid, rc};
}

// Waits for the child; the errno value on failure.
int wait_child(pid_t pid, int& status) {
  // A signal can interrupt the wait before the child has ended, so EINTR means trying again.
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) return 0;
    if (errno != EINTR) return errno;
  }
}

// Gives 0 at the end of the stream and -1 on an error other than EINTR.
ssize_t read_some(int fd, char* buf, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Body of one reader thread. It takes over `fd` and closes it, so the caller must not. A read
// error ends the loop just as the end of the stream does.
void read_lines(int fd, LineChannel& channel) {
  LineSplitter splitter;
  auto emit = [&](std::string line) { channel.send(std::move(line)); };
  char buf[8192];
  for (;;) {
    ssize_t n = read_some(fd, buf, sizeof buf);
    if (n <= 0) break;
    splitter.feed(std::string_view(buf, static_cast<size_t>(n)), emit);
  }
  // The unfinished last line has to be sent before this reader signs off from the channel.
  splitter.finish(emit);
  ::close(fd);
  channel.close_sender();
}

class PosixSystem final : public NativeSystem {
 public:
  std::filesystem::path tool_dir() override {
    std::error_code ec;
    // The link names the running program's file whatever the working directory or `argv[0]` may
    // be.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return ".";
    return exe.parent_path();
  }
  void set_env(const std::string& name, const std::string& value) override {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  bool windows() const override { return false; }
  std::string program_suffix() const override { return ""; }
};

}  // namespace

System& host_system() {
  // Made on the first call and kept until the program exits, so the reference can be held.
  static PosixSystem system;
  return system;
}

std::vector<std::string> command_line_args(int argc, char** argv) {
  // With `argc` at 0 the range below would start after its own end.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> capture_native(const std::string& program,
                                          const std::vector<std::string>& args) {
  Pipe out;
  if (!out.open()) return std::nullopt;
  auto [pid, rc] = spawn(program, args, out.write, -1);
  // While the parent held this end open, the read loop would never see the end of the output.
  out.close_write();
  if (rc != 0) {
    out.close_read();
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = read_some(out.read, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  out.close_read();
  int status = 0;
  // Reading comes first, because a child with more output than the pipe holds would block and
  // never exit. The status is ignored, but the wait frees the child's process entry.
  wait_child(pid, status);
  return text;
}

ToolRun run_piped_native(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::function<void(std::string_view)>& on_line) {
  // Starts as `NotStarted`, so the early returns only fill in the error text.
  ToolRun run;
  Pipe out, err;
  if (!out.open()) {
    run.error = errno_text(errno);
    return run;
  }
  if (!err.open()) {
    run.error = errno_text(errno);
    out.close_read();
    out.close_write();
    return run;
  }
  auto [pid, rc] = spawn(program.string(), args, out.write, err.write);
  // Only the child keeps the write ends, so the readers see the end of both
  // streams when it exits.
  out.close_write();
  err.close_write();
  if (rc != 0) {
    out.close_read();
    err.close_read();
    run.error = errno_text(rc);
    return run;
  }
  // One sender for each of the two reader threads below.
  LineChannel channel(2);
  std::thread out_reader(read_lines, out.read, std::ref(channel));
  std::thread err_reader(read_lines, err.read, std::ref(channel));
  while (auto line = channel.receive()) on_line(*line);
  // The threads refer to `channel`, a local variable, so both must end before any return from
  // here.
  out_reader.join();
  err_reader.join();
  int status = 0;
  if (int e = wait_child(pid, status); e != 0) {
    run.kind = ToolRun::Kind::WaitFailed;
    run.error = errno_text(e);
    return run;
  }
  run.kind = ToolRun::Kind::Exited;
  // Success needs a normal exit with code 0; an end by signal leaves it false. The exit status is
  // at most 255, so it is printed in decimal.
  if (WIFEXITED(status)) {
    run.success = WEXITSTATUS(status) == 0;
    run.status = exit_code_text(static_cast<uint32_t>(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status)) {
    run.status = fmt::format("signal: {}", WTERMSIG(status));
  } else {
    run.status = fmt::format("wait status: {}", status);
  }
  return run;
}

}  // namespace kzr::cooker

#endif
