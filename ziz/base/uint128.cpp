/*
 * Converts 128-bit unsigned integers to decimal text and back, using only 64-bit arithmetic on
 * 32-bit pieces. Printing divides by ten until nothing is left; parsing multiplies by ten and adds
 * each digit, and returns nothing on empty text, a non-digit or overflow.
 */
#include "ziz/base/uint128.hpp"

#include <algorithm>

namespace ziz {

std::string to_decimal(Uint128 value) {
  if (value == Uint128{}) return "0";
  std::string digits;
  while (value != Uint128{}) {
    // Long division by 10 in 32-bit limbs, most significant first.
    std::uint32_t limbs[4] = {
        static_cast<std::uint32_t>(value.hi >> 32), static_cast<std::uint32_t>(value.hi),
        static_cast<std::uint32_t>(value.lo >> 32), static_cast<std::uint32_t>(value.lo)};
    std::uint64_t rest = 0;
    for (std::uint32_t& limb : limbs) {
      // The remainder is at most 9, so cur stays below 10 * 2^32 and its quotient fits the limb
      // again.
      const std::uint64_t cur = (rest << 32) | limb;
      limb = static_cast<std::uint32_t>(cur / 10);
      rest = cur % 10;
    }
    value = {(std::uint64_t{limbs[0]} << 32) | limbs[1], (std::uint64_t{limbs[2]} << 32) | limbs[3]};
    digits.push_back(static_cast<char>('0' + rest));
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::optional<Uint128> parse_uint128(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  Uint128 value;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // value * 10 + digit, refusing any carry out of the top half.
    const auto digit = static_cast<std::uint64_t>(c - '0');
    const std::uint64_t lo_hi = value.lo >> 32;
    const std::uint64_t lo_lo = value.lo & 0xFFFFFFFFu;
    const std::uint64_t low = lo_lo * 10 + digit;
    const std::uint64_t mid = lo_hi * 10 + (low >> 32);
    const std::uint64_t carry = mid >> 32;
    // Tested before multiplying, since unsigned overflow would wrap silently. At the last digit of
    // 2^128 - 1, a 5, carry is 5 and hi equals the limit; a 6 makes carry 6, lowers the limit by
    // one and is refused.
    if (value.hi > (~std::uint64_t{0} - carry) / 10) return std::nullopt;
    value.hi = value.hi * 10 + carry;
    value.lo = (mid << 32) | (low & 0xFFFFFFFFu);
  }
  return value;
}

}  // namespace ziz
