#include "kzr/dizaviriz/platform.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace kzr::dizaviriz {

std::filesystem::path path_from_text(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string too_large_text(const ReadLimit& limit, std::uint64_t size) {
  return fmt::format("too large for {}: {} bytes, at most {}", limit.kind, size, limit.max_bytes);
}

namespace {

class StandardConsole final : public Console {
 public:
  void out(std::string_view text) override { write(stdout, text); }
  void err(std::string_view text) override { write(stderr, text); }

 private:
  static void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  }
};

}  // namespace

Console& standard_console() {
  static StandardConsole console;
  return console;
}

}  // namespace kzr::dizaviriz
