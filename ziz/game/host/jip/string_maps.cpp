// The auxiliary string maps: named maps from text keys to values, keys and
// names compared without case, walked with a cursor per map name.

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/unicode.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::game::jip {

namespace {

using script::ArrayElement;
using script::ArrayKey;
using script::ArrayKind;
using script::JipStore;
using script::VmError;
using StringMap = script::StringMapEntries;

// Only its length is used here, to cut the operation out of the function name, so callers must
// pass a name that starts with it.
constexpr std::string_view PREFIX = "auxstringmaparray";

// A leading "*" selects the temporary store: "*loot" lives in jip_temp and "loot" in jip. The star
// stays part of the map's name. The empty check comes first because front() needs at least one
// character.
JipStore& store_for(script::ArrayStore& store, std::string_view name) {
  return !name.empty() && name.front() == '*' ? store.jip_temp : store.jip;
}

// Argument 0 is the map name and argument 1 the key. A key that is not text goes through its text
// form, and lower-casing makes "Gold" and "gold" one key. Each reader and writer of single keys
// uses this, so they agree on the spelling.
VmResult<std::string> key_arg(VmContext& ctx, std::string_view name, const XCall& call) {
  if (call.args.size() < 2) return script::vm_fail(VmError::malformed(fmt::format("{} without a key", name)));
  const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[1]));
  const std::string text = v.is_str() ? v.as_str()->text : ZIZ_TRY(script::value_text(ctx, v));
  return unicode_lowercase(text);
}

// A number argument of the string maps: a reference or array id by its id;
// a text fails.
VmResult<double> number_of(const ScriptValue& v) { return expect_number(v); }

// Gives null when the map or the key is absent, and never creates the map. The pointer leads into
// the map itself, so the value must be copied before the map changes.
const ScriptValue* find(const JipStore& jip, const std::string& map, const std::string& key) {
  auto m = jip.strmaps.find(map);
  if (m == jip.strmaps.end()) return nullptr;
  const auto* e = m->second.find(key);
  return e == nullptr ? nullptr : &e->second;
}

std::vector<ArrayElement> entries_of(const StringMap& map) {
  std::vector<ArrayElement> out;
  for (const auto& [key, entry] : map) out.emplace_back(ArrayKey(key), entry.second);
  return out;
}

// Key, value and conversion are all settled before the store is touched, so a failing argument
// leaves the map as it was and does not create an empty one.
VmResult<ScriptValue> set(VmContext& ctx, std::string_view name, const XCall& call, const std::string& map,
                          char letter) {
  const std::string key = ZIZ_TRY(key_arg(ctx, name, call));
  std::optional<ScriptValue> value = ZIZ_TRY(eval_optional_arg(ctx, call, 2));
  if (!value) return script::vm_fail(VmError::malformed(fmt::format("{} without a value", name)));
  ScriptValue converted = ZIZ_TRY(convert_by_letter(ctx, std::move(*value), letter));
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  // Indexing creates the map on its first key. The key is stored again beside the value, since
  // each entry is a pair whose second part is what the readers take.
  store_for(*store, map).strmaps[map].set(key, std::pair{key, std::move(converted)});
  return ScriptValue::num(0);
}

VmResult<ScriptValue> get(VmContext& ctx, std::string_view name, const XCall& call, const std::string& map,
                          std::string_view op) {
  const std::string key = ZIZ_TRY(key_arg(ctx, name, call));
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const ScriptValue* found = find(store_for(*store, map), map, key);
  const std::optional<ScriptValue> value = found ? std::optional<ScriptValue>(*found) : std::nullopt;
  // Must come before the line below, which reads the wanted type from the fourth letter of the
  // operation: "getfloat" gives "f", but "getvaluetype" would give "v".
  if (op == "getvaluetype") return ScriptValue::num(value_kind_code(value));
  return coerce_script_value(value, op[3]);
}

