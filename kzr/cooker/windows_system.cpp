// Child processes and the console on Windows.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "kzr/cooker/channel.hpp"
#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace {

// Measures first, then converts. The explicit length means no terminator is counted, so "é" (two
// bytes) gives a string of exactly one unit. Empty input returns early because the API rejects a
// length of zero.
std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The system's text for an error code. Its "%1" names the program the
// error is about ("%1 is not a valid Win32 application.").
std::string error_text(DWORD code, std::string_view program) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, so it must go back through LocalFree. IGNORE_INSERTS leaves "%1" in the text, as no
  // arguments are passed here; it is filled in at the end. A code without a text, say 12345,
  // becomes "error 12345".
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? narrow(std::wstring_view(buffer, n)) : "error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return fill_first_insert(text, program);
}

// Sole owner of a kernel handle: it moves but does not copy, so each handle is closed once.
// Writing `h` directly closes nothing, so do that only while the object is empty.
struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE x) : h(x) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h = other.release();
    }
    return *this;
  }
  ~Handle() { reset(); }
  void reset() {
    // Both values can mean "no handle": CreateFileW reports failure with INVALID_HANDLE_VALUE,
    // other calls with null.
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
  HANDLE release() {
    HANDLE x = h;
    h = nullptr;
    return x;
  }
};

// A pipe whose write end the child inherits and whose read end it does not.
bool make_pipe(Handle& read, Handle& write) {
  // TRUE makes both ends inheritable at first. The write end has to stay so, since a handle list
  // accepts only inheritable handles.
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &sa, 0)) return false;
  read.h = r;
  write.h = w;
  // Both ends already have owners by now, so a failure here still gets them closed by the caller's
  // objects.
  return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

// A null `process` means the start failed, and `error` then holds the system's code.
struct Started {
  Handle process;
  DWORD error = 0;
};

// Starts `program` with the quoted command line; the child inherits only the
// three handles given, nothing else the driver holds open.
Started start(const std::wstring& program, const std::vector<std::string>& args, HANDLE out, HANDLE err) {
  Started s;
  std::vector<std::wstring> wide_args;
  for (const auto& a : args) wide_args.push_back(widen(a));
  // A local, writable string, because CreateProcessW may modify the command line buffer it is
  // given.
  std::wstring line = windows_command_line(program, wide_args);

  Handle input;
  HANDLE own_in = GetStdHandle(STD_INPUT_HANDLE);
  if (own_in && own_in != INVALID_HANDLE_VALUE) {
    HANDLE dup = nullptr;
    // The driver's own standard input may not be inheritable, so the child gets an inheritable
    // copy. `input` closes that copy on return, when the child already has its own.
    if (DuplicateHandle(GetCurrentProcess(), own_in, GetCurrentProcess(), &dup, 0, TRUE, DUPLICATE_SAME_ACCESS))
      input.h = dup;
  }
  // The attribute list keeps a pointer to this array rather than a copy, so the vector must stay
  // alive and unchanged until the list is deleted. A handle that serves as both output and error
  // is entered once.
  std::vector<HANDLE> inherited{out};
  if (err != out) inherited.push_back(err);
  if (input.h) inherited.push_back(input.h);

  SIZE_T size = 0;
  // This call is expected to fail; it only reports the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto storage = std::make_unique<unsigned char[]>(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    s.error = GetLastError();
    return s;
  }
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    s.error = GetLastError();
    DeleteProcThreadAttributeList(list);
    return s;
  }
  STARTUPINFOEXW si{};
  // The size of the extended structure, to match EXTENDED_STARTUPINFO_PRESENT below.
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = input.h;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = err;
  si.lpAttributeList = list;
  PROCESS_INFORMATION pi{};
  // The program is named by its full path, so no search of the current
  // folder or PATH takes place, and no shell reads the line.
  BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                           nullptr, nullptr, &si.StartupInfo, &pi);
  // Read at once, before the cleanup calls can overwrite the thread's last error.
  if (!ok) s.error = GetLastError();
  DeleteProcThreadAttributeList(list);
  if (ok) {
    CloseHandle(pi.hThread);
    s.process.h = pi.hProcess;
  }
  return s;
}

// Thread body for one stream; it owns `pipe` and closes it. Reading ends when the last write end
// is closed. The splitter is finished before the sender closes, so a last line without a line
// break still reaches the channel.
void read_lines(HANDLE pipe, LineChannel& channel) {
  LineSplitter splitter;
  auto emit = [&](std::string line) { channel.send(std::move(line)); };
  char buf[8192];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
    splitter.feed(std::string_view(buf, n), emit);
  splitter.finish(emit);
  CloseHandle(pipe);
  channel.close_sender();
}

