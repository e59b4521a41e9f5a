/*
 * Converts form ids to and from hexadecimal text, and reduces live inventory stacks to a plainness
 * test and a saved total.
 */
#include "ziz/snap/form_text.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"

namespace ziz::snap {

std::string form_id_text(std::uint32_t id) { return fmt::format("0x{:08X}", id); }

Result<std::uint32_t> parse_hex_form_id(std::string_view text) {
  // Captures the original text, so the message still shows a prefix that was stripped.
  auto bad = [&] { return fail("not a hex FormID: {}", text); };
  std::string_view digits = text;
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  // A '+' is still in `digits` here and uses one of the eight places.
  if (digits.empty() || digits.size() > 8) return bad();
  const std::optional<std::uint32_t> value = parse_hex_u32(digits);
  if (!value) return bad();
  return *value;
}

bool is_plain(const StackProps& p) {
  // Presence counts, not value: a condition of 0 is still not plain.
  return !p.condition && !p.owner && !p.equipped && p.mods == 0 && !p.live && !p.magazine;
}

std::int32_t stack_total(std::span<const ItemStack> stacks) {
  std::int64_t sum = 0;
  // A stack holds at most 2^31 units either way, so the sum of fewer than
  // 2^32 stacks stays inside 64 bits.
  for (const ItemStack& s : stacks) sum += s.count;
  // Clamping only the final sum keeps stack order irrelevant; no stacks give 0.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace ziz::snap