// Returns how many keys are left, so 0 stands for a missing map, a missing key or the removal of
// the last key.
VmResult<ScriptValue> erase_key(VmContext& ctx, std::string_view name, const XCall& call, const std::string& map) {
  const std::string key = ZIZ_TRY(key_arg(ctx, name, call));
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, map);
  auto m = jip.strmaps.find(map);
  if (m == jip.strmaps.end() || !m->second.erase(key)) return ScriptValue::num(0);
  // Counted before the map may go: erasing it ends the life of the iterator. Removing an emptied
  // map keeps its name out of "getall".
  const double left = static_cast<double>(m->second.size());
  if (m->second.empty()) jip.strmaps.erase(m);
  return ScriptValue::num(left);
}

// The cursor holds the position the next step reads. With two keys, "getfirst" reads 0 and stores
// 1, "getnext" reads 1 and stores 2, and another "getnext" finds nothing at 2 and gives array 0.
// Without a cursor "getnext" starts at 0. A step that finds a key gives an array of the key and
// its value.
VmResult<ScriptValue> walk(VmContext& ctx, const std::string& map, bool first) {
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, map);
  std::uint64_t position = 0;
  if (!first) {
    if (auto c = jip.strmap_cursors.find(map); c != jip.strmap_cursors.end()) position = c->second;
  }
  jip.strmap_cursors.insert_or_assign(map, position + 1);
  auto m = jip.strmaps.find(map);
  // The map reads on from the place its last walk stopped, so a walk costs
  // one step per key.
  const auto* entry = m == jip.strmaps.end() ? nullptr : m->second.at(position);
  if (entry == nullptr) return ScriptValue::array(0);
  return array_from_values(ctx, {ScriptValue::str(entry->first), entry->second.second});
}

VmResult<ScriptValue> set_from_array(VmContext& ctx, const XCall& call, const std::string& map) {
  const std::optional<ScriptValue> source = ZIZ_TRY(eval_optional_arg(ctx, call, 1));
  // A missing or non-array source returns here, before the map is cleared or created.
  if (!source || !source->is_array()) return ScriptValue::num(0);
  bool add = false;
  if (std::optional<ScriptValue> flag = ZIZ_TRY(eval_optional_arg(ctx, call, 2))) add = ZIZ_TRY(number_of(*flag)) != 0;
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  // The pairs are copied out before the target is changed. Entries with a numeric key or an array
  // as value are passed over, so a plain list contributes nothing.
  std::vector<std::pair<std::string, ScriptValue>> taken;
  if (const script::ArrayEntry* array = script::array_get(*store, source->as_array()->id)) {
    for (const auto& [key, value] : array->entries) {
      if (const std::string* text = key.as_str(); text != nullptr && !value.is_array())
        taken.emplace_back(unicode_lowercase(*text), value);
    }
  }
  JipStore& jip = store_for(*store, map);
  StringMap& target = jip.strmaps[map];
  // Without the add flag the map is replaced, even when nothing was taken; the indexing above may
  // also have just created it. The check below then drops a map that ended up empty.
  if (!add) target.clear();
  for (auto& [key, value] : taken) target.set(key, std::pair{key, std::move(value)});
  if (target.empty()) jip.strmaps.erase(map);
  return ScriptValue::num(0);
}

// Drops references to forms the host no longer knows and returns the count of keys left. A map of
// a number, a known form and an unknown one gives 2. Null references are not checked and stay.
VmResult<ScriptValue> validate_values(VmContext& ctx, const std::string& map) {
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  std::vector<std::pair<std::string, FormId>> refs;
  if (auto m = store_for(*store, map).strmaps.find(map); m != store_for(*store, map).strmaps.end()) {
    for (const auto& [key, entry] : m->second) {
      if (const auto* r = entry.second.as_ref(); r != nullptr && r->id != 0) refs.emplace_back(key, r->id);
    }
  } else {
    return ScriptValue::num(0);
  }
  std::vector<std::string> gone;
  for (const auto& [key, ref] : refs) {
    if (!ctx.host.form_type(ref)) gone.push_back(key);
  }
  // Store and map are looked up afresh after the host calls, so no pointer or iterator is held
  // across them.
  store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, map);
  auto m = jip.strmaps.find(map);
  if (m == jip.strmaps.end()) return ScriptValue::num(0);
  for (const std::string& key : gone) m->second.erase(key);
  return ScriptValue::num(static_cast<double>(m->second.size()));
}

