#pragma once
// The one printf-like number formatter of scripts: the extender's %e %f %g
// conversions, the default text of a number, array keys written as text.

#include <string>
#include <string_view>

namespace ziz::script {

// `directive` holds what stood between '%' and the letter: flags "+- 0", width,
// '.', precision (each count at most 512). Never fails.
std::string format_number(std::string_view directive, char letter, double value);

// The default text of a number: "-0" for negative zero, else %g.
std::string number_text(double value);
// The same, appended to `out`: a loop that joins texts makes none of its own.
void append_number_text(std::string& out, double value);

// The exponent style of a non-negative finite value: "1.23e+03".
std::string format_exp(double value, unsigned precision, bool upper);

// Trailing zeros after a '.', then a bare '.', removed.
std::string strip_fraction_zeros(std::string text);

}  // namespace ziz::script
