/*
 * Fills a message text with a script's numbers in the style of printf, but with exponents of at
 * least three digits. format_message_text walks the text once, copying ordinary characters and
 * handing each specifier's value to a helper for the fixed, exponent or general form. The helpers
 * get the magnitude; sign and padding are added afterwards. The digits come from std::to_chars, so
 * the result does not depend on the locale.
 */
#include "ziz/game/functions/message_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ziz/base/number_text.hpp"

namespace ziz::game {

namespace {

// Limits both the width and the precision read from a text. The buffer in to_text is sized for it,
// so the two have to grow together.
constexpr unsigned MAX_COUNT = 512;

// Infinity and not-a-number as message texts write them.
std::optional<std::string> non_finite(double v) {
  // NaN must be tested apart from infinity, and neither text carries a sign.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return "inf";
  return std::nullopt;
}

std::string to_text(double v, std::chars_format f, unsigned precision) {
  if (auto s = non_finite(v)) return *s;
  // Largest text: 309 integer digits, '.', 512 fraction digits.
  std::array<char, 1024> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, f, static_cast<int>(precision));
  return std::string(buf.data(), r.ptr);
}

std::string fixed(double v, unsigned precision) { return to_text(v, std::chars_format::fixed, precision); }

// A run of digits as a count, at most 512 (a run too long for 64 bits too).
unsigned read_count(std::string_view digits) {
  // An empty run gives 0, which is how "%.f" comes to mean no fraction digits.
  std::uint64_t v = 0;
  for (char c : digits) {
    const unsigned d = static_cast<unsigned>(c - '0');
    // Checked before multiplying, since v * 10 + d would otherwise wrap around and could turn a
    // huge count into a small one.
    if (v > (UINT64_MAX - d) / 10) return MAX_COUNT;
    v = v * 10 + d;
  }
  return v > MAX_COUNT ? MAX_COUNT : static_cast<unsigned>(v);
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Picks the shorter notation as C's %g does: the precision counts significant digits, 6 by
// default, and 0 is taken as 1.
std::string general(double a, std::optional<unsigned> precision, bool upper) {
  unsigned p = precision ? *precision : 6;
  if (p == 0) p = 1;
  int x = 0;
  if (a != 0) {
    // The exponent is read from the rounded text, not from a logarithm, because rounding can raise
    // it: 999999.7 at six digits becomes 1.00000e+006, so x is 6 and not 5. Zero and non-finite
    // values keep x at 0 and go through fixed.
    const std::string e = exponent_text(a, p - 1, upper);
    if (auto at = e.find(upper ? 'E' : 'e'); at != std::string::npos && !non_finite(a))
      x = parse_signed<int>(std::string_view(e).substr(at + 1)).value_or(0);
  }
  if (x < -4 || x >= static_cast<int>(p)) {
    const std::string e = exponent_text(a, p - 1, upper);
    const std::size_t at = e.find(upper ? 'E' : 'e');
    // The mantissa is stripped on its own, so zeros at the end of an exponent such as e+010
    // survive.
    return strip_trailing_zeros(e.substr(0, at)) + e.substr(at);
  }
  // Leaves p significant digits. For 0.0001, p is 6 and x is -4, giving 9 fraction digits:
  // 0.000100000, which strips to 0.0001.
  return strip_trailing_zeros(fixed(a, static_cast<unsigned>(static_cast<int>(p) - 1 - x)));
}

}  // namespace

std::string strip_trailing_zeros(std::string t) {
  // Without a point the zeros are part of the number: 100 must not become 1.
  if (t.find('.') == std::string::npos) return t;
  while (!t.empty() && t.back() == '0') t.pop_back();
  while (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

std::string exponent_text(double value, unsigned precision, bool upper) {
  const std::string s = to_text(value, std::chars_format::scientific, precision);
  const std::size_t at = s.find('e');
  const std::string mantissa = s.substr(0, at);
  const int exponent = at == std::string::npos ? 0 : parse_signed<int>(std::string_view(s).substr(at + 1)).value_or(0);
  std::array<char, 16> digits;
  auto r = std::to_chars(digits.data(), digits.data() + digits.size(), std::abs(exponent));
  std::string e(digits.data(), r.ptr);
  // to_chars writes at least two exponent digits, so the exponent is parsed and written again: 4
  // becomes 004, and 123 stays as it is.
  if (e.size() < 3) e.insert(0, 3 - e.size(), '0');
  return mantissa + (upper ? 'E' : 'e') + (exponent < 0 ? '-' : '+') + e;
}

std::optional<std::string> format_message_text(std::string_view text, std::span<const double> values) {
  std::string out;
  std::size_t next_value = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    // j looks ahead while i stays on the '%', so a failed match can output the '%' and read what
    // follows as ordinary text.
    std::size_t j = i + 1;
    bool plus = false, left = false, space = false, zero = false;
    // Flags may come in any order and may repeat. Leading zeros are taken here, so in "%+05.1f"
    // the 0 is a flag and the width is 5.
    for (; j < text.size(); ++j) {
      const char f = text[j];
      if (f == '+') plus = true;
      else if (f == '-') left = true;
      else if (f == ' ') space = true;
      else if (f == '0') zero = true;
      else break;
    }
    const std::size_t width_start = j;
    while (j < text.size() && is_digit(text[j])) ++j;
    const unsigned width = read_count(text.substr(width_start, j - width_start));
    std::optional<unsigned> precision;
    if (j < text.size() && text[j] == '.') {
      const std::size_t p_start = ++j;
      while (j < text.size() && is_digit(text[j])) ++j;
      precision = read_count(text.substr(p_start, j - p_start));
    }
    // Text that ends early gives '\0', which is no conversion, so the '%' of "100%" is kept.
    const char conv = j < text.size() ? text[j] : '\0';
    if (conv != 'f' && conv != 'e' && conv != 'E' && conv != 'g' && conv != 'G') {
      out.push_back('%');  // not a specifier: the rest is ordinary text
      ++i;
      continue;
    }
    // Running out of values drops the whole text, including what is already filled in.
    if (next_value >= values.size()) return std::nullopt;
    const double v = values[next_value++];
    const double a = std::fabs(v);
    std::string body;
    if (conv == 'f') body = fixed(a, precision.value_or(6));
    else if (conv == 'e' || conv == 'E') body = exponent_text(a, precision.value_or(6), conv == 'E');
    else body = general(a, precision, conv == 'G');
    // A value that rounds to zero shows no minus: -0.04 with "%.1f" gives 0.0. Negative infinity
    // has no such digit either and loses its sign.
    const bool shows_digit = body.find_first_of("123456789") != std::string::npos;
    std::string sign = (v < 0 && shows_digit) ? "-" : plus ? "+" : space ? " " : "";
    const std::size_t len = sign.size() + body.size();
    // The lengths are unsigned, so the comparison keeps a body longer than the width from wrapping
    // to a huge pad.
    const std::size_t pad = width > len ? width - len : 0;
    // Left alignment wins over the zero flag. Zeros go between sign and digits, spaces before the
    // sign: 2 with "%+05.1f" gives +02.0.
    if (left) out += sign + body + std::string(pad, ' ');
    else if (zero) out += sign + std::string(pad, '0') + body;
    else out += std::string(pad, ' ') + sign + body;
    i = j + 1;
  }
  return out;
}

}  // namespace ziz::game
