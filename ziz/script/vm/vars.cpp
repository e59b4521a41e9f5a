/*
 * Reads and writes script variables by the kind number their access object reports. One set of
 * templates serves two storage places: HostAccess goes through the host's calls, FrameAccess works
 * on a slot in the run's own block. The overloads taking a VmContext try frame_slot first and fall
 * back to the host when the slot has no value pointer. Texts and arrays live in the host's
 * ArrayStore, and the variable holds just a number serving as id. The stored-value functions at
 * the end skip kinds altogether.
 */
#include "ziz/script/vm/vars.hpp"

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/prepared.hpp"

namespace ziz::script {

std::uint32_t add_string(ArrayStore& store, std::string text) {
  // With next at 0xFFFFFFFF and text 1 still held, the first try gives 1, which is taken, and the
  // second gives 2. For n held texts the loop makes up to n + 1 tries, and that many different ids
  // cannot all be held.
  std::uint32_t id = store.next;
  // Bounded: at most every text's id is passed once.
  for (std::size_t tries = 0; tries <= store.strings.size(); ++tries) {
    id = id == 0xFFFFFFFFu ? 1 : id + 1;
    if (!store.strings.contains(id)) break;
  }
  store.next = id;
  store.strings.insert_or_assign(id, std::move(text));
  return id;
}

namespace {

// Any other kind number is handled as an array variable by read_with and assign_with.
constexpr std::uint32_t ORDINARY = 0, STRING_VAR = 1;

// Inline in each caller, where the read's value is worked on in registers
// and the error is made only on the failure's path.
[[gnu::always_inline]] inline VmResult<Value> get(ScriptHost& host, const VarRef& var) {
  const VarRead v = host.get_var(var);
  if (!v) [[unlikely]] return vm_fail(VmError::host(host.take_var_failure()));
  return *v;
}

// A variable's stored value, through the host or in the run's block.
struct HostAccess {
  ScriptHost& host;
  const VarRef& var;
  std::uint32_t kind() const { return host.var_kind(var); }
  VmResult<Value> get() const { return script::get(host, var); }
  VmResult<void> set(Value v) const { return write_ordinary_var(host, var, v); }
};

// Wrap a slot only after its value pointer was found non-null: get dereferences it unchecked.
struct FrameAccess {
  ScriptHost& host;
  FrameSlot slot;
  std::uint32_t kind() const { return slot.kind; }
  VmResult<Value> get() const { return *slot.value; }
  VmResult<void> set(Value v) const {
    store_in_slot(slot, v);
    return {};
  }
};

// A failed read is returned before the kind or the store is asked for. A string variable whose id
// has no text reads as an empty string, not as an error. An array variable needs no store here,
// and its array is not looked up.
template <class Access>
VmResult<ScriptValue> read_with(const Access& access, VmResult<Value> got) {
  ScriptHost& host = access.host;
  if (!got) return vm_fail(std::move(got.error()));
  const Value v = *got;
  std::uint32_t kind = access.kind();
  if (kind == ORDINARY) return v.is_ref() ? ScriptValue::ref(v.form_id) : ScriptValue::num(v.number);
  if (kind == STRING_VAR) {
    ArrayStore* store = host.arrays();
    if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
    auto it = store->strings.find(stored_id(v));
    return ScriptValue::str(it == store->strings.end() ? std::string() : it->second);
  }
  return ScriptValue::array(stored_id(v));
}

// Where a string variable's new text goes: over the text its id names,
// or, when it names none, under a new id.
template <class Access>
VmResult<StringVarText> text_of(const Access& access) {
  Value old = ZIZ_TRY(access.get());
  ArrayStore* store = access.host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  std::string* held = nullptr;
  // Id 0 means no text, so it is not searched for. The pointer leads into the store's table and
  // should be used before that table changes.
  if (std::uint32_t id = stored_id(old); id != 0) {
    if (auto it = store->strings.find(id); it != store->strings.end()) held = &it->second;
  }
  return StringVarText{store, held};
}

// A string variable's new text: its own text replaced, or a new one.
template <class Access>
VmResult<void> assign_text_with(const Access& access, std::string&& text) {
  const StringVarText place = ZIZ_TRY(text_of(access));
  // Cutting before the branch makes the cap hold for replaced and new texts alike.
  text.resize(capped_size(text));
  // Replacing in place leaves the variable's id as it is, so the variable is not written; another
  // variable with the same id would show the new text too.
  if (place.held != nullptr) {
    *place.held = std::move(text);
    return {};
  }
  return access.set(Value::num(add_string(*place.store, std::move(text))));
}

// Each kind checks the value's type before changing anything, so a value of the wrong type leaves
// variable and store as they were.
template <class Access>
VmResult<void> assign_with(const Access& access, ScriptValue value) {
  ScriptHost& host = access.host;
  std::uint32_t kind = access.kind();
  if (kind == STRING_VAR) {
    if (!value.is_str()) return vm_fail(VmError::message("a string variable takes a string (use $)"));
    return assign_text_with(access, std::move(std::get<ScriptValue::Str>(value.v).text));
  }
  if (kind == ORDINARY) {
    if (const auto* r = value.as_ref()) return access.set(Value::ref(r->id));
    if (const auto* n = value.as_num()) return access.set(Value::num(n->value));
    // The array's id goes in as a plain number and no reference is taken, so array 4 reads back as
    // the number 4.
    if (const auto* a = value.as_array()) return access.set(Value::num(a->id));
    return vm_fail(VmError::message(STRING_FOR_NUMBER));
  }
  // Array variable: an array id, or 0 for none.
  std::uint32_t id = 0;
  // The number 0 clears the variable. -0.0 equals 0 and passes, while NaN differs from 0 and is
  // refused.
  if (const auto* a = value.as_array()) id = a->id;
  else if (const auto* n = value.as_num(); n == nullptr || n->value != 0)
    return vm_fail(VmError::message("an array variable takes an array"));
  Value old = ZIZ_TRY(access.get());
  std::uint32_t old_id = stored_id(old);
  // Nothing changes hands for the same id, and the store is not needed either.
  if (old_id == id) return {};
  ArrayStore* store = host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  // Retaining first matters when the old array holds the new one: releasing the old one could
  // otherwise drop the new one's last reference.
  retain_array(*store, ScriptValue::array(id));
  release_value(*store, ScriptValue::array(old_id));
  return access.set(Value::num(id));
}

}  // namespace

VmResult<ScriptValue> read_var(ScriptHost& host, const VarRef& var) {
  const HostAccess access{host, var};
  return read_with(access, access.get());
}

VmResult<void> assign_var(ScriptHost& host, const VarRef& var, ScriptValue value) {
  return assign_with(HostAccess{host, var}, std::move(value));
}

VmResult<void> assign_string_var(ScriptHost& host, const VarRef& var, std::string&& text) {
  return assign_text_with(HostAccess{host, var}, std::move(text));
}

VmResult<StringVarText> string_var_text(ScriptHost& host, const VarRef& var) { return text_of(HostAccess{host, var}); }

// Does not look at the old value, so it is for a caller who found `held` null; a text under the
// old id would stay in the table.
VmResult<void> keep_string_var_text(ScriptHost& host, const VarRef& var, ArrayStore& store, std::string&& text) {
  text.resize(capped_size(text));
  return write_ordinary_var(host, var, Value::num(add_string(store, std::move(text))));
}

VmResult<ScriptValue> read_var(VmContext& ctx, const VarRef& var) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr) {
    const FrameAccess access{ctx.host, slot};
    return read_with(access, access.get());
  }
  return read_var(ctx.host, var);
}

VmResult<void> assign_var(VmContext& ctx, const VarRef& var, ScriptValue value) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr)
    return assign_with(FrameAccess{ctx.host, slot}, std::move(value));
  return assign_var(ctx.host, var, std::move(value));
}

// The failure text becomes a message error here, where read_var gives a host error.
VmResult<Value> read_stored_var(VmContext& ctx, const VarRef& var) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr) return *slot.value;
  const VarRead v = ctx.host.get_var(var);
  if (!v) return vm_fail(VmError::message(ctx.host.take_var_failure()));
  return *v;
}

// No text is cut and no array reference moves, so a caller changing an array variable's id must
// keep the counts itself.
VmResult<void> write_stored_var(VmContext& ctx, const VarRef& var, Value value) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr) {
    store_in_slot(slot, value);
    return {};
  }
  if (!ctx.host.set_var(var, value)) return vm_fail(VmError::message(ctx.host.take_var_failure()));
  return {};
}

}  // namespace ziz::script