std::wstring system_program(const std::string& name) {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // On success the count leaves out the terminator; a buffer too small gives the size needed
  // instead, and failure gives 0. Either of the latter falls back to the usual folder.
  std::wstring path = n > 0 && n < MAX_PATH ? std::wstring(dir, n) : L"C:\\Windows\\System32";
  return path + L"\\" + widen(name) + L".exe";
}

class WindowsSystem final : public NativeSystem {
 public:
  WindowsSystem() { SetConsoleOutputCP(CP_UTF8); }
  std::filesystem::path tool_dir() override {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (n == 0) return ".";
      // A truncated path returns the full buffer size, so only a smaller count proves the path
      // fits. Otherwise the buffer doubles, 260 to 520 to 1040, and the call is repeated.
      if (n < buf.size()) {
        buf.resize(n);
        break;
      }
      buf.resize(buf.size() * 2);
    }
    std::filesystem::path exe(buf);
    return exe.has_parent_path() ? exe.parent_path() : std::filesystem::path(".");
  }
  void set_env(const std::string& name, const std::string& value) override {
    // Changes this process's environment. Children started later see it, because `start` passes no
    // environment block of its own.
    SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
  }
  bool windows() const override { return true; }
  std::string program_suffix() const override { return ".exe"; }
};

}  // namespace

System& host_system() {
  // Built on the first call, which is also when the console's output switches to UTF-8.
  static WindowsSystem system;
  return system;
}

std::vector<std::string> command_line_args(int, char**) {
  int n = 0;
  // The arguments of `main` are ignored, since they come in the ANSI code page and can lose
  // characters. Index 0, the program's name, is skipped below; a failed parse gives an empty list.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; wide && i < n; ++i) args.push_back(narrow(wide[i]));
  if (wide) LocalFree(wide);
  return args;
}

// `program` is a system program such as "reg" or "fsutil", taken from the
// system folder.
std::optional<std::string> capture_native(const std::string& program, const std::vector<std::string>& args) {
  Handle read, write;
  if (!make_pipe(read, write)) return std::nullopt;
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  Handle null_err(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                              nullptr));
  // If NUL cannot be opened, error output is mixed into the captured text.
  HANDLE err = null_err.h != INVALID_HANDLE_VALUE ? null_err.h : write.h;
  auto started = start(system_program(program), args, write.h, err);
  // While this copy stays open, the read loop below would never see the end of the output.
  write.reset();
  if (!started.process.h) return std::nullopt;
  std::string text;
  char buf[8192];
  DWORD n = 0;
  while (ReadFile(read.h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  // Waits only after the output is drained: a child blocked on a full pipe would never exit. The
  // exit code is not looked at, so a program that fails still gives its text.
  WaitForSingleObject(started.process.h, INFINITE);
  return text;
}

ToolRun run_piped_native(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::function<void(std::string_view)>& on_line) {
  ToolRun run;
  Handle out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) {
    run.error = error_text(GetLastError(), path_text(program));
    return run;
  }
  auto started = start(program.wstring(), args, out_write.h, err_write.h);
  // Only the child keeps the write ends, so the readers see the end of both
  // streams when it exits.
  out_write.reset();
  err_write.reset();
  if (!started.process.h) {
    run.error = error_text(started.error, path_text(program));
    return run;
  }
  LineChannel channel(2);
  // Each stream has its own thread, so a child filling one pipe is not stuck while the other is
  // being read. `release` passes ownership of the read end to the thread, while `on_line` runs on
  // the calling thread.
  std::thread out_reader(read_lines, out_read.release(), std::ref(channel));
  std::thread err_reader(read_lines, err_read.release(), std::ref(channel));
  while (auto line = channel.receive()) on_line(*line);
  // The threads hold a reference to `channel`, so both must end before it goes out of scope.
  out_reader.join();
  err_reader.join();
  DWORD code = 0;
  if (WaitForSingleObject(started.process.h, INFINITE) == WAIT_FAILED ||
      !GetExitCodeProcess(started.process.h, &code)) {
    run.kind = ToolRun::Kind::WaitFailed;
    run.error = error_text(GetLastError(), path_text(program));
    return run;
  }
  run.kind = ToolRun::Kind::Exited;
  // A nonzero code, say 2, still counts as Exited, only without success.
  run.success = code == 0;
  run.status = exit_code_text(code);
  return run;
}

}  // namespace kzr::cooker

#endif
