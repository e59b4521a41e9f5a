#pragma once
// The sorting-icon configuration of the ySI plugin: the JSON files of
// "menus\ySI", comments and trailing commas allowed, read into tag rules
// ordered by priority and a table of each tag's icon file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/state/ysi_rules.hpp"

namespace ziz::game {

inline constexpr std::size_t YSI_MAX_FILES = 128;
inline constexpr std::size_t YSI_MAX_BYTES = 0x400000;
inline constexpr std::size_t YSI_MAX_RULES = 20000;

// The text of one file after its comments and its commas before a closing
// bracket or brace became spaces; the error is the configuration's reason.
Result<std::string> strip_ysi_comments(std::string_view text);

// The configuration from the names the folder lists and a reader of the
// files' bytes by path ("menus\ySI\<name>"). All or nothing: the first
// problem's reason text is the error.
Result<YsiConfig> read_ysi_config(std::vector<std::string> names,
                                  const std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>& read);

}  // namespace ziz::game