// Covers one store per call, the temporary one when the argument is not 0. The result maps each
// name to a new array holding a copy of that map's entries, so changing those arrays does not
// change the maps.
VmResult<ScriptValue> get_all(VmContext& ctx, const XCall& call) {
  bool temporary = false;
  if (!call.args.empty()) {
    const ScriptValue type = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
    temporary = ZIZ_TRY(number_of(type)) != 0;
  }
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const JipStore& jip = temporary ? store->jip_temp : store->jip;
  if (jip.strmaps.empty()) return ScriptValue::array(0);
  std::vector<ArrayElement> maps;
  for (const auto& [name, map] : jip.strmaps) {
    const std::uint32_t id = script::new_array(*store, ArrayKind::StringMap, entries_of(map));
    maps.emplace_back(ArrayKey(name), ScriptValue::array(id));
  }
  return ScriptValue::array(script::new_array(*store, ArrayKind::StringMap, std::move(maps)));
}

}  // namespace

// An unknown operation gives an empty optional, which is distinct from an error and from a script
// value.
VmResult<std::optional<ScriptValue>> string_map_function(VmContext& ctx, std::string_view name, const XCall& call) {
  auto some = [](VmResult<ScriptValue> r) -> VmResult<std::optional<ScriptValue>> {
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<ScriptValue>(std::move(*r));
  };
  const std::string_view op = name.substr(PREFIX.size());
  // Handled before the map name is read, because the first argument of "getall" is the store type.
  if (op == "getall") return some(get_all(ctx, call));
  const std::string map = unicode_lowercase(ZIZ_TRY(name_arg(ctx, call, name)));
  if (op == "setfloat" || op == "setref" || op == "setstring") return some(set(ctx, name, call, map, op[3]));
  if (op == "getfloat" || op == "getref" || op == "getstring" || op == "getvaluetype")
    return some(get(ctx, name, call, map, op));
  if (op == "erasekey") return some(erase_key(ctx, name, call, map));
  if (op == "getfirst" || op == "getnext") return some(walk(ctx, map, op == "getfirst"));
  if (op == "setfromarray") return some(set_from_array(ctx, call, map));
  if (op == "validatevalues") return some(validate_values(ctx, map));
  // None of these fails on a missing map: the size is 0, the keys and the copy are new empty
  // arrays, and "destroy" has nothing to remove.
  if (op == "getsize" || op == "getkeys" || op == "getasarray" || op == "destroy") {
    script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
    JipStore& jip = store_for(*store, map);
    auto m = jip.strmaps.find(map);
    const bool present = m != jip.strmaps.end();
    if (op == "getsize") return ScriptValue::num(present ? static_cast<double>(m->second.size()) : 0.0);
    if (op == "getkeys") {
      std::vector<ScriptValue> keys;
      if (present) {
        for (const auto& [key, entry] : m->second) keys.push_back(ScriptValue::str(key));
      }
      return some(array_from_values(ctx, std::move(keys)));
    }
    if (op == "getasarray") {
      std::vector<ArrayElement> elements = present ? entries_of(m->second) : std::vector<ArrayElement>{};
      return ScriptValue::array(script::new_array(*store, ArrayKind::StringMap, std::move(elements)));
    }
    // The cursor goes too, even if the map is already gone; otherwise a later map of the same name
    // would be walked from the old position.
    jip.strmap_cursors.erase(map);
    if (present) jip.strmaps.erase(m);
    return ScriptValue::num(0);
  }
  return std::optional<ScriptValue>();
}

}  // namespace ziz::game::jip
