// JIP LN's auxiliary variables: named lists of values kept per owner form,
// private to the plugin that wrote them unless their name begins with "_",
// in the temporary store when it begins with "*".

#include <algorithm>

#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game::jip {

namespace {

using script::ArrayElement;
using script::ArrayKey;
using script::ArrayKind;
using script::JipStore;
using script::VmErrorKind;

using VarMap = std::map<std::string, std::vector<ScriptValue>>;

// Picks the store from the first character of the qualified name, so the marker has to survive
// qualification. An empty name goes to the regular store. The result refers into the passed
// ArrayStore, and writes through it change that store.
JipStore& store_for(script::ArrayStore& store, std::string_view qualified) {
  return !qualified.empty() && qualified.front() == '*' ? store.jip_temp : store.jip;
}

// The owner at `pos`, none when the reader found no owner (a message error),
// which the caller answers with its fallback.
VmResult<std::optional<FormId>> owner_or_fallback(VmContext& ctx, const XCall& call, std::string_view name,
                                                  std::size_t pos) {
  auto owner = resolve_owner_arg(ctx, call, name, pos);
  if (owner) return std::optional<FormId>(*owner);
  // A message error becomes an empty optional inside a successful result, so ZIZ_TRY in the caller
  // passes it through as "no owner". The other error kinds stay errors and end the call.
  if (owner.error().kind == VmErrorKind::Message) return std::optional<FormId>();
  return std::unexpected(std::move(owner.error()));
}

// Looks up without inserting, so reading an unknown name leaves no empty entry behind. The pointer
// aims into the store and must not be used once that list has been erased.
const std::vector<ScriptValue>* find_var(const JipStore& store, FormId owner, const std::string& key) {
  auto o = store.aux.find(owner);
  if (o == store.aux.end()) return nullptr;
  auto v = o->second.find(key);
  return v == o->second.end() ? nullptr : &v->second;
}

// Keeps the store free of empty lists and of owners without variables. The functions that write
// one variable call it last. The list goes first, because removing it may be what empties the
// owner's map.
void prune(JipStore& store, FormId owner, const std::string& key) {
  auto o = store.aux.find(owner);
  if (o == store.aux.end()) return;
  if (auto v = o->second.find(key); v != o->second.end() && v->second.empty()) o->second.erase(v);
  if (o->second.empty()) store.aux.erase(o);
}

// Index -1 means the last element and other negatives mean none. With three values, -1 and 2 both
// give the third, while 3 and -2 give nothing. The negative test must come before the unsigned
// cast, which would turn -2 into a huge number.
std::optional<ScriptValue> element_at(const std::vector<ScriptValue>* values, std::int64_t index) {
  if (values == nullptr || values->empty()) return std::nullopt;
  if (index == -1) return values->back();
  if (index < 0 || static_cast<std::uint64_t>(index) >= values->size()) return std::nullopt;
  return (*values)[static_cast<std::size_t>(index)];
}

// Serves the reading functions: argument 1 is the index, 0 when left out, and argument 2 the
// owner. With kind_only the answer is the element's kind code and the letter is not used.
// Otherwise a missing owner or element is passed to coerce_script_value as nothing, which gives
// the fallback for that letter.
VmResult<ScriptValue> typed_get(VmContext& ctx, std::string_view name, const XCall& call, const std::string& key,
                                char letter, bool kind_only) {
  const std::int64_t index = ZIZ_TRY(eval_index_arg(ctx, call, 1, 0));
  const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 2));
  if (!owner) return kind_only ? ScriptValue::num(0) : coerce_script_value(std::nullopt, letter);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const std::optional<ScriptValue> element = element_at(find_var(store_for(*store, key), *owner, key), index);
  if (kind_only) return ScriptValue::num(value_kind_code(element));
  return coerce_script_value(element, letter);
}

VmResult<ScriptValue> typed_set(VmContext& ctx, std::string_view name, const XCall& call, const std::string& key,
                                char letter) {
  ScriptValue value = ZIZ_TRY(eval_aux_value_arg(ctx, call, name, letter));
  // A null reference is refused before the index and owner are evaluated, so an existing element
  // keeps its old value.
  if (const auto* r = value.as_ref(); r != nullptr && r->id == 0) return ScriptValue::num(0);
  const std::int64_t index = ZIZ_TRY(eval_index_arg(ctx, call, 2, 0));
  const std::optional<FormId> owner = ZIZ_TRY(optional_owner_arg(ctx, call, 3));
  if (!owner) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, key);
  // This creates the owner and the list when they are absent, even if the index is then refused.
  // The prune below takes such an empty list away again.
  std::vector<ScriptValue>& values = jip.aux[*owner][key];
  bool stored = false;
  if (index >= 0 && static_cast<std::uint64_t>(index) < values.size()) {
    values[static_cast<std::size_t>(index)] = std::move(value);
    // An index inside the list replaces, while -1 or the current size appends. With two values, 0
    // and 1 overwrite, 2 and -1 add a third, and 3 or -2 store nothing and answer 0. There are
    // never gaps to fill. Note that -1 appends here but reads the last element in element_at.
    stored = true;
  } else if (index == -1 || static_cast<std::uint64_t>(index) == values.size()) {
    values.push_back(std::move(value));
    stored = true;
  }
  // The reference `values` may dangle after this call, so the outcome is carried in `stored`.
  prune(jip, *owner, key);
  return ScriptValue::num(stored ? 1 : 0);
}

