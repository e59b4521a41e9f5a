#pragma once
// The game's overlay of edited record fields: script commands store new
// values here, and every reader of a form's field looks here before the
// game data.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

// Keys are the subrecord tag, "/" and the dotted field path ("DATA/speed",
// "WMI1/" for a whole subrecord); compared byte for byte.
struct FieldEdits {
  std::map<std::pair<FormId, std::string>, script::ScriptValue> values;
  std::set<std::pair<FormId, std::string>> model_keys;
  bool models_changed = false;
  friend bool operator==(const FieldEdits&, const FieldEdits&) = default;
};

// "TAG/path".
std::string field_key(std::string_view tag, std::string_view path);

}  // namespace ziz::game
