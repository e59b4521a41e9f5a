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
  std::fflush(stream);
}

}  // namespace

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

std::string LineSplitter::clean(const std::string& line) { return lossy_utf8(line); }

namespace {

void append_quoted(std::wstring& out, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    out += arg;
    return;
  }
  out += L'"';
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
