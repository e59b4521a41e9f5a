#pragma once
// Unicode case mapping and character properties, from the Unicode Character
// Database tables generated into unicode_tables.inc. Text keys of scripts,
// co-saves and menus fold with these rules; the root (language-independent)
// mappings only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ziz {

// The full mapping of one character: one to three characters.
struct CaseMapping {
  std::array<char32_t, 3> chars{};
  std::uint8_t size = 0;

  char32_t front() const { return chars[0]; }
  friend bool operator==(const CaseMapping&, const CaseMapping&) = default;
};

// The full mappings, SpecialCasing's unconditional rows included ("ß" upper-
// cases to "SS"). No context: the final-sigma rule needs the text around it.
CaseMapping full_lowercase(char32_t cp);
CaseMapping full_uppercase(char32_t cp);

// Whole texts by the full mappings; lower-casing applies the final-sigma rule
// (a capital sigma ending a word becomes U+03C2). Each byte that is not part
// of a valid UTF-8 sequence becomes U+FFFD.
std::string unicode_lowercase(std::string_view utf8);
std::string unicode_uppercase(std::string_view utf8);

bool is_white_space(char32_t cp);  // White_Space
bool is_alphabetic(char32_t cp);   // Alphabetic
bool is_numeric(char32_t cp);      // General_Category Nd, Nl or No
bool is_cased(char32_t cp);        // Cased
bool is_case_ignorable(char32_t cp);  // Case_Ignorable

// White_Space off the start, the end or both ends of a text, whole UTF-8
// characters at a time. A byte that begins no valid sequence is text: the
// trim stops at it.
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
std::string_view trim_white_space(std::string_view text);

}  // namespace ziz
