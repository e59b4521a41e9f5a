/*
 * Maps letter case, tests character properties and trims white space in UTF-8 text, by binary
 * search in sorted tables that the included .inc file places in the unnamed namespace.
 * Lower-casing first decodes the whole text into code points, because the final-sigma rule looks
 * both ways from a character; upper-casing needs no context and streams one character at a time.
 * Both take a shortcut for pure ASCII text. The trims measure one white-space character at a time
 * and return views into the caller's text.
 */
#include "ziz/base/unicode.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode_table_types.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz {
namespace {

using unicode_tables::CaseRun;
using unicode_tables::CodeRange;
using unicode_tables::SpecialCase;

#include "ziz/base/unicode_tables.inc"

bool in_ranges(std::span<const CodeRange> table, char32_t cp) {
  // Needs ranges sorted by `first` and not overlapping: upper_bound gives the first range that
  // starts after cp, so only the one before it can hold cp.
  auto it = std::upper_bound(table.begin(), table.end(), cp,
                             [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != table.begin() && cp <= std::prev(it)->last;
}

char32_t map_simple(std::span<const CaseRun> table, char32_t cp) {
  auto it = std::upper_bound(table.begin(), table.end(), cp,
                             [](char32_t c, const CaseRun& r) { return c < r.first; });
  if (it == table.begin()) return cp;
  const CaseRun& run = *std::prev(it);
  const char32_t offset = cp - run.first;
  // A run with first 0x100, count 3 and stride 2 maps 0x102 (offset 2); 0x101 fails the remainder
  // test and 0x106 gives index 3, past the run, so both come back unchanged.
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return cp;
  // Added in signed 64 bits because delta may be negative while char32_t is unsigned.
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

CaseMapping map_full(std::span<const SpecialCase> special, std::span<const CaseRun> simple,
                     char32_t cp) {
  auto it = std::lower_bound(special.begin(), special.end(), cp,
                             [](const SpecialCase& s, char32_t c) { return s.cp < c; });
  CaseMapping m;
  // A special row replaces the simple mapping entirely; only characters without one reach the
  // runs.
  if (it != special.end() && it->cp == cp) {
    m.size = it->size;
    std::copy_n(it->to, it->size, m.chars.begin());
  } else {
    m.size = 1;
    m.chars[0] = map_simple(simple, cp);
  }
  return m;
}

std::vector<char32_t> decode(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) out.push_back(next_utf8(utf8, pos).value_or(U'\uFFFD'));
  return out;
}

void append(std::string& out, const CaseMapping& m) {
  for (std::uint8_t i = 0; i < m.size; ++i) append_utf8(out, m.chars[i]);
}

// Whether, walking from `from` in steps of `step`, the first character that is
// not case-ignorable is cased.
bool cased_past_ignorables(const std::vector<char32_t>& text, std::ptrdiff_t from,
                           std::ptrdiff_t step) {
  // The signed index lets a backward walk end at -1.
  for (std::ptrdiff_t i = from; i >= 0 && i < std::ssize(text); i += step) {
    if (!is_case_ignorable(text[i])) return is_cased(text[i]);
  }
  return false;
}

// In "ΟΔΟΣ" the walk back from the sigma meets a cased letter and the walk forward runs off the
// end, which counts as not cased, so the result is true. A lone sigma fails the first half.
bool ends_word(const std::vector<char32_t>& text, std::ptrdiff_t i) {
  return cased_past_ignorables(text, i - 1, -1) && !cased_past_ignorables(text, i + 1, 1);
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

CaseMapping full_lowercase(char32_t cp) { return map_full(FULL_LOWER, SIMPLE_LOWER, cp); }
CaseMapping full_uppercase(char32_t cp) { return map_full(FULL_UPPER, SIMPLE_UPPER, cp); }

std::string unicode_lowercase(std::string_view utf8) {
  std::string out;
  if (is_ascii(utf8)) {
    out.assign(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
  }
  const std::vector<char32_t> text = decode(utf8);
  out.reserve(utf8.size());
  for (std::ptrdiff_t i = 0; i < std::ssize(text); ++i) {
    if (text[i] == FINAL_SIGMA_CAPITAL && ends_word(text, i)) {
      append_utf8(out, FINAL_SIGMA_SMALL);
    } else {
      append(out, full_lowercase(text[i]));
    }
  }
  return out;
}

std::string unicode_uppercase(std::string_view utf8) {
  std::string out;
  if (is_ascii(utf8)) {
    out.assign(utf8);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
  }
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) append(out, full_uppercase(next_utf8(utf8, pos).value_or(U'\uFFFD')));
  return out;
}

bool is_white_space(char32_t cp) { return in_ranges(WHITE_SPACE, cp); }
bool is_alphabetic(char32_t cp) { return in_ranges(ALPHABETIC, cp); }
bool is_numeric(char32_t cp) { return in_ranges(NUMERIC, cp); }
bool is_cased(char32_t cp) { return in_ranges(CASED, cp); }
bool is_case_ignorable(char32_t cp) { return in_ranges(CASE_IGNORABLE, cp); }

namespace {

// The length of the white-space character at `at`, else 0. ASCII, which
// most of the trimmed texts end in, is told without decoding.
std::size_t white_space_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return is_ascii_space(static_cast<char>(c)) ? 1 : 0;
  // A copy advances, so that `at` still marks the start when the length is taken.
  std::size_t pos = at;
  const std::optional<char32_t> cp = next_utf8(text, pos);
  return cp && is_white_space(*cp) ? pos - at : 0;
}

}  // namespace

std::string_view trim_white_space_start(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t n = white_space_at(text, start);
    if (n == 0) break;
    start += n;
  }
  return text.substr(start);
}

std::string_view trim_white_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Back over the continuation bytes to the lead byte of the last character.
    std::size_t lead = end - 1;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    const std::size_t n = white_space_at(text, lead);
    // The character must also end exactly at `end`. For a space followed by a stray byte A0, the
    // walk back lands on the space with n = 1 while `end` is 2, so the stray byte stays and the
    // trim stops.
    if (n == 0 || lead + n != end) break;
    end = lead;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) { return trim_white_space_end(trim_white_space_start(text)); }

}  // namespace ziz
