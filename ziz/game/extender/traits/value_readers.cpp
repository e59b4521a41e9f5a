/*
 * Reads one float from hexadecimal text by first turning the text into bytes and then assembling
 * four of them, answering 0 whenever a step lacks input.
 */
#include "ziz/game/extender/traits/value_readers.hpp"

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/game/extender/arguments.hpp"

namespace ziz::game {

double rest_float_field(const esm::Value* value, std::size_t n) {
  if (value == nullptr || !value->is_object()) return 0;
  auto it = value->find("rest");
  if (it == value->end() || !it->is_string()) return 0;
  // Pairs are cut by bytes, so a text that is not ASCII cannot split a read.
  const std::string& text = it->get_ref<const std::string&>();
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at + 2 <= text.size(); at += 2)
    if (const std::optional<std::uint8_t> b = parse_hex<std::uint8_t>(std::string_view(text).substr(at, 2))) bytes.push_back(*b);
  // Dividing the size avoids computing 4 * n + 4, which could overflow for a huge n.
  if (n >= bytes.size() / 4) return 0;
  std::uint32_t word = 0;
  // The first byte is the lowest: "0000803F" gives the word 0x3F800000, which is 1.0.
  for (std::size_t i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(bytes[4 * n + i]) << (8 * i);
  return static_cast<double>(std::bit_cast<float>(word));
}

}  // namespace ziz::game
