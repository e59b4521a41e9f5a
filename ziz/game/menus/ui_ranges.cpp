/*
 * Lists the numbers registered under a key, matches text against wildcards, and passes text
 * measurements on to scripts as array elements. Both listings rely on the registry being ordered
 * by key and then number: they start at a lower bound and stop at the first entry outside, so the
 * results come out ascending.
 */
#include "ziz/game/menus/ui_ranges.hpp"

#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

// Decodes UTF-8 without failing: a byte that starts no complete sequence becomes an element of its
// own and the walk moves on by one. For example C3 A9 gives 3 << 6 | 0x29 = 0xE9, while C3 alone
// stays 0xC3.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    std::size_t k = 1;
    for (; k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(k == n ? cp : b);
    i += k == n ? n : 1;
  }
  return out;
}

char32_t fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

std::vector<std::int64_t> registered_ids(const ui::TileRegistry& registry, std::string_view key) {
  std::vector<std::int64_t> out;
  for (auto it = registry.lower_bound({std::string(key), std::numeric_limits<std::int64_t>::min()});
       it != registry.end() && it->first.first == key; ++it)
    out.push_back(it->first.second);
  return out;
}

// Both ends of the range are included; a reversed range gives an empty list.
std::vector<std::int64_t> registered_ids_in_range(const ui::TileRegistry& registry, std::string_view key, double from,
                                                  double to) {
  const auto lo = saturate_cast<std::int64_t>(from);
  const auto hi = saturate_cast<std::int64_t>(to);
  std::vector<std::int64_t> out;
  if (lo > hi) return out;
  for (auto it = registry.lower_bound({std::string(key), lo});
       it != registry.end() && it->first.first == key && it->first.second <= hi; ++it)
    out.push_back(it->first.second);
  return out;
}

// The usual single-backtrack walk: a later '*' supersedes an earlier one, so
// at most one restart point is kept.
bool menus::wildcard_match(std::string_view pattern_text, std::string_view text_text) {
  const std::vector<char32_t> p = code_points(pattern_text), t = code_points(text_text);
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (j < t.size()) {
    // The star is tested first, so a '*' in the pattern is a wildcard even where the text holds a
    // '*' too.
    if (i < p.size() && p[i] == '*') {
      star = i++;
      mark = j;
    } else if (i < p.size() && (p[i] == '?' || fold(p[i]) == fold(t[j]))) {
      ++i;
      ++j;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the rest of the pattern starts
      // over. With "*ab" on "aab", 'b' fails against the second 'a', so the star takes the first
      // 'a' and "ab" then matches.
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

std::vector<double> string_dimensions(Game& game, std::span<const script::ScriptValue> args) {
  const MenuUiState& st = menu_ui(game);
  // Without an installed service the result is an empty list, not an error.
  if (!st.measure_text) return {};
  return st.measure_text(number_arg(args, 1), text_arg(args, 0), number_arg(args, 2));
}

// Keys count up from first_key: with 1, three numbers get the keys 1, 2 and 3.
std::vector<script::ArrayElement> numbers_to_array_elements(std::span<const double> numbers, double first_key) {
  std::vector<script::ArrayElement> out;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    out.emplace_back(first_key + static_cast<double>(i), script::ScriptValue::num(numbers[i]));
  return out;
}

}  // namespace ziz::game
