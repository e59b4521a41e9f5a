// The stand-in for the port's cook tools in the driver's tests: one program,
// copied into a test's tool folder under each name it is to play. What it
// does is chosen by that name; where it records its runs comes from the
// environment (KZR_TEST_RECORD).
//
//   kzr-*        records "<name> <args>" in runs.txt, prints to both streams,
//                writes one output file named by its arguments, and waits
//                while the file "hold.<name>" exists
//   flaky        fails with exit code 3 until the file "fixed" exists
//   noisy        a line on standard error, a line that is not UTF-8, another
//   needs-logic  succeeds when its first argument holds both logic plugins
//   streams      CRLF and LF lines, standard error, a last line without a
//                line end, exit code 3
//   paced        a, b (standard error), c, with pauses between them
//   flood        a line that is not UTF-8, then 3000 lines
//   echo-args    each argument in brackets, one a line
//   out-and-err  "out <first argument>", a line on standard error, exit code 5

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "kzr/cooker/platform.hpp"
#include "kzr/cooker/text.hpp"

namespace fs = std::filesystem;
using kzr::cooker::path_of;

namespace {

void out(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string env(const char* name) {
#ifdef _WIN32
  std::wstring wide(name, name + std::strlen(name));
  const wchar_t* v = _wgetenv(wide.c_str());
  return v ? kzr::cooker::path_text(fs::path(v)) : std::string();
#else
  const char* v = std::getenv(name);
  return v ? v : "";
#endif
}

std::string program_name([[maybe_unused]] const char* argv0) {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return kzr::cooker::path_text(fs::path(buf).stem());
#else
  return argv0 ? fs::path(argv0).filename().string() : std::string();
#endif
}

long process_id() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(::getpid());
#endif
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) s += (i ? " " : "") + args[i];
  return s;
}

void append(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::app).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// FNV-1a: names one output file per distinct argument list.
uint32_t name_hash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

int recording_tool(const std::string& name, const std::vector<std::string>& args) {
  const fs::path rec = path_of(env("KZR_TEST_RECORD"));
  std::error_code ec;
  if (fs::exists(rec / ("hold." + name), ec)) {
    append(rec / "held.tmp", std::to_string(process_id()));
    fs::rename(rec / "held.tmp", rec / "held", ec);
    while (fs::exists(rec / ("hold." + name), ec)) sleep_ms(20);
  }
  const std::string all = joined(args);
  append(rec / "runs.txt", name + " " + all + "\n");
  out(name + ": working\n");
  err(name + ": a note on stderr\n");
  if (std::string loose = env("KZR_LOOSE_DATA"); !loose.empty()) out("loose data " + loose + "\n");
  std::ofstream(rec / "out" / (name + "." + std::to_string(name_hash(all))), std::ios::binary) << all << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as written: a "\n" stays one byte, as on POSIX.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::vector<std::string> args = kzr::cooker::command_line_args(argc, argv);
  const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
  std::error_code ec;

  if (name == "flaky") {
    out("flaky " + joined(args) + "\n");
    return fs::exists(path_of(env("KZR_TEST_RECORD")) / "fixed", ec) ? 0 : 3;
  }
  if (name == "noisy") {
    err("only-stderr\n");
    out("bad \xff line\n");
    out("after\n");
    return 0;
  }
  if (name == "needs-logic") {
    if (args.empty()) return 1;
    const fs::path logic = path_of(args[0]);
    return fs::is_regular_file(logic / "FalloutNV.esm", ec) && fs::is_regular_file(logic / "DeadMoney.esm", ec) ? 0 : 1;
  }
  if (name == "streams") {
    out("one\r\ntwo\n");
    err("to stderr\n");
    out("no line end");
    return 3;
  }
  if (name == "paced") {
    out("a\n");
    sleep_ms(200);
    err("b\n");
    sleep_ms(200);
    out("c\n");
    return 0;
  }
  if (name == "flood") {
    out("bad \xff byte\n");
    for (int i = 0; i < 3000; ++i) out("line " + std::to_string(i) + " of the rest\n");
    out("last\n");
    return 0;
  }
  if (name == "echo-args") {
    for (const auto& a : args) out("[" + a + "]\n");
    return 0;
  }
  if (name == "out-and-err") {
    out("out " + (args.empty() ? std::string() : args[0]) + "\n");
    err("err\n");
    return 5;
  }
  if (name.starts_with("kzr-")) return recording_tool(name, args);
  err("kzr-fake-tool: no part named " + name + "\n");
  return 125;
}
