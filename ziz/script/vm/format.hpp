#pragma once
// The one printf-like number formatter of scripts: the extender's %e %f %g
// conversions, the default text of a number, array keys written as text.

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "ziz/base/numeric.hpp"

namespace ziz::script {

// `directive` holds what stood between '%' and the letter: flags "+- 0", width,
// '.', precision (each count at most 512). Never fails.
std::string format_number(std::string_view directive, char letter, double value);

// The default text of a number: "-0" for negative zero, else %g.
std::string number_text(double value);
// The same, appended to `out`: a loop that joins texts makes none of its own.
// Inline for a whole number from 0 to 999999 (not -0), whose text is its
// digits alone, as a loop's counters and keys mostly are.
void append_other_number_text(std::string& out, double value);
inline void append_number_text(std::string& out, double value) {
  if (value >= 0 && value < 1e6 && !std::signbit(value)) {
    auto whole = saturate_cast<std::uint32_t>(value);
    if (static_cast<double>(whole) == value) {
      char digits[6];
      char* at = std::end(digits);
      do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole != 0);
      out.append(at, std::end(digits));
      return;
    }
  }
  append_other_number_text(out, value);
}

// The exponent style of a non-negative finite value: "1.23e+03".
std::string format_exp(double value, unsigned precision, bool upper);

// Trailing zeros after a '.', then a bare '.', removed.
std::string strip_fraction_zeros(std::string text);

}  // namespace ziz::script