// With no index, or -1, the whole variable goes and the answer is -1, even if there was nothing to
// erase. With another index the answer is the number of values left, or 0 for an unknown owner or
// name.
VmResult<ScriptValue> erase(VmContext& ctx, std::string_view name, const XCall& call, const std::string& key) {
  const std::int64_t index = ZIZ_TRY(eval_index_arg(ctx, call, 1, -1));
  const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 2));
  if (!owner) return ScriptValue::num(index == -1 ? -1 : 0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  JipStore& jip = store_for(*store, key);
  auto o = jip.aux.find(*owner);
  if (o == jip.aux.end()) return ScriptValue::num(index == -1 ? -1 : 0);
  double result = 0;
  if (index == -1) {
    o->second.erase(key);
    result = -1;
  } else if (auto v = o->second.find(key); v != o->second.end()) {
    // An index out of range erases nothing, yet the size is still reported: from three values,
    // index 1 answers 2 and index 5 answers 3.
    if (index >= 0 && static_cast<std::uint64_t>(index) < v->second.size())
      v->second.erase(v->second.begin() + index);
    result = static_cast<double>(v->second.size());
  }
  // Erasing the last value or the last variable leaves an empty container, which is removed here.
  // `o` may be invalid afterwards.
  prune(jip, *owner, key);
  return ScriptValue::num(result);
}

// Replaces the whole variable with the array's values and answers how many there are. A source
// that is no array leaves the variable untouched, while an empty array erases it; both answer 0.
VmResult<ScriptValue> set_from_array(VmContext& ctx, std::string_view name, const XCall& call,
                                     const std::string& key) {
  const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 2));
  if (!owner) return ScriptValue::num(0);
  const std::optional<ScriptValue> source = ZIZ_TRY(eval_optional_arg(ctx, call, 1));
  if (!source || !source->is_array()) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  std::vector<ScriptValue> values;
  // An id that finds no array leaves `values` empty and so is treated as an empty array. The keys
  // are dropped: values keyed 5 and 9 land at indexes 0 and 1.
  if (const script::ArrayEntry* array = script::array_get(*store, source->as_array()->id)) {
    for (const auto& [k, v] : array->entries) values.push_back(v);
  }
  JipStore& jip = store_for(*store, key);
  // Counted before the move below, after which the size of `values` can no longer be relied on.
  const double count = static_cast<double>(values.size());
  if (values.empty()) {
    if (auto o = jip.aux.find(*owner); o != jip.aux.end()) o->second.erase(key);
  } else {
    jip.aux[*owner][key] = std::move(values);
  }
  prune(jip, *owner, key);
  return ScriptValue::num(count);
}

// Builds a string map from display name to a list of that variable's values. The lists are new
// arrays filled with copies, so adding to or removing from one does not alter the stored variable.
// An owner error of whatever kind gives an empty map instead of failing the call.
VmResult<ScriptValue> get_all(VmContext& ctx, std::string_view name, const XCall& call) {
  const std::int64_t type = ZIZ_TRY(eval_index_arg(ctx, call, 0, 0));
  auto owner = resolve_owner_arg(ctx, call, "AuxiliaryVariableGetAll", 1);
  (void)name;
  const std::optional<std::string> mod_key = ctx.host.unit_mod_key();
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  std::vector<ArrayElement> listed;
  if (owner) {
    // Types 0 and 1 ask for private names, 2 and 3 for public ones, and the odd ones read the
    // temporary store. A negative type reads private names from the regular store.
    const JipStore& jip = type >= 0 && type % 2 == 1 ? store->jip_temp : store->jip;
    const bool public_names = type >= 2;
    if (auto o = jip.aux.find(*owner); o != jip.aux.end()) {
      for (const auto& [key, values] : o->second) {
        if (!selected(key, mod_key, public_names)) continue;
        std::vector<ArrayElement> elements;
        for (std::size_t i = 0; i < values.size(); ++i) elements.emplace_back(ArrayKey(static_cast<double>(i)), values[i]);
        const std::uint32_t id = script::new_array(*store, ArrayKind::List, std::move(elements));
        listed.emplace_back(ArrayKey(std::string(display_name(key))), ScriptValue::array(id));
      }
    }
  }
  return ScriptValue::array(script::new_array(*store, ArrayKind::StringMap, std::move(listed)));
}

