/*
 * Turns number text into floats and integers, with an empty optional for text outside the grammar
 * or, for integers, outside the type. Float reading first checks the whole text against one
 * scanner, then lets std::from_chars convert it, and falls back on the text's decimal order when
 * the result is out of range. Integer reading strips the sign and shares one overflow-checked
 * digit loop. Nothing here keeps state between calls.
 */
#include "ziz/base/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "ziz/base/ascii.hpp"

namespace ziz {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns the index just past the run of digits, or i itself when none stands there; callers
// compare the two to learn whether there were digits.
std::size_t digits_from(std::string_view t, std::size_t i) {
  while (i < t.size() && is_digit(t[i])) ++i;
  return i;
}

// The decimal order of a nonzero unsigned text in the decimal form: the n
// with 10^(n-1) <= value < 10^n, the exponent held far past any float's.
std::int64_t decimal_order(std::string_view body) {
  // Capping at each digit keeps the sum far inside 64 bits: at most ten times the cap plus 9,
  // however many digits the exponent has.
  constexpr std::int64_t HELD = 1'000'000'000'000'000;
  const std::size_t int_end = digits_from(body, 0);
  std::size_t frac_begin = int_end, frac_end = int_end;
  if (int_end < body.size() && body[int_end] == '.') frac_end = digits_from(body, frac_begin = int_end + 1);
  std::int64_t exponent = 0;
  // In the decimal form, what remains after the fraction can only be an exponent with at least one
  // digit, so reading body[i] stays in range.
  if (frac_end < body.size()) {
    std::size_t i = frac_end + 1;
    const bool negative = body[i] == '-';
    if (body[i] == '+' || body[i] == '-') ++i;
    for (; i < body.size(); ++i) exponent = std::min(HELD, exponent * 10 + (body[i] - '0'));
    if (negative) exponent = -exponent;
  }
  std::size_t lead = 0;
  while (lead < int_end && body[lead] == '0') ++lead;
  // "0012e3" has two digits after its leading zeros, so 2 + 3 = 5, and 12000 lies below 10^5.
  if (lead < int_end) return static_cast<std::int64_t>(int_end - lead) + exponent;
  std::size_t first = frac_begin;
  while (first < frac_end && body[first] == '0') ++first;
  // With no nonzero integer digit, each zero after the point lowers the order: "0.001" gives -2,
  // "0.5" gives 0.
  return exponent - static_cast<std::int64_t>(first - frac_begin);
}

// Negating, rather than subtracting from zero, keeps the sign on a zero: "-0" reads as -0.0.
template <std::floating_point F>
F with_sign(bool negative, F x) {
  return negative ? -x : x;
}

constexpr int digit_value(char c, unsigned base) {
  // 99 is above every supported base, so a character that is no digit fails the same test as a
  // digit too large for the base.
  int d = 99;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < static_cast<int>(base) ? d : -1;
}

template <std::unsigned_integral T>
std::optional<T> unsigned_digits(std::string_view digits, unsigned base = 10) {
  // Without this a lone sign, already stripped by the caller, would read as 0.
  if (digits.empty()) return std::nullopt;
  T v = 0;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    // Tested before multiplying, since v * base + d could wrap. For 8 bits in base 10, v = 25
    // takes a 5 (250 / 10 = 25) but refuses a 6 (249 / 10 = 24).
    if (v > (std::numeric_limits<T>::max() - static_cast<T>(d)) / base) return std::nullopt;
    v = static_cast<T>(v * base + static_cast<T>(d));
  }
  return v;
}

}  // namespace

std::size_t decimal_prefix_length(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t int_begin = i;
  i = digits_from(t, i);
  std::size_t digits = i - int_begin;
  if (i < t.size() && t[i] == '.') {
    const std::size_t frac_end = digits_from(t, i + 1);
    // A point counts only with a digit on either side, so "5." gives 2 and ".5" gives 2, while "."
    // falls through to the return of 0.
    if (digits > 0 || frac_end > i + 1) {
      digits += frac_end - i - 1;
      i = frac_end;
    }
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t exp_end = digits_from(t, j);
    // An exponent without digits is left out rather than refusing the number: "1e+" gives 1.
    if (exp_end > j) i = exp_end;
  }
  return i;
}

bool is_decimal_text(std::string_view text) { return !text.empty() && decimal_prefix_length(text) == text.size(); }

