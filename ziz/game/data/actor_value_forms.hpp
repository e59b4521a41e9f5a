#pragma once
// The AVIF record that names each actor value: the game keeps the 77 codes
// in five runs of form ids, so a code finds its record by arithmetic.

#include <cstdint>
#include <optional>

namespace ziz::game {

using FormId = std::uint32_t;

// The AVIF form of actor value `code`; none past code 76.
constexpr std::optional<FormId> actor_value_info_form(std::uint16_t code) {
  if (code > 76) return std::nullopt;
  if (code <= 4) return 0x514 + code;
  if (code <= 11) return 0x3E3 + code;
  if (code <= 31) return 0x440 + code;
  if (code <= 45) return 0x490 + code;
  return 0x5AE + code;
}

}  // namespace ziz::game
