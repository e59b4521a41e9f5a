#pragma once
// Form ids written as text ("0x0001ABCD"), and the stacks of a live
// inventory with the total they are saved under.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/snap/base_forms.hpp"

namespace ziz::snap {

// "0x" and eight upper-case hexadecimal digits, zero-padded.
std::string form_id_text(std::uint32_t id);

// One to eight hexadecimal digits after an optional "0x"/"0X" and an optional
// '+'. Fails with "not a hex FormID: {}" and the whole text.
Result<std::uint32_t> parse_hex_form_id(std::string_view text);

// One stack of a live inventory: its units and the properties they share.
struct ItemStack {
  std::int32_t count = 0;
  StackProps extra;
  friend bool operator==(const ItemStack&, const ItemStack&) = default;
};

// Item form id -> its stacks, in the inventory's order.
using InventoryItems = std::map<std::uint32_t, std::vector<ItemStack>>;

bool is_plain(const StackProps& p);

// The units of an item's stacks, summed in 64 bits and held to the signed
// 32-bit range that a count is kept and saved in: two full stacks are a
// full count, not a wrapped one.
std::int32_t stack_total(std::span<const ItemStack> stacks);

}  // namespace ziz::snap
