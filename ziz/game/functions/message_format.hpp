#pragma once
// The printf-like formatter of message texts: "%%", and the conversions f,
// e, E, g and G with the flags "+- 0", a width and a precision, over the
// values a script gives ShowMessage.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ziz::game {

// The text with its specifiers filled in order; none when the values run
// out. Values left over are ignored; a '%' that starts no specifier is kept.
std::optional<std::string> format_message_text(std::string_view text, std::span<const double> values);

// Exponent notation with at least three exponent digits: 1.234568e+004.
std::string exponent_text(double value, unsigned precision, bool upper);

// Trailing zeros after a '.', then trailing dots, removed.
std::string strip_trailing_zeros(std::string text);

}  // namespace ziz::game
