// JIP LN's reference-map arrays: named tables from references to values,
// kept in ascending order of reference id and walked with a cursor per table.

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/unicode.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::game::jip {

namespace {

using script::JipStore;
using script::VmError;

// Chooses by the first character of the qualified key: "*a" goes to jip_temp, "a" and an empty key
// to jip. Each operation must choose with the same key, or it would look in the other store.
JipStore& store_for(script::ArrayStore& store, std::string_view qualified) {
  return !qualified.empty() && qualified.front() == '*' ? store.jip_temp : store.jip;
}

// Null stands both for no such table and for no such entry. The result points into the table, so
// copy the value before anything can change that table.
const ScriptValue* find_entry(const JipStore& jip, const std::string& key, FormId ref) {
  auto table = jip.refmaps.find(key);
  return table == jip.refmaps.end() ? nullptr : table->second.find(ref);
}

// The first store under a key creates its table, so no separate step is needed to make one.
void store_entry(JipStore& jip, const std::string& key, FormId ref, ScriptValue value) {
  jip.refmaps[key].set(ref, std::move(value));
}

// Gives 1 once stored and 0 when position 2 yields no reference. The value is evaluated first, so
// its errors come through even when there is no reference to store under.
VmResult<ScriptValue> typed_set(VmContext& ctx, std::string_view name, const XCall& call, const std::string& key,
                                char letter) {
  ScriptValue value = ZIZ_TRY(eval_aux_value_arg(ctx, call, name, letter));
  const std::optional<FormId> ref = ZIZ_TRY(optional_owner_arg(ctx, call, 2));
  if (!ref) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  store_entry(store_for(*store, key), key, *ref, std::move(value));
  return ScriptValue::num(1);
}

VmResult<ScriptValue> set_value(VmContext& ctx, std::string_view name, const XCall& call, const std::string& key) {
  std::optional<ScriptValue> value = ZIZ_TRY(eval_optional_arg(ctx, call, 1));
  if (!value) return script::vm_fail(VmError::malformed(fmt::format("{} without a value", name)));
  // Arrays are turned away here, before the reference is evaluated, and the table stays as it was.
  if (value->is_array()) return ScriptValue::num(0);
  const std::optional<FormId> ref = ZIZ_TRY(optional_owner_arg(ctx, call, 2));
  if (!ref) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  store_entry(store_for(*store, key), key, *ref, std::move(*value));
  // Also 0 after a store, unlike typed_set, so the result does not tell a script whether the value
  // was kept.
  return ScriptValue::num(0);
}

// GetType, GetFloat, GetRef, GetString and GetValue: the entry of the
// reference at position 1.
VmResult<ScriptValue> get(VmContext& ctx, const XCall& call, const std::string& key, std::string_view op) {
  const std::optional<FormId> ref = ZIZ_TRY(optional_owner_arg(ctx, call, 1));
  auto fallback = [&]() -> ScriptValue {
    if (op == "gettype") return ScriptValue::num(0);
    if (op == "getvalue") return ScriptValue::array(0);
    return coerce_script_value(std::nullopt, op == "getfloat" ? 'f' : op == "getref" ? 'r' : 's');
  };
  // Without a reference the store is never consulted. For every operation but gettype this is also
  // the answer for an entry that is not there.
  if (!ref) return fallback();
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const ScriptValue* found = find_entry(store_for(*store, key), key, *ref);
  // Copied out of the table, so that building an array below does not depend on a pointer into it.
  const std::optional<ScriptValue> entry = found ? std::optional<ScriptValue>(*found) : std::nullopt;
  if (op == "gettype") return ScriptValue::num(value_kind_code(entry));
  if (op == "getvalue") {
    if (!entry) return ScriptValue::array(0);
    return array_from_values(ctx, {*entry});
  }
  return coerce_script_value(entry, op == "getfloat" ? 'f' : op == "getref" ? 'r' : 's');
}

// The cursor holds the position to read next, not a reference. With two entries, getfirst reads
// position 0 and leaves 1, getnext reads 1 and leaves 2, and the following getnext finds nothing
// at 2 and gives array 0. A getnext with no cursor yet starts at 0, like getfirst.
VmResult<ScriptValue> walk(VmContext& ctx, const std::string& key, bool first) {
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, key);
  std::uint64_t position = 0;
  if (!first) {
    if (auto c = jip.refmap_cursors.find(key); c != jip.refmap_cursors.end()) position = c->second;
  }
  // Moves on before the lookup, so the cursor is set even when the table is missing or the
  // position is past its end.
  jip.refmap_cursors.insert_or_assign(key, position + 1);
  auto table = jip.refmaps.find(key);
  if (table == jip.refmaps.end()) return ScriptValue::array(0);
  const auto* entry = table->second.at(position);
  if (entry == nullptr) return ScriptValue::array(0);
  return array_from_values(ctx, {ScriptValue::ref(entry->first), entry->second});
}

// Gives the number of entries left, not whether one was removed: erasing an absent reference from
// a table of three gives 3. No reference and no table both give 0.
VmResult<ScriptValue> erase(VmContext& ctx, const XCall& call, const std::string& key) {
  const std::optional<FormId> ref = ZIZ_TRY(optional_owner_arg(ctx, call, 1));
  if (!ref) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, key);
  auto table = jip.refmaps.find(key);
  if (table == jip.refmaps.end()) return ScriptValue::num(0);
  table->second.erase(*ref);
  const double left = static_cast<double>(table->second.size());
  // Erasing the table invalidates the iterator, which is why the size is read beforehand.
  if (table->second.empty()) jip.refmaps.erase(table);
  return ScriptValue::num(left);
}

