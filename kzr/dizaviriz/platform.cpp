/*
 * Converts between UTF-8 text and paths, words the size refusal, and writes console text to the C
 * streams, flushing each time and turning a short write into an error.
 */
#include "kzr/dizaviriz/platform.hpp"
#include "ziz/base/result.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace kzr::dizaviriz {

std::filesystem::path path_from_text(std::string_view utf8) {
  // The char8_t type makes the constructor read the bytes as UTF-8; plain char would use the
  // narrow encoding.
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
  ziz::Result<void> out(std::string_view text) override { return write(stdout, text); }
  void err(std::string_view text) override {
    ziz::ignore(write(stderr, text), "nothing is left to tell a failure of the error stream to");
  }

 private:
  static ziz::Result<void> write(std::FILE* stream, std::string_view text) {
    // Zeroed so that a stale code is not reported when the failing call sets none.
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
    if (std::fflush(stream) == 0 && written == text.size()) return {};
    // Saved before clearerr, which may change errno.
    const int error = errno;
    std::clearerr(stream);
    return ziz::fail_text(error != 0 ? std::string(std::strerror(error)) : std::string("the stream was not written"));
  }
};

}  // namespace

Console& standard_console() {
  // Built on the first call, so the returned reference stays valid until exit.
  static StandardConsole console;
  return console;
}

}  // namespace kzr::dizaviriz
