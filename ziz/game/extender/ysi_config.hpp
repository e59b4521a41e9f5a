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

namespace ziz::game {

struct YsiRule {
  std::string tag;
  std::int64_t priority = 0;  // larger wins
  JsonValue conditions;       // the whole rule object, keys in file order
};

// A tag's icon file, or why it has none.
struct YsiIconEntry {
  std::optional<std::string> filename;
  std::string reason;
};

struct YsiConfig {
  std::vector<YsiRule> tag_rules;  // by descending priority, equal ones in file order
  HashMap<std::string, YsiIconEntry> icon_table;
};

// The tag rules by what they name, so a form is tested only against rules
// that can concern it: by full form id, by form-type code, or in general.
// Each list holds ascending positions into `tag_rules`.
struct YsiRuleIndex {
  HashMap<std::string, std::size_t> plugin_positions;  // lower-case file name
  HashMap<std::uint32_t, std::vector<std::size_t>> by_form;
  HashMap<std::uint16_t, std::vector<std::size_t>> by_form_type;
  std::vector<std::size_t> general;
};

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
