#include "kzr/dizaviriz/text_lines.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace kzr::dizaviriz {

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(feed + 1);
  }
  return lines;
}

KeyLine split_key(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

namespace {

// The length of the white-space character at `pos`, or 0 when the character
// there is not white space (an invalid byte never is).
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  const auto cp = ziz::next_utf8(text, end);
  return cp && ziz::is_white_space(*cp) ? end - pos : 0;
}

std::size_t next_character(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  (void)ziz::next_utf8(text, end);
  return end;
}

}  // namespace

std::vector<std::string_view> white_space_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t n = white_space_at(text, pos)) {
      pos += n;
      continue;
    }
    const std::size_t start = pos;
    while (pos < text.size() && white_space_at(text, pos) == 0) pos = next_character(text, pos);
    tokens.push_back(text.substr(start, pos - start));
  }
  return tokens;
}

namespace {

std::optional<std::uint32_t> parse_digits(std::string_view text, int base) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars also takes a '-': only digits may follow the '+'.
  if (ec != std::errc{} || end != text.data() + text.size() || text.front() == '-') return std::nullopt;
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint32_t> parse_whole_number(std::string_view text) { return parse_digits(text, 10); }

std::optional<std::uint32_t> parse_hex_id(std::string_view text) { return parse_digits(text, 16); }

std::optional<float> parse_number(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  constexpr float INF = std::numeric_limits<float>::infinity();
  if (ziz::iequals(body, "inf") || ziz::iequals(body, "infinity")) return negative ? -INF : INF;
  if (ziz::iequals(body, "nan")) return std::numeric_limits<float>::quiet_NaN();

  // Digits, an optional point with digits, at least one digit in all, then
  // an optional exponent with at least one digit.
  std::size_t pos = 0;
  std::size_t digits = 0;
  while (pos < body.size() && is_digit(body[pos])) ++pos, ++digits;
  if (pos < body.size() && body[pos] == '.') {
    ++pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mantissa_end = pos;
  if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
    ++pos;
    if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) ++pos;
    const std::size_t exponent_digits = pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos;
    if (pos == exponent_digits) return std::nullopt;
  }
  if (pos != body.size()) return std::nullopt;

  float value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range: the place of the first significant digit,
    // moved by the exponent, tells which end it left by.
    const std::string_view mantissa = body.substr(0, mantissa_end);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = point < mantissa.size() ? mantissa.substr(point + 1) : std::string_view();
    std::int64_t magnitude = 0;  // value = 0.d... × 10^(magnitude + exponent)
    bool seen = true;
    if (const std::size_t first = whole.find_first_not_of('0'); first != std::string_view::npos) {
      magnitude = static_cast<std::int64_t>(whole.size() - first);
    } else if (const std::size_t f = fraction.find_first_not_of('0'); f != std::string_view::npos) {
      magnitude = -static_cast<std::int64_t>(f);
    } else {
      seen = false;
    }
    std::int64_t exponent = 0;
    if (mantissa_end < body.size()) {
      std::string_view e = body.substr(mantissa_end + 1);
      const bool minus = e.front() == '-';
      if (e.front() == '+' || e.front() == '-') e.remove_prefix(1);
      for (char c : e) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1'000'000'000) break;  // far past either end
      }
      if (minus) exponent = -exponent;
    }
    const bool huge = seen && magnitude + exponent > 0;
    value = huge ? INF : 0.0f;
  } else if (ec != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace kzr::dizaviriz
