#include "ziz/game/extender/translit.hpp"

#include <array>
#include <optional>

#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::game {

namespace {

// U+0430 to U+044F in order.
constexpr std::array<std::string_view, 32> RUSSIAN{
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};

// The Latin letters of a small Cyrillic letter; none for any other character.
std::optional<std::string_view> latin_of(char32_t small) {
  if (small >= 0x430 && small <= 0x44F) return RUSSIAN[small - 0x430];
  switch (small) {
    case 0x451: return "yo";
    case 0x454: return "ye";
    case 0x456: return "i";
    case 0x457: return "yi";
    case 0x45E: return "w";
    case 0x491: return "g";
    default: return std::nullopt;
  }
}

char32_t small_form(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return full_lowercase(c).front();
}

}  // namespace

std::string transliterate_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const std::optional<char32_t> c = next_utf8(utf8, pos);
    const std::optional<std::string_view> latin = c ? latin_of(small_form(*c)) : std::nullopt;
    if (!latin) {
      out.append(utf8.substr(start, pos - start));  // invalid bytes stay as they are too
      continue;
    }
    // A capital gives a capitalised group: Zh, Shch, Ya.
    const bool capital = small_form(*c) != *c;
    for (std::size_t i = 0; i < latin->size(); ++i)
      out.push_back(capital && i == 0 ? static_cast<char>((*latin)[i] - 'a' + 'A') : (*latin)[i]);
  }
  return out;
}

}  // namespace ziz::game
