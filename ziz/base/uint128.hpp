#pragma once
// An unsigned 128-bit number made of two 64-bit halves, for the random
// generator's word position; the Windows compiler has no 128-bit integer.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ziz {

struct Uint128 {
  std::uint64_t hi = 0;  // declared first: the defaulted order compares it first
  std::uint64_t lo = 0;

  constexpr Uint128() = default;
  constexpr Uint128(std::uint64_t low) : lo(low) {}  // NOLINT: widening, like the built-in types
  constexpr Uint128(std::uint64_t high, std::uint64_t low) : hi(high), lo(low) {}

  static constexpr Uint128 max() { return {~std::uint64_t{0}, ~std::uint64_t{0}}; }

  friend constexpr bool operator==(const Uint128&, const Uint128&) = default;
  friend constexpr std::strong_ordering operator<=>(const Uint128&, const Uint128&) = default;
};

// Decimal digits without sign or leading zeros ("0" for zero).
std::string to_decimal(Uint128 value);

// A non-empty run of ASCII digits after at most one leading '+'; leading
// zeros are allowed. Nothing for any other text or a value of 2^128 or more.
std::optional<Uint128> parse_uint128(std::string_view text);

}  // namespace ziz
