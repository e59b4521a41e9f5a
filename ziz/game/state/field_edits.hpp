#pragma once
// The game's overlay of edited record fields. Script commands store new
// values for fields of plugin records here; every reader of a form's field
// asks the overlay before the game data, which is never changed.
//
// A key is the four-character subrecord tag, "/", and the dotted field path
// ("WMI1/", "DATA/value", "BMDT/general_flags"), byte for byte; keys are
// case-sensitive. Other command modules keep keys of their own shape here
// ("BPTD#<n>/<field>").

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ziz/base/hash.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct FieldKey {
  FormId form = 0;
  std::string key;
  friend bool operator==(const FieldKey&, const FieldKey&) = default;
  friend auto operator<=>(const FieldKey&, const FieldKey&) = default;
};

// Keys come from scripts: hashed under the process key like every such table.
struct FieldKeyHash : Keyed {
  using Keyed::Keyed;
  std::size_t operator()(const FieldKey& k) const noexcept {
    return static_cast<std::size_t>(sip13_word(key(), sip13(key(), k.key) ^ k.form));
  }
};

// The edited values by form and key, with each form's keys beside them: a
// clone copies its source's own entries without walking every edit of the
// game. Every writer goes through here, so the two stay in step.
class FieldValues {
 public:
  using Map = std::unordered_map<FieldKey, script::ScriptValue, FieldKeyHash>;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;

  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

  iterator find(const FieldKey& k) { return map_.find(k); }
  const_iterator find(const FieldKey& k) const { return map_.find(k); }
  std::pair<iterator, bool> emplace(FieldKey k, script::ScriptValue v) {
    auto placed = map_.emplace(std::move(k), std::move(v));
    if (placed.second) index(placed.first->first);
    return placed;
  }
  std::pair<iterator, bool> insert_or_assign(FieldKey k, script::ScriptValue v) {
    auto placed = map_.insert_or_assign(std::move(k), std::move(v));
    if (placed.second) index(placed.first->first);
    return placed;
  }
  script::ScriptValue& operator[](const FieldKey& k) {
    auto [it, added] = map_.try_emplace(k);
    if (added) index(it->first);
    return it->second;
  }
  std::size_t erase(const FieldKey& k) {
    if (map_.erase(k) == 0) return 0;
    if (auto it = by_form_.find(k.form); it != by_form_.end()) {
      it->second.erase(k.key);
      if (it->second.empty()) by_form_.erase(it);
    }
    return 1;
  }
  void clear() {
    map_.clear();
    by_form_.clear();
  }

  // The keys of the form's entries in byte order; null when it has none.
  const std::set<std::string>* keys_of(FormId form) const {
    auto it = by_form_.find(form);
    return it == by_form_.end() ? nullptr : &it->second;
  }

 private:
  void index(const FieldKey& k) { by_form_[k.form].insert(k.key); }
  Map map_;
  HashMap<FormId, std::set<std::string>> by_form_;
};

struct FieldEdits {
  FieldValues values;
  std::set<FieldKey> model_keys;  // the forms whose model paths were edited, with the key
  bool models_changed = false;    // never cleared once set

  const script::ScriptValue* find(FormId form, std::string_view key) const {
    auto it = values.find(FieldKey{form, std::string(key)});
    return it == values.end() ? nullptr : &it->second;
  }
};

// The key of one field: the tag, "/" and the path.
inline std::string field_key(std::string_view tag, std::string_view path) {
  std::string key;
  key.reserve(tag.size() + 1 + path.size());
  key.append(tag).push_back('/');
  key.append(path);
  return key;
}

// Whether a key names a model path: exactly "MODL/", "WNAM/", "WNM1/" to
// "WNM7/" or "MWD1/" to "MWD7/".
bool is_model_path_key(std::string_view key);

// Stores the value under (form, key) and answers the value the key held
// before. A model path key also marks the form in `model_keys` and sets
// `models_changed`.
std::optional<script::ScriptValue> set_form_field(FieldEdits& edits, FormId form, std::string_view key,
                                                  script::ScriptValue value);

}  // namespace ziz::game
