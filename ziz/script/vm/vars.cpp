#include "ziz/script/vm/vars.hpp"

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::script {

std::uint32_t stored_id(const Value& v) {
  if (v.is_ref()) return v.form_id;
  return saturate_cast<std::uint32_t>(v.number);
}

namespace {

constexpr std::uint32_t ORDINARY = 0, STRING_VAR = 1;

VmResult<Value> get(ScriptHost& host, const VarRef& var) {
  auto v = host.get_var(var);
  if (!v) return vm_fail(VmError::host(std::move(v.error())));
  return *v;
}

VmResult<void> set(ScriptHost& host, const VarRef& var, Value value) {
  auto r = host.set_var(var, value);
  if (!r) return vm_fail(VmError::host(std::move(r.error())));
  return {};
}

}  // namespace

VmResult<ScriptValue> read_var(ScriptHost& host, const VarRef& var) {
  auto got = host.get_var(var);
  if (!got) return vm_fail(VmError::host(std::move(got.error())));
  const Value v = *got;
  std::uint32_t kind = host.var_kind(var);
  if (kind == ORDINARY) return v.is_ref() ? ScriptValue::ref(v.form_id) : ScriptValue::num(v.number);
  if (kind == STRING_VAR) {
    ArrayStore* store = host.arrays();
    if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
    auto it = store->strings.find(stored_id(v));
    return ScriptValue::str(it == store->strings.end() ? std::string() : it->second);
  }
  return ScriptValue::array(stored_id(v));
}

VmResult<void> assign_var(ScriptHost& host, const VarRef& var, ScriptValue value) {
  std::uint32_t kind = host.var_kind(var);
  if (kind == STRING_VAR) {
    if (!value.is_str()) return vm_fail(VmError::message("a string variable takes a string (use $)"));
    Value old = ZIZ_TRY(get(host, var));
    ArrayStore* store = host.arrays();
    if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
    std::string text = cap_text(std::move(std::get<ScriptValue::Str>(value.v).text));
    std::uint32_t id = stored_id(old);
    if (id != 0) {
      if (auto it = store->strings.find(id); it != store->strings.end()) {
        it->second = std::move(text);
        return {};
      }
    }
    std::uint32_t fresh = store->next + 1;  // wraps as unsigned 32-bit
    store->next = fresh;
    store->strings.insert_or_assign(fresh, std::move(text));
    return set(host, var, Value::num(fresh));
  }
  if (kind == ORDINARY) {
    if (const auto* r = value.as_ref()) return set(host, var, Value::ref(r->id));
    if (const auto* n = value.as_num()) return set(host, var, Value::num(n->value));
    if (const auto* a = value.as_array()) return set(host, var, Value::num(a->id));
    return vm_fail(VmError::message(STRING_FOR_NUMBER));
  }
  // Array variable: an array id, or 0 for none.
  std::uint32_t id = 0;
  if (const auto* a = value.as_array()) id = a->id;
  else if (const auto* n = value.as_num(); n == nullptr || n->value != 0)
    return vm_fail(VmError::message("an array variable takes an array"));
  Value old = ZIZ_TRY(get(host, var));
  std::uint32_t old_id = stored_id(old);
  if (old_id == id) return {};
  ArrayStore* store = host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  retain_array(*store, ScriptValue::array(id));
  release_value(*store, ScriptValue::array(old_id));
  return set(host, var, Value::num(id));
}

}  // namespace ziz::script
