/*
 * Checks, repairs, splits, compares and quotes UTF-8 text, and moves paths and whole files between
 * the system and such strings. The validity check, the repair and the white-space tests all step
 * through bytes with utf8_sequence, and decode_at runs only on a sequence it has accepted. trim
 * and split_words return views into the caller's text, which must outlive them. File failures come
 * back as error text in a Result, and read_text_file adds the validity check on top of read_file.
 */
#include "kzr/cooker/text.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace kzr::cooker {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 with `bad` set to the
// length of the maximal invalid subpart.
size_t utf8_sequence(std::string_view s, size_t i, size_t& bad) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 could only start overlong forms and F5 to FF would pass U+10FFFF, so they fall to
  // the last branch, as do stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // Only the second byte has a narrower range: E0 and F0 exclude overlong forms, ED the
    // surrogates, F4 what lies above U+10FFFF. ED A0 80 thus fails at A0 with `bad` still 1, and
    // lossy_utf8 writes three replacements.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return 0;
    unsigned char d = b(i + k);
    if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return 0;
    // Counts the bytes accepted so far. For a cut E2 82, `bad` is 2 when the text ends, so both
    // bytes become one replacement.
    bad = k + 1;
  }
  return n;
}

// Needs an `n` that utf8_sequence returned for `i`; nothing is checked here. C3 A9 gives (3 << 6)
// | 0x29 = U+00E9.
char32_t decode_at(std::string_view s, size_t i, size_t n) {
  auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (n) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Code points, not bytes: U+0085 is matched as C2 85, and a lone 85 byte is no white space.
constexpr std::array<char32_t, 25> WHITE_SPACE = {
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool is_space(char32_t c) {
  for (char32_t w : WHITE_SPACE)
    if (w == c) return true;
  return false;
}

// Length of the white-space character at `i`, or 0.
size_t space_at(std::string_view s, size_t i) {
  size_t bad;
  size_t n = utf8_sequence(s, i, bad);
  // The test for 0 must come first: decode_at would take 0 as a four-byte sequence and could read
  // past the end.
  return n != 0 && is_space(decode_at(s, i, n)) ? n : 0;
}

// Start of the character that ends just before `end`.
size_t char_start_before(std::string_view s, size_t end) {
  // `end` must be above 0, or the subtraction wraps. The walk covers at most four bytes, the
  // longest UTF-8 sequence.
  size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t bad;
    size_t n = utf8_sequence(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t bad;
    size_t n = utf8_sequence(bytes, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // `bad` is at least 1, so the loop moves on at every invalid byte.
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string_view trim(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t n = space_at(text, start);
    if (n == 0) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start) {
    size_t i = char_start_before(text, end);
    size_t n = space_at(text, i);
    // The character found must reach exactly to `end`. In a space followed by a stray 80 byte, the
    // walk lands on the space, but its length 1 stops short of `end`, so the stray byte is kept.
    if (n == 0 || i + n != end) break;
    end = i;
  }
  return text.substr(start, end - start);
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0, word = std::string_view::npos;
  while (i < text.size()) {
    size_t n = space_at(text, i);
    if (n != 0) {
      if (word != std::string_view::npos) words.push_back(text.substr(word, i - word));
      word = std::string_view::npos;
      i += n;
    } else {
      if (word == std::string_view::npos) word = i;
      // One byte at a time is enough: a continuation byte never starts a valid sequence, so no
      // white space is found inside a character.
      ++i;
    }
  }
  if (word != std::string_view::npos) words.push_back(text.substr(word));
  return words;
}

// Bytes from 0x80 up stay as they are, so UTF-8 text stays intact and accented letters keep their
// case.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a suffix longer than the
  // text.
  return text.size() >= suffix.size() && iequals(text.substr(text.size() - suffix.size()), suffix);
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    auto c = static_cast<unsigned char>(ch);
    // The C1 controls U+0080 to U+009F are control characters too.
    if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
      char buf[16];
      // After C2 the code point equals the second byte: C2 85 is U+0085. The increment consumes
      // that byte, and the loop then steps past it.
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned char>(text[++i]));
      out += buf;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          // Bytes from 0x80 up pass through unchanged, so invalid UTF-8 stays invalid in the
          // result.
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Meant for display: once a bad byte has become U+FFFD, the text no longer names the same file.
std::string path_text(const std::filesystem::path& p) {
#ifdef _WIN32
  auto u = p.u8string();
  return lossy_utf8(std::string(u.begin(), u.end()));
#else
  return lossy_utf8(p.string());
#endif
}

std::filesystem::path path_of(std::string_view utf8) {
#ifdef _WIN32
  // Made valid first: the library throws on a bad sequence.
  std::string valid = lossy_utf8(utf8);
  return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
#else
  return std::filesystem::path(utf8);
#endif
}

std::string errno_text(int err) { return std::generic_category().message(err); }

namespace {
// Binary mode keeps line ends as they are on Windows. The caller closes the handle, and reads
// errno at once when it is null.
std::FILE* open_file(const std::filesystem::path& p, bool write) {
#ifdef _WIN32
  return _wfopen(p.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(p.c_str(), write ? "wb" : "rb");
#endif
}
}  // namespace

Result<std::string> read_file(const std::filesystem::path& p, std::uint64_t max_bytes) {
  // Looked at before it is opened: opening a pipe waits for a writer. A
  // folder and a missing file fail with the system's own text below.
  std::error_code ec;
  // Follows symbolic links, so a link to a device is judged by the device.
  const auto status = std::filesystem::status(p, ec);
  if (!ec && status.type() != std::filesystem::file_type::regular &&
      status.type() != std::filesystem::file_type::directory)
    return std::unexpected("not a regular file");
  if (!ec && status.type() == std::filesystem::file_type::regular) {
    // A size equal to the limit passes: 5000 bytes fit a limit of 5000 but not 4999. If the size
    // can't be had, the loop below still enforces the limit.
    const std::uint64_t size = std::filesystem::file_size(p, ec);
    if (!ec && size > max_bytes) return std::unexpected(fmt::format("too large: {} bytes, at most {}", size, max_bytes));
  }
  std::FILE* f = open_file(p, false);
  if (!f) return std::unexpected(errno_text(errno));
  std::string bytes;
  char buf[65536];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f);
    bytes.append(buf, n);
    // A file that grows while it is read stops at the limit all the same.
    if (bytes.size() > max_bytes) {
      std::fclose(f);
      return std::unexpected(fmt::format("too large: more than {} bytes", max_bytes));
    }
    // fread returns a short count only at the end or on an error. A file of exactly 65536 bytes
    // takes a second read, which returns 0.
    if (n < sizeof buf) {
      if (std::ferror(f)) {
        // Saved first, since fclose may change errno.
        int err = errno;
        std::fclose(f);
        return std::unexpected(errno_text(err));
      }
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

Result<std::string> read_text_file(const std::filesystem::path& p, std::uint64_t max_bytes) {
  auto bytes = read_file(p, max_bytes);
  if (bytes && !valid_utf8(*bytes)) return std::unexpected("stream did not contain valid UTF-8");
  return bytes;
}

Result<void> write_file(const std::filesystem::path& p, std::string_view bytes) {
  // Opening empties an existing file, so after a later error the old content is gone.
  std::FILE* f = open_file(p, true);
  if (!f) return std::unexpected(errno_text(errno));
  size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
  int err = n == bytes.size() ? 0 : errno;
  // fclose writes out what is still buffered, so a full disk may show only here. An earlier error
  // is kept over this one.
  if (std::fclose(f) != 0 && err == 0) err = errno;
  if (err != 0) return std::unexpected(errno_text(err));
  return {};
}

// Follows links, and gives false instead of throwing when the path is missing or can't be
// examined.
bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool is_dir(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

}  // namespace kzr::cooker
