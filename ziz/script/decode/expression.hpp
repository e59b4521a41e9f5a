#pragma once
// Compiled expressions: space-led tokens in stored (postfix) order.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/script/decode/context.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// The operator a word spells, or nothing.
std::optional<Op> op_from_symbol(std::string_view text);

// Decimal digits with at most one '.', and at least one digit.
bool is_number_text(std::string_view text);

// Never fails: an unreadable rest becomes one Token::Raw.
std::vector<Token> decode_expression(DecodeContext& ctx, std::span<const std::uint8_t> bytes);

}  // namespace ziz::script
