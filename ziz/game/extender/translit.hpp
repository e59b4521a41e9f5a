#pragma once
// Cyrillic text written in Latin letters, as the SUP plugin's TranslitText
// gives it: one letter or a letter group per Cyrillic letter (zh, kh, ts,
// ch, sh, shch, yu, ya; the Ukrainian and Belarusian ye, yi, i, w, g), the
// hard and soft signs dropped, an upper-case letter giving a capitalised
// group. Every other character, other Cyrillic letters included, stays.

#include <string>
#include <string_view>

namespace ziz::game {

std::string transliterate_text(std::string_view utf8);

}  // namespace ziz::game
