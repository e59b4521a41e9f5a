#pragma once
// The sorting-icon configuration of the ySI plugin as the game keeps it: tag
// rules ordered by priority, a table of each tag's icon file, and the rules
// indexed by what they name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"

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

}  // namespace ziz::game
