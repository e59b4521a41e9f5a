/*
 * Turns a double into text in the printf styles e, f and g, with sign, width, fill and precision.
 * format_number splits the directive, builds the body from the absolute value through format_exp,
 * chars or general, then sets sign and padding around it. number_text goes through the inline
 * append_number_text, which leaves negative, fractional and large values to
 * append_other_number_text; that one falls back on format_number with 'g'.
 */
#include "ziz/script/vm/format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz::script {

namespace {

constexpr unsigned MAX_COUNT = 512;

bool is_flag(char c) { return c == '+' || c == '-' || c == ' ' || c == '0'; }

// Not a count, or one beyond 64 bits, gives 0; a larger one is held at the
// most.
unsigned read_count(std::string_view t) {
  const std::uint64_t v = parse_unsigned<std::uint64_t>(t).value_or(0);
  return v > MAX_COUNT ? MAX_COUNT : static_cast<unsigned>(v);
}

// Largest body: 309 integer digits, '.', 512 fraction digits.
using Buffer = std::array<char, 1024>;

std::string chars(double v, std::chars_format f, unsigned precision) {
  Buffer buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, f, static_cast<int>(precision));
  return std::string(buf.data(), r.ptr);
}

// The exponent is read from the rounded scientific text, not from the value, since rounding can
// move it across a limit: 0.00009999999 at precision 6 becomes 1.00000e-04, so x is -4 and the
// result is "0.0001".
std::string general(double v, unsigned precision, bool upper) {
  unsigned p = precision == 0 ? 1 : precision;
  if (v == 0) return "0";
  std::string e = format_exp(v, p - 1, upper);
  auto at = e.find(upper ? 'E' : 'e');
  const int x = parse_signed<int>(std::string_view(e).substr(at + 1)).value_or(0);
  if (x < -4 || x >= static_cast<int>(p)) return strip_fraction_zeros(e.substr(0, at)) + e.substr(at);
  // p significant digits need p - 1 - x decimals: 0.5 at precision 6 has x = -1, gives "0.500000"
  // and is cut to "0.5".
  return strip_fraction_zeros(chars(v, std::chars_format::fixed, static_cast<unsigned>(static_cast<int>(p) - 1 - x)));
}

}  // namespace

std::string strip_fraction_zeros(std::string t) {
  // Without a '.' the zeros belong to the integer: "100" must not become "1".
  if (t.find('.') == std::string::npos) return t;
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

std::string format_exp(double v, unsigned precision, bool upper) {
  std::string s = chars(v, std::chars_format::scientific, precision);
  if (upper) {
    for (char& c : s) {
      if (c == 'e') c = 'E';
    }
  }
  return s;
}

std::string format_number(std::string_view directive, char letter, double value) {
  std::size_t nflags = 0;
  while (nflags < directive.size() && is_flag(directive[nflags])) ++nflags;
  std::string_view flags = directive.substr(0, nflags), rest = directive.substr(nflags);
  bool plus = flags.find('+') != std::string_view::npos, left = flags.find('-') != std::string_view::npos,
       space = flags.find(' ') != std::string_view::npos, zero = flags.find('0') != std::string_view::npos;

  unsigned width = 0;
  std::optional<unsigned> precision;
  if (auto dot = rest.find('.'); dot != std::string_view::npos) {
    width = read_count(rest.substr(0, dot));
    // A '.' with no digits after it means precision 0, not the default of 6.
    precision = read_count(rest.substr(dot + 1));
  } else {
    width = read_count(rest);
  }

  // The sign bit of a NaN is ignored, though a '+' or ' ' flag still applies to it.
  bool negative = !std::isnan(value) && std::signbit(value);
  std::string sign = negative ? "-" : plus ? "+" : space ? " " : "";
  double a = std::fabs(value);
  bool upper = letter >= 'A' && letter <= 'Z';
  char style = upper ? static_cast<char>(letter + 32) : letter;
  bool finite = std::isfinite(a);

  std::string body;
  if (std::isinf(a)) body = upper ? "INF" : "inf";
  else if (std::isnan(a)) body = upper ? "NAN" : "nan";
  else if (style == 'e') body = format_exp(a, precision.value_or(6), upper);
  else if (style == 'f') body = chars(a, std::chars_format::fixed, precision.value_or(6));
  else body = general(a, precision.value_or(6), upper);

  std::size_t len = sign.size() + body.size();
  // Also keeps the unsigned width - len below from wrapping around.
  if (width <= len) return sign + body;
  std::string fill(width - len, ' ');
  if (left) return sign + body + fill;
  // Zeros go between sign and body: "08.2" with 'f' and -3.14159 gives "-0003.14". '-' wins over
  // '0', and inf and nan are filled with spaces.
  if (zero && finite) return sign + std::string(width - len, '0') + body;
  return fill + sign + body;
}

std::string number_text(double value) {
  std::string out;
  append_number_text(out, value);
  return out;
}

void append_other_number_text(std::string& out, double value) {
  // -0 equals 0, and the integer path below would lose its sign.
  if (value == 0 && std::signbit(value)) {
    out += "-0";
    return;
  }
  // A whole number below a million has no exponent and no fraction in the
  // general style: its digits alone.
  if (std::fabs(value) < 1e6 && std::trunc(value) == value) {
    std::array<char, 16> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), saturate_cast<std::int64_t>(value));
    out.append(buf.data(), r.ptr);
    return;
  }
  out += format_number("", 'g', value);
}

}  // namespace ziz::script
