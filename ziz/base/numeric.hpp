#pragma once
// Number semantics that the formats rely on, written once: each conversion of
// a floating value to an integer, by its rule for NaN, the infinities and
// values past the range; float text is the shortest that reads back to the
// same bits.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ziz {

// Conversions from a floating value to an integer. Each is defined for every
// double and float, NaN and the infinities included, and is named by its rule;
// nothing else in the tree converts a floating value to an integer (a check
// of the test run fails on such a conversion outside these files).

// Truncates toward zero, clamps to the target's range, and gives 0 for NaN.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast(F x) {
  if (std::isnan(x)) return 0;
  constexpr auto lo = std::numeric_limits<I>::min();
  constexpr auto hi = std::numeric_limits<I>::max();
  // `hi` may not be representable in F (2^63 - 1 rounds up to 2^63), so compare
  // against the power of two just above it.
  constexpr F hi_bound = static_cast<F>(hi / 2 + 1) * F(2);
  if (x <= static_cast<F>(lo)) return lo;
  if (x >= hi_bound) return hi;
  return static_cast<I>(x);
}

// The low bits of the integer part of `x` (toward zero) as two's complement
// keeps them: 256 gives 0 and -1 gives 255 for 8 bits, 1e300 gives 0. NaN and
// the infinities have no integer part and give 0.
template <std::integral I, std::floating_point F>
I low_bits_cast(F x) {
  if (!std::isfinite(x)) return 0;
  using U = std::make_unsigned_t<I>;
  constexpr F MODULUS = F(2) * static_cast<F>(U(1) << (std::numeric_limits<U>::digits - 1));
  const F r = std::fmod(std::trunc(x), MODULUS);  // exact, and below the modulus in size
  const U magnitude = static_cast<U>(r < 0 ? -r : r);
  return static_cast<I>(r < 0 ? static_cast<U>(U(0) - magnitude) : magnitude);
}

// saturate_cast, with NaN giving `nan_value` instead of 0.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast_or(F x, I nan_value) {
  return std::isnan(x) ? nan_value : saturate_cast<I>(x);
}

// saturate_cast of a finite value; NaN and both infinities give `fallback`.
template <std::integral I, std::floating_point F>
constexpr I finite_cast_or(F x, I fallback) {
  return std::isfinite(x) ? saturate_cast<I>(x) : fallback;
}

// The value truncated toward zero when it is finite and its integer part lies
// in the target's range; nothing otherwise (NaN, the infinities, 2^32 for a
// 32-bit unsigned target, -1.5 for an unsigned one; -0.5 gives 0).
template <std::integral I, std::floating_point F>
std::optional<I> checked_cast(F x) {
  if (!std::isfinite(x)) return std::nullopt;
  const F whole = std::trunc(x);
  constexpr auto hi = std::numeric_limits<I>::max();
  constexpr F hi_bound = static_cast<F>(hi / 2 + 1) * F(2);
  if (whole < static_cast<F>(std::numeric_limits<I>::min()) || whole >= hi_bound) return std::nullopt;
  return static_cast<I>(whole);
}

// The value when it is a whole number in the target's range; nothing for a
// fraction, NaN, an infinity or a value past the range. -0 gives 0.
template <std::integral I, std::floating_point F>
std::optional<I> exact_cast(F x) {
  if (!std::isfinite(x) || std::trunc(x) != x) return std::nullopt;
  return checked_cast<I>(x);
}

// Rounds to the nearest whole number, halves away from zero (2.5 gives 3,
// -0.5 gives -1), then clamps to the target's range; NaN gives 0.
template <std::integral I, std::floating_point F>
I round_saturate(F x) {
  return saturate_cast<I>(std::round(x));
}

// The shortest decimal digits that read back to `x`: digits × 10^exponent.
struct ShortestDecimal {
  bool negative = false;
  std::string digits;  // no leading zeros; "0" for zero
  int exponent = 0;    // of the last digit
};

// For finite values only.
ShortestDecimal shortest_decimal(double x);
ShortestDecimal shortest_decimal(float x);

// The "{}" text of a float: its shortest digits laid out positionally, never
// with an exponent or a trailing point ("0.1", "13", "-0", 1e21 as a 1 and 21
// zeros, 1e-7 as "0.0000001"); "NaN", "inf" and "-inf" otherwise. A float
// uses its own digits, not those of its widened double.
std::string shortest_text(double x);
std::string shortest_text(float x);

}  // namespace ziz
