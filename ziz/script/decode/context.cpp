/*
 * Writes bytes as hexadecimal text, the high half of each byte first, so 0x3F becomes `3f`.
 */
#include "ziz/script/decode/context.hpp"

namespace ziz::script {

std::string hex_text(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 0xF]);
  }
  return out;
}

}  // namespace ziz::script
