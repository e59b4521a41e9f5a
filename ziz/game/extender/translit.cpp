#include "ziz/game/extender/translit.hpp"

#include <array>

namespace ziz::game {

namespace {

// U+0430 to U+044F in order, then U+0451 (yo).
constexpr std::array<std::string_view, 32> LOWER{
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};
constexpr std::string_view YO = "yo";

void append_group(std::string& out, std::string_view group, bool upper) {
  for (std::size_t i = 0; i < group.size(); ++i)
    out.push_back(upper && i == 0 ? static_cast<char>(group[i] - 'a' + 'A') : group[i]);
}

}  // namespace

std::string transliterate_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    // Cyrillic letters are two bytes: 0xD0 or 0xD1 and a continuation byte.
    if ((b0 == 0xD0 || b0 == 0xD1) && i + 1 < utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      if ((b1 & 0xC0) == 0x80) {
        const char32_t cp = (char32_t{b0 & 0x1Fu} << 6) | (b1 & 0x3Fu);
        if (cp >= 0x410 && cp <= 0x44F) {
          const bool upper = cp < 0x430;
          append_group(out, LOWER[(cp - 0x410) % 32], upper);
          ++i;
          continue;
        }
        if (cp == 0x401 || cp == 0x451) {
          append_group(out, YO, cp == 0x401);
          ++i;
          continue;
        }
      }
    }
    out.push_back(utf8[i]);
  }
  return out;
}

}  // namespace ziz::game