// Removes the owner's variables that `selected` accepts and answers 0 whether or not there were
// any.
VmResult<ScriptValue> erase_all(VmContext& ctx, std::string_view name, const XCall& call) {
  const std::int64_t type = ZIZ_TRY(eval_index_arg(ctx, call, 0, 0));
  const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 1));
  if (!owner) return ScriptValue::num(0);
  const std::optional<std::string> mod_key = ctx.host.unit_mod_key();
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  // The type is read as bits: bit 0 picks the temporary store, bit 1 the public names. Type 3 is
  // therefore public and temporary, and higher bits are ignored.
  const auto bits = static_cast<std::uint64_t>(type);
  JipStore& jip = (bits & 1u) != 0 ? store->jip_temp : store->jip;
  const bool public_names = (bits & 2u) != 0;
  if (auto o = jip.aux.find(*owner); o != jip.aux.end()) {
    std::erase_if(o->second, [&](const auto& entry) { return selected(entry.first, mod_key, public_names); });
    // Several keys may have gone at once, so the owner is checked directly instead of through
    // prune, which handles a single key.
    if (o->second.empty()) jip.aux.erase(o);
  }
  return ScriptValue::num(0);
}

}  // namespace

// Lists reference maps by display name, each as a map array keyed by the reference's form id as a
// number: 0x14 becomes key 20. Reference maps are stored by name first, so no owner argument is
// read. The type bits mean the same as in erase_all.
VmResult<ScriptValue> ref_map_get_all(VmContext& ctx, const XCall& call) {
  const std::int64_t type = ZIZ_TRY(eval_index_arg(ctx, call, 0, 0));
  const std::optional<std::string> mod_key = ctx.host.unit_mod_key();
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const auto bits = static_cast<std::uint64_t>(type);
  const JipStore& jip = (bits & 1u) != 0 ? store->jip_temp : store->jip;
  const bool public_names = (bits & 2u) != 0;
  std::vector<ArrayElement> listed;
  for (const auto& [key, entries] : jip.refmaps) {
    if (!selected(key, mod_key, public_names)) continue;
    std::vector<ArrayElement> elements;
    for (const auto& [ref, value] : entries) elements.emplace_back(ArrayKey(static_cast<double>(ref)), value);
    const std::uint32_t id = script::new_array(*store, ArrayKind::Map, std::move(elements));
    listed.emplace_back(ArrayKey(std::string(display_name(key))), ScriptValue::array(id));
  }
  return ScriptValue::array(script::new_array(*store, ArrayKind::StringMap, std::move(listed)));
}

// Dispatches on the lower-case function name. An empty optional means that no function here has
// that name, which is distinct from a function that failed.
VmResult<std::optional<ScriptValue>> aux_variable_function(VmContext& ctx, std::string_view name,
                                                           const XCall& call) {
  auto some = [](VmResult<ScriptValue> r) -> VmResult<std::optional<ScriptValue>> {
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<ScriptValue>(std::move(*r));
  };
  // These two come before the name is read because their argument 0 is a type number, not a
  // variable name.
  if (name == "auxiliaryvariablegetall") return some(get_all(ctx, name, call));
  if (name == "auxiliaryvariableeraseall") return some(erase_all(ctx, name, call));
  const std::string key = qualified_name(ctx, ZIZ_TRY(name_arg(ctx, call, name)));
  // The name must begin with this prefix: substr cuts by length without comparing, and throws if
  // the name is shorter.
  const std::string_view op = name.substr(std::string_view("auxiliaryvariable").size());
  if (op == "getsize") {
    // There is no index argument here or in getasarray, so the owner stands at position 1 instead
    // of 2.
    const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 1));
    if (!owner) return ScriptValue::num(0);
    script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
    const std::vector<ScriptValue>* values = find_var(store_for(*store, key), *owner, key);
    return ScriptValue::num(values ? static_cast<double>(values->size()) : 0.0);
  }
  if (op == "gettype") return some(typed_get(ctx, name, call, key, 'f', true));
  if (op == "getfloat") return some(typed_get(ctx, name, call, key, 'f', false));
  if (op == "getref") return some(typed_get(ctx, name, call, key, 'r', false));
  if (op == "getstring") return some(typed_get(ctx, name, call, key, 's', false));
  if (op == "setfloat") return some(typed_set(ctx, name, call, key, 'f'));
  if (op == "setref") return some(typed_set(ctx, name, call, key, 'r'));
  if (op == "setstring") return some(typed_set(ctx, name, call, key, 's'));
  if (op == "erase") return some(erase(ctx, name, call, key));
  if (op == "getasarray") {
    const std::optional<FormId> owner = ZIZ_TRY(owner_or_fallback(ctx, call, name, 1));
    if (!owner) return ScriptValue::array(0);
    script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
    const std::vector<ScriptValue>* values = find_var(store_for(*store, key), *owner, key);
    // An unknown variable answers array id 0, as a missing owner does, and no new array is made
    // for it.
    if (values == nullptr) return ScriptValue::array(0);
    return some(array_from_values(ctx, *values));
  }
  if (op == "setfromarray") return some(set_from_array(ctx, name, call, key));
  return std::optional<ScriptValue>();
}

}  // namespace ziz::game::jip
