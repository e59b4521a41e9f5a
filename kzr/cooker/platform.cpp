/*
 * Sends the shared system calls on to the C streams, the steady clock and the native child-process
 * functions, and holds text helpers that make no system call. The helpers take strings and return
 * new ones, so the Windows message and quoting rules can be exercised on other platforms too.
 */
#include "kzr/cooker/platform.hpp"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "kzr/cooker/text.hpp"

namespace kzr::cooker {

namespace {

void write_line(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  // Without the flush, output to a pipe or file would wait in the C buffer and be lost if the
  // process were killed.
  std::fflush(stream);
}

}  // namespace

// The clock's starting point is arbitrary, so only the difference between two results has a
// meaning.
double NativeSystem::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void NativeSystem::out(std::string_view line) { write_line(stdout, line); }
void NativeSystem::err(std::string_view line) { write_line(stderr, line); }
std::optional<std::string> NativeSystem::capture(const std::string& program, const std::vector<std::string>& args) {
  return capture_native(program, args);
}
ToolRun NativeSystem::run_piped(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const std::function<void(std::string_view)>& on_line) {
  return run_piped_native(program, args, on_line);
}

std::string exit_code_text(uint32_t code) {
  if (code & 0x80000000u) return fmt::format("exit code: 0x{:x}", code);
  return fmt::format("exit code: {}", code);
}

std::string fill_first_insert(std::string_view message, std::string_view subject) {
  std::string out;
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '%' && i + 1 < message.size()) {
      // "%%" is a percent sign that starts no insert.
      if (message[i + 1] == '%') {
        out += "%%";
        // Passing both signs together keeps the second one in "%%1" from being read as the start
        // of "%1".
        ++i;
        continue;
      }
      // A further digit means another insert: "%10" is number ten and stays.
      if (message[i + 1] == '1' && (i + 2 >= message.size() || message[i + 2] < '0' || message[i + 2] > '9')) {
        out += subject;
        ++i;
        // "%1!s!": the insert's printf form goes with it.
        if (i + 1 < message.size() && message[i + 1] == '!') {
          size_t end = message.find('!', i + 2);
          // Without a closing "!" the first one is ordinary text and gets copied.
          if (end != std::string_view::npos) i = end;
        }
        continue;
      }
    }
    out += message[i];
  }
  return out;
}

std::string LineSplitter::clean(const std::string& line) { return lossy_utf8(line); }

namespace {

void append_quoted(std::wstring& out, const std::wstring& arg) {
  // An empty argument needs quotes, or it would vanish from the line. Without quotes around or
  // inside it, backslashes are literal and need no doubling.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    out += arg;
    return;
  }
  out += L'"';
  // Backslashes are held back until the next character shows how to write them: one before a quote
  // becomes three, one before a letter stays one.
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Backslashes before a quote are doubled, and the quote escaped.
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  // Backslashes before the closing quote are doubled.
  out.append(backslashes * 2, L'\\');
  out += L'"';
}

}  // namespace

std::wstring windows_command_line(const std::wstring& program, const std::vector<std::wstring>& args) {
  std::wstring line;
  // The program name is parsed without backslash escapes; it can't hold quotes.
  line += L'"';
  line += program;
  line += L'"';
  for (const auto& a : args) {
    line += L' ';
    append_quoted(line, a);
  }
  return line;
}

}  // namespace kzr::cooker
