/*
 * Stores script edits of record fields in the overlay and keeps track of those that touch model
 * paths.
 */
#include "ziz/game/state/field_edits.hpp"

namespace ziz::game {

bool is_model_path_key(std::string_view key) {
  if (key.size() != 5 || key[4] != '/') return false;
  const std::string_view tag = key.substr(0, 4);
  if (tag == "MODL" || tag == "WNAM") return true;
  const bool numbered = tag.starts_with("WNM") || tag.starts_with("MWD");
  // The fourth character is the digit, so "WNM3/" passes and "WNM8/" does not.
  return numbered && tag[3] >= '1' && tag[3] <= '7';
}

std::optional<script::ScriptValue> set_form_field(FieldEdits& edits, FormId form, std::string_view key,
                                                  script::ScriptValue value) {
  FieldKey k{form, std::string(key)};
  const bool model = is_model_path_key(key);
  // The key is copied here before the emplace below moves it away.
  if (model) edits.model_keys.insert(k);
  std::optional<script::ScriptValue> before;
  if (auto it = edits.values.find(k); it != edits.values.end()) {
    // The old value is moved out first, because the next line overwrites it.
    before = std::move(it->second);
    it->second = std::move(value);
  } else {
    edits.values.emplace(std::move(k), std::move(value));
  }
  if (model) edits.models_changed = true;
  return before;
}

}  // namespace ziz::game