// Drops the entries whose reference the host reports no form type for, and gives the number kept.
// It works in three passes: copy the ids, ask the host about each, then remove the failures
// together.
VmResult<ScriptValue> validate(VmContext& ctx, const std::string& key) {
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  std::vector<FormId> refs;
  if (auto table = store_for(*store, key).refmaps.find(key); table != store_for(*store, key).refmaps.end()) {
    // Only ids are copied, so no table iterator is held while the host is being asked.
    for (const auto& [ref, value] : table->second) refs.push_back(ref);
  }
  std::vector<FormId> gone;
  for (FormId ref : refs) {
    if (!ctx.host.form_type(ref)) gone.push_back(ref);
  }
  // Ascending, as the table walks.
  store = ZIZ_TRY(store_of(ctx));
  // Looked up afresh after the host calls; nothing found before them is reused, and a table that
  // is gone by now gives 0.
  JipStore& jip = store_for(*store, key);
  auto table = jip.refmaps.find(key);
  if (table == jip.refmaps.end()) return ScriptValue::num(0);
  table->second.erase_all(gone);
  return ScriptValue::num(static_cast<double>(table->second.size()));
}

}  // namespace

// Expects a lower-case name starting with "refmaparray"; what follows is the operation. Argument 0
// names the table for all operations but getall, and is evaluated once here, so the helpers
// receive a finished key and read their own arguments from position 1.
VmResult<std::optional<ScriptValue>> ref_map_function(VmContext& ctx, std::string_view name, const XCall& call) {
  auto some = [](VmResult<ScriptValue> r) -> VmResult<std::optional<ScriptValue>> {
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<ScriptValue>(std::move(*r));
  };
  const std::string_view op = name.substr(std::string_view("refmaparray").size());
  // Handled before the name check, since it is given the whole call and no key.
  if (op == "getall") return some(ref_map_get_all(ctx, call));
  auto fail_name = [&] { return script::vm_fail(VmError::message(fmt::format("{} without a name", name))); };
  if (call.args.empty()) return fail_name();
  const ScriptValue given = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
  const auto* text = given.as_str();
  // A name that is not a string fails with the same message as a missing one.
  if (text == nullptr) return fail_name();
  const std::string key = qualified_name(ctx, text->text);
  if (op == "setfloat") return some(typed_set(ctx, name, call, key, 'f'));
  if (op == "setref") return some(typed_set(ctx, name, call, key, 'r'));
  if (op == "setstring") return some(typed_set(ctx, name, call, key, 's'));
  if (op == "setvalue") return some(set_value(ctx, name, call, key));
  if (op == "gettype" || op == "getfloat" || op == "getref" || op == "getstring" || op == "getvalue")
    return some(get(ctx, call, key, op));
  if (op == "getfirst" || op == "getnext") return some(walk(ctx, key, op == "getfirst"));
  if (op == "erase") return some(erase(ctx, call, key));
  if (op == "getsize" || op == "getkeys" || op == "destroy" || op == "validate") {
    script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
    JipStore& jip = store_for(*store, key);
    auto table = jip.refmaps.find(key);
    if (op == "getsize") return ScriptValue::num(table == jip.refmaps.end() ? 0.0 : static_cast<double>(table->second.size()));
    if (op == "getkeys") {
      std::vector<ScriptValue> refs;
      if (table != jip.refmaps.end()) {
        for (const auto& [ref, value] : table->second) refs.push_back(ScriptValue::ref(ref));
      }
      return some(array_from_values(ctx, std::move(refs)));
    }
    if (op == "destroy") {
      // Done before the table check because walk can leave a cursor under a key that has no table.
      // A table later made under this key is then walked from its start.
      jip.refmap_cursors.erase(key);
      if (table == jip.refmaps.end()) return ScriptValue::num(0);
      jip.refmaps.erase(table);
      return ScriptValue::num(1);
    }
    return some(validate(ctx, key));
  }
  // An unknown operation gives an empty optional rather than an error, which keeps it distinct
  // from a result of 0.
  return std::optional<ScriptValue>();
}

}  // namespace ziz::game::jip
