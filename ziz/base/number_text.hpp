#pragma once
// Readers of numbers written as text: settings, console words, script
// literals, configuration files. Each grammar has one reader here, and a
// text past a float type's range reads by its value, never by the sign of
// its exponent: 1 with 400 zeros and "e-1" is far above the largest double,
// "0." with 400 zeros and a 1 far below the smallest.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz {

// The decimal form: an optional '+' or '-', digits with an optional point
// (".5" and "5." are numbers, "." is not), then an optional exponent: 'e'
// or 'E', an optional sign, one or more digits. Nothing before or after.
bool is_decimal_text(std::string_view text);

// The longest leading part of `text` in the decimal form; 0 when none.
std::size_t decimal_prefix_length(std::string_view text);

// Where a decimal text's value lies against its float type: inside the
// finite range (subnormals included), above the largest finite value (it
// reads as an infinity), or below half the smallest subnormal (it reads as
// a zero), each with the text's sign.
enum class NumberRange : std::uint8_t { inside, overflow, underflow };

template <std::floating_point F>
struct DecimalReading {
  F value = 0;
  NumberRange range = NumberRange::inside;
};

// The nearest F to a text in the decimal form; nothing for any other text.
template <std::floating_point F>
std::optional<DecimalReading<F>> read_decimal(std::string_view text);

// The decimal form alone, as its nearest F.
template <std::floating_point F>
std::optional<F> parse_decimal(std::string_view text);

// The decimal form with a finite value: a text past the largest finite F
// gives nothing, as do the words.
template <std::floating_point F>
std::optional<F> parse_finite_decimal(std::string_view text);

// The float text of the game's settings, console words and literals: the
// decimal form, or an optional sign and one of the words inf, infinity and
// nan in any ASCII case. No white space around it, no hexadecimal form, no
// NaN payload. A value past the type's range reads as its nearest value.
template <std::floating_point F>
std::optional<F> parse_float(std::string_view text);

inline std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }
inline std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }

// An optional '+', then one or more digits of the base (2, 10 or 16; the
// letters of either case) and nothing else, with a value that fits T. A '-',
// a lone sign, an empty text or an overflow gives nothing.
template <std::unsigned_integral T>
std::optional<T> parse_unsigned(std::string_view text, unsigned base = 10);

// An optional '+' or '-', then one or more digits of the base and nothing
// else, with a value that fits T.
template <std::signed_integral T>
std::optional<T> parse_signed(std::string_view text, unsigned base = 10);

// An optional '+', then one or more hexadecimal digits of either case and
// nothing else, with a value that fits T. No "0x": the callers whose
// grammar has one strip it.
template <std::unsigned_integral T>
std::optional<T> parse_hex(std::string_view text);

inline std::optional<std::uint32_t> parse_hex_u32(std::string_view text) { return parse_hex<std::uint32_t>(text); }

}  // namespace ziz