template <std::floating_point F>
std::optional<DecimalReading<F>> read_decimal(std::string_view text) {
  // Checked first because from_chars also accepts words such as "inf", and because front() below
  // needs a text that is not empty.
  if (!is_decimal_text(text)) return std::nullopt;
  const bool negative = text.front() == '-';
  std::string_view body = text;
  // from_chars takes no leading '+', so either sign is removed here and put back on the result.
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  F v = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec == std::errc{} && end == body.data() + body.size()) return DecimalReading<F>{with_sign(negative, v)};
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range only far from 1 on either side, so the order of the first
  // significant digit tells which end the value left by.
  if (decimal_order(body) > 0)
    return DecimalReading<F>{with_sign(negative, std::numeric_limits<F>::infinity()), NumberRange::overflow};
  return DecimalReading<F>{with_sign(negative, F(0)), NumberRange::underflow};
}

template <std::floating_point F>
std::optional<F> parse_decimal(std::string_view text) {
  const std::optional<DecimalReading<F>> r = read_decimal<F>(text);
  if (!r) return std::nullopt;
  return r->value;
}

template <std::floating_point F>
std::optional<F> parse_finite_decimal(std::string_view text) {
  const std::optional<DecimalReading<F>> r = read_decimal<F>(text);
  // Underflow still passes, as a zero with the text's sign; only overflow is refused.
  if (!r || r->range == NumberRange::overflow) return std::nullopt;
  return r->value;
}

template <std::floating_point F>
std::optional<F> parse_float(std::string_view text) {
  std::string_view word = text;
  const bool negative = word.starts_with('-');
  if (negative || word.starts_with('+')) word.remove_prefix(1);
  if (iequals(word, "inf") || iequals(word, "infinity")) return with_sign(negative, std::numeric_limits<F>::infinity());
  if (iequals(word, "nan")) return with_sign(negative, std::numeric_limits<F>::quiet_NaN());
  // Gets the text with its sign, which the decimal reader handles itself. A second sign, as in
  // "+-1", is refused there.
  return parse_decimal<F>(text);
}

template <std::unsigned_integral T>
std::optional<T> parse_unsigned(std::string_view text, unsigned base) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return unsigned_digits<T>(text, base);
}

template <std::signed_integral T>
std::optional<T> parse_signed(std::string_view text, unsigned base) {
  using U = std::make_unsigned_t<T>;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const std::optional<U> magnitude = unsigned_digits<U>(text, base);
  if (!magnitude) return std::nullopt;
  // The negative side reaches one further: for 32 bits, 2147483647 is the largest positive
  // magnitude and 2147483648 the largest negative one.
  constexpr U LIMIT = static_cast<U>(std::numeric_limits<T>::max());
  if (!negative) {
    if (*magnitude > LIMIT) return std::nullopt;
    return static_cast<T>(*magnitude);
  }
  if (*magnitude > LIMIT + 1) return std::nullopt;
  // Negated in the unsigned type, where wrapping is defined; negating the lowest value's magnitude
  // as a signed T would overflow.
  return static_cast<T>(U(0) - *magnitude);
}

template <std::unsigned_integral T>
std::optional<T> parse_hex(std::string_view text) {
  return parse_unsigned<T>(text, 16);
}

// The header only declares these templates, so a caller can link only with the types listed here;
// a new type needs its own line.
template std::optional<DecimalReading<float>> read_decimal<float>(std::string_view);
template std::optional<DecimalReading<double>> read_decimal<double>(std::string_view);
template std::optional<float> parse_decimal<float>(std::string_view);
template std::optional<double> parse_decimal<double>(std::string_view);
template std::optional<double> parse_finite_decimal<double>(std::string_view);
template std::optional<float> parse_float<float>(std::string_view);
template std::optional<double> parse_float<double>(std::string_view);
template std::optional<std::uint8_t> parse_unsigned<std::uint8_t>(std::string_view, unsigned);
template std::optional<std::uint16_t> parse_unsigned<std::uint16_t>(std::string_view, unsigned);
template std::optional<std::uint32_t> parse_unsigned<std::uint32_t>(std::string_view, unsigned);
template std::optional<std::uint64_t> parse_unsigned<std::uint64_t>(std::string_view, unsigned);
template std::optional<std::uint8_t> parse_hex<std::uint8_t>(std::string_view);
template std::optional<std::uint32_t> parse_hex<std::uint32_t>(std::string_view);
template std::optional<std::int32_t> parse_signed<std::int32_t>(std::string_view, unsigned);
template std::optional<std::int64_t> parse_signed<std::int64_t>(std::string_view, unsigned);

}  // namespace ziz
