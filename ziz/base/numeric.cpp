#include "ziz/base/numeric.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ziz/base/number_text.hpp"

namespace ziz {

namespace {

template <class F>
ShortestDecimal shortest_decimal_of(F x) {
  char buf[64];
  // Scientific form gives "d.ddde±x": exactly the shortest digits and their scale.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  ShortestDecimal out;
  if (!text.empty() && text[0] == '-') {
    out.negative = true;
    text.remove_prefix(1);
  }
  auto e = text.find('e');
  std::string_view mant = text.substr(0, e);
  const int exp10 = parse_signed<int>(text.substr(e + 1)).value_or(0);
  for (char c : mant)
    if (c != '.') out.digits.push_back(c);
  out.exponent = exp10 - static_cast<int>(out.digits.size()) + 1;
  // Trailing zeros of the mantissa only happen for zero itself.
  while (out.digits.size() > 1 && out.digits.back() == '0') {
    out.digits.pop_back();
    ++out.exponent;
  }
  if (out.digits == "0") out.exponent = 0;
  return out;
}

template <class F>
std::string shortest_text_of(F x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // Not `chars_format::fixed`: past 2^53 it prints the exact integer
  // (1e23 as 99999999999999991611392) where the shortest digits give 1 and 23 zeros.
  const ShortestDecimal d = shortest_decimal_of(x);
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  const int point = n + d.exponent;  // digits before the decimal point
  if (d.exponent >= 0) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.exponent), '0');
  } else if (point > 0) {
    out.append(d.digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(point));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  }
  return out;
}

}  // namespace

ShortestDecimal shortest_decimal(double x) { return shortest_decimal_of(x); }
ShortestDecimal shortest_decimal(float x) { return shortest_decimal_of(x); }
std::string shortest_text(double x) { return shortest_text_of(x); }
std::string shortest_text(float x) { return shortest_text_of(x); }

}  // namespace ziz
