#pragma once
// Everything the driver asks of the system: child processes, the registry and
// disk-space commands (Windows only), the tool folder, the clock and the
// console. Tests drive the cook through fakes of this interface.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzr::cooker {

struct ToolRun {
  enum class Kind { NotStarted, WaitFailed, Exited };
  Kind kind = Kind::NotStarted;
  std::string error;   // the system's text when not started or the wait failed
  bool success = false;
  std::string status;  // "exit code: 3", for the log
};

class System {
 public:
  virtual ~System() = default;

  // The folder of the driver's own program file; "." when unknown.
  virtual std::filesystem::path tool_dir() = 0;
  // Monotonic seconds.
  virtual double now() = 0;
  virtual void out(std::string_view line) = 0;
  virtual void err(std::string_view line) = 0;
  virtual void set_env(const std::string& name, const std::string& value) = 0;

  // Windows has the registry and `fsutil`; elsewhere nothing of them is run.
  virtual bool windows() const = 0;
  // ".exe" on Windows.
  virtual std::string program_suffix() const = 0;
  // Runs a system program with its standard output captured and not shown;
  // nothing when it can't be started. Its exit status is not looked at.
  virtual std::optional<std::string> capture(const std::string& program,
                                             const std::vector<std::string>& args) = 0;
  // Runs a program with both output streams piped. Each line arrives on the
  // calling thread, in order of arrival, already valid UTF-8.
  virtual ToolRun run_piped(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::function<void(std::string_view)>& on_line) = 0;
};

// What the POSIX and the Windows system share: the steady clock, the console
// (each line flushed at once, so the player sees a tool's output as it comes)
// and the native child processes.
class NativeSystem : public System {
 public:
  double now() override;
  void out(std::string_view line) override;
  void err(std::string_view line) override;
  std::optional<std::string> capture(const std::string& program, const std::vector<std::string>& args) override;
  ToolRun run_piped(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::function<void(std::string_view)>& on_line) override;
};

// The system this program runs on.
System& host_system();

// The program's arguments after its name, as UTF-8.
std::vector<std::string> command_line_args(int argc, char** argv);

// "exit code: 3"; codes with the top bit set (Windows exception codes) in
// hexadecimal.
std::string exit_code_text(uint32_t code);

// The line buffer of one pipe: splits at "\n", drops a "\r" before it, and
// turns bytes that are not UTF-8 into U+FFFD rather than stopping, so the
// rest of the output is still read.
class LineSplitter {
 public:
  template <class Emit>
  void feed(std::string_view bytes, Emit&& emit) {
    for (char c : bytes) {
      if (c == '\n') {
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        flush_line(emit);
      } else {
        pending_ += c;
      }
    }
  }
  // The last line without a line feed is kept as it is, a "\r" included.
  template <class Emit>
  void finish(Emit&& emit) {
    if (!pending_.empty()) flush_line(emit);
  }

 private:
  template <class Emit>
  void flush_line(Emit& emit) {
    emit(clean(pending_));
    pending_.clear();
  }
  static std::string clean(const std::string& line);
  std::string pending_;
};

// A system message read without its inserts, with each "%1" replaced by
// `subject`; other inserts are kept as they stand.
std::string fill_first_insert(std::string_view message, std::string_view subject);

// The Windows command line of one program and its arguments, quoted by the
// rules of the C runtime's argument parser, so that each argument arrives as
// it was given.
std::wstring windows_command_line(const std::wstring& program, const std::vector<std::wstring>& args);

}  // namespace kzr::cooker

namespace kzr::cooker {

// The native process calls behind `System`, usable by fakes that keep real
// child processes.
std::optional<std::string> capture_native(const std::string& program,
                                          const std::vector<std::string>& args);
ToolRun run_piped_native(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::function<void(std::string_view)>& on_line);

}  // namespace kzr::cooker
