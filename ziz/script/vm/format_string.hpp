#pragma once
// The extender's format strings: '%' directives that print numbers, forms,
// keys, actor values and pronouns, and %{ ... %} stretches left out when a
// value is false.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/script/vm/context.hpp"

namespace ziz::script {

struct KeyName {
  std::uint16_t code;
  std::string_view name;
};

// The game's keyboard scan codes, then the mouse from 255 on, ascending.
extern const std::array<KeyName, 136> KEY_NAMES;

std::optional<std::string_view> key_name(std::uint16_t code);

struct ExpandedFormat {
  std::string text;
  std::size_t next = 0;  // the first argument after the format's values
};

// Expands the format string at argument `p` with the values that follow it.
VmResult<ExpandedFormat> format_string_expand(VmContext& ctx, std::span<const XExpr> args, std::size_t p);

// The beginning of the failure for a format that names more values than follow it.
inline constexpr std::string_view TOO_FEW_VALUES = "the format string takes";

}  // namespace ziz::script
