/*
 * Converts between windows-1252 bytes, code points and UTF-8, and tells whether bytes are valid
 * UTF-8. Only bytes 0x80 to 0x9F go through the table; the others equal their code points.
 * next_utf8 is the strict decoder on which validation rests, while utf8_prefix merely counts
 * characters by their continuation bytes. game_bytes_as_utf8 joins both sides, falling back to
 * windows-1252 when the bytes are not UTF-8.
 */
#include "ziz/base/windows_1252.hpp"
#include "ziz/base/game_bytes.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace ziz {

namespace {

// 0x80..0x9F; 0 marks the unassigned bytes.
constexpr std::array<char32_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t windows_1252_to_unicode(std::uint8_t byte, Unassigned unassigned) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  char32_t cp = WINDOWS_1252_HIGH[byte - 0x80];
  if (cp != 0) return cp;
  return unassigned == Unassigned::control ? char32_t{byte} : char32_t{0xFFFD};
}

// Does not check cp, so the caller must pass a real character: a surrogate would come out as three
// bytes that next_utf8 rejects. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string decode_windows_1252(std::string_view bytes, Unassigned unassigned) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      append_utf8(out, windows_1252_to_unicode(b, unassigned));
  }
  return out;
}

std::string decode_windows_1252(std::span<const std::uint8_t> bytes, Unassigned unassigned) {
  return decode_windows_1252(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), unassigned);
}

std::optional<std::uint8_t> unicode_to_windows_1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
  for (std::size_t i = 0; i < WINDOWS_1252_HIGH.size(); ++i)
    if (WINDOWS_1252_HIGH[i] == cp && cp != 0) return static_cast<std::uint8_t>(0x80 + i);
  // The unassigned bytes round-trip through their C1 controls.
  if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D)
    return static_cast<std::uint8_t>(cp);
  return std::nullopt;
}

std::optional<char32_t> next_utf8(std::string_view s, std::size_t& pos) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  // Read without a bounds check: pos must be below s.size() on entry.
  const std::uint8_t b0 = at(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length, for refusing overlong forms: C0 80 decodes to
  // 0, which is below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + len > s.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i < len; ++i) {
    std::uint8_t b = at(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Stepping over the lead byte alone keeps the next character: in C3 41 the C3 fails, then 41
      // decodes as "A".
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += len;
  return cp;
}

std::string_view utf8_prefix(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < chars; ++n) {
    // The first byte is taken whatever it is, so a stray continuation byte at the start counts as
    // a character and the loop advances.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

bool is_valid_utf8(std::string_view bytes) {
  // Names and editor ids are nearly all plain ASCII, which is told eight
  // bytes at a time before any character is decoded.
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  const auto word = [p](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  std::uint64_t high = 0;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 <= n; at += 8) high |= word(at);
    // With n = 13 the loop reads bytes 0 to 7 and this reads 5 to 12; bytes seen twice do no harm
    // under OR.
    high |= word(n - 8);  // the last bytes, overlapping the word before
  } else {
    for (std::size_t at = 0; at < n; ++at) high |= static_cast<unsigned char>(p[at]);
  }
  // The mask holds the top bit of each of the eight bytes, the lowest of which serves the bytewise
  // loop too.
  if ((high & 0x8080808080808080ull) == 0) return true;
  std::size_t pos = 0;
  while (pos < bytes.size())
    if (!next_utf8(bytes, pos)) return false;
  return true;
}

}  // namespace ziz

namespace ziz {

std::string game_bytes_as_utf8(std::string_view bytes) {
  // UTF-8 is tried first, so C3 A9 stays one "é" instead of becoming two characters, while a lone
  // E9 fails the test and is decoded to "é".
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return decode_windows_1252(bytes, Unassigned::replacement);
}

}  // namespace ziz
