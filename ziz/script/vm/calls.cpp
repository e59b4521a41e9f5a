#include "ziz/script/vm/calls.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

VmResult<CallReceiver> eval_receiver(VmContext& ctx, const XCall& call) {
  if (!call.on) return CallReceiver{};
  ScriptValue v = ZIZ_TRY(eval_expr(ctx, **call.on));
  if (const auto* r = v.as_ref()) return CallReceiver{CallReceiver::Ref{r->id}};
  if (const auto* n = v.as_num()) return CallReceiver{CallReceiver::Num{n->value}};
  if (const auto* a = v.as_array()) return CallReceiver{CallReceiver::Num{static_cast<double>(a->id)}};
  return vm_fail(VmError::message(STRING_FOR_NUMBER));
}

namespace {

// The code of a name in a code table, compared without ASCII case; the first
// match in the byte order of the names.
std::optional<std::uint16_t> code_named(const ScriptLibrary& library, const std::string& table, std::string_view name) {
  auto t = library.script_var_names.find(table);
  if (t == library.script_var_names.end()) return std::nullopt;
  const std::string* best = nullptr;
  std::uint16_t code = 0;
  for (const auto& [c, n] : t->second) {
    if (!iequals(n, name)) continue;
    if (best == nullptr || n < *best) {
      best = &n;
      code = c;
    }
  }
  if (best == nullptr) return std::nullopt;
  return code;
}

VmResult<CallArg> text_arg(const ScriptLibrary& library, const FunctionEntry& fn, std::size_t pos, std::string text) {
  const ParamEnc::V* enc = pos < fn.param_encodings.size() ? &fn.param_encodings[pos].v : nullptr;
  if (enc == nullptr || std::holds_alternative<ParamEnc::Operand>(*enc)) return vm_fail(VmError::message(STRING_FOR_NUMBER));
  if (const auto* e = std::get_if<ParamEnc::Enum>(enc)) {
    if (auto code = code_named(library, e->name, text)) return CallArg{CallArg::Code{*code}};
    return vm_fail(VmError::message(fmt::format("no {} named {}", e->name, text)));
  }
  if (std::holds_alternative<ParamEnc::Axis>(*enc)) {
    std::string up = ascii_uppercase(text);
    if (up == "X" || up == "Y" || up == "Z") return CallArg{CallArg::Axis{up[0]}};
    return vm_fail(VmError::message(fmt::format("no axis named {}", text)));
  }
  return CallArg{CallArg::Text{std::move(text)}};
}

}  // namespace

VmResult<ScriptValue> call_by_opcode(VmContext& ctx, const XCall& call) {
  ZIZ_TRY(take_step(ctx));
  std::uint16_t opcode = std::get<FuncId::Opcode>(call.func.v).value;
  const FunctionEntry* fn = ctx.library.function(opcode);
  if (fn == nullptr) {
    VmError e = VmError::opcode_not_in_table(opcode);
    if (ctx.strict) return vm_fail(std::move(e));
    ++ctx.warnings;
    ctx.host.warn(e);
    return ScriptValue::num(0);
  }
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<CallArg> args;
  args.reserve(call.args.size());
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const XExpr& a = call.args[i];
    if (const auto* e = std::get_if<XExpr::Enum>(&a.v)) {
      args.push_back(CallArg{CallArg::Code{e->code}});
      continue;
    }
    if (const auto* x = std::get_if<XExpr::Axis>(&a.v)) {
      args.push_back(CallArg{CallArg::Axis{static_cast<char>(x->c)}});
      continue;
    }
    ScriptValue v = ZIZ_TRY(eval_expr(ctx, a));
    if (const auto* r = v.as_ref()) args.push_back(CallArg{CallArg::Number{true, r->id, 0}});
    else if (const auto* n = v.as_num()) args.push_back(CallArg{CallArg::Number{false, 0, n->value}});
    else if (const auto* ar = v.as_array()) args.push_back(CallArg{CallArg::Number{false, 0, static_cast<double>(ar->id)}});
    else args.push_back(ZIZ_TRY(text_arg(ctx.library, *fn, i, std::move(std::get<ScriptValue::Str>(v.v).text))));
  }
  auto result = ctx.host.call_vanilla(opcode, receiver, args);
  if (!result) return vm_fail(VmError::host(std::move(result.error())));
  return result->is_ref() ? ScriptValue::ref(result->form_id) : ScriptValue::num(result->number);
}

VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, const XCall& call,
                                                std::span<const std::size_t> outputs) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<ScriptValue> args;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (std::find(outputs.begin(), outputs.end(), i) != outputs.end()) continue;
    args.push_back(ZIZ_TRY(eval_expr(ctx, call.args[i])));
  }
  CommandResult answer = ctx.host.call_command(name, receiver, std::move(args));
  if (auto* f = std::get_if<CommandResult::Failed>(&answer.v)) return vm_fail(VmError::host(std::move(f->text)));
  if (std::holds_alternative<CommandResult::NotMine>(answer.v))
    return vm_fail(VmError::not_built(fmt::format("the extender function {}", name)));
  ScriptValue value = std::move(std::get<ScriptValue>(answer.v));
  const auto* a = value.as_array();
  if (a == nullptr) return value;
  ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
  std::vector<ArrayElement> elements;
  if (const ArrayEntry* e = array_get(*store, a->id)) elements = e->entries;
  auto element = [&](double key) -> const ScriptValue* {
    for (const auto& [k, v] : elements) {
      if (const double* n = k.as_num(); n && *n == key) return &v;
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const ScriptValue* v = element(static_cast<double>(i + 1));
    std::size_t pos = outputs[i];
    if (v == nullptr || pos >= call.args.size()) continue;
    const auto* var = std::get_if<XExpr::Var>(&call.args[pos].v);
    if (var == nullptr) continue;
    ZIZ_TRY(assign_var(ctx.host, var->var, *v));
  }
  const ScriptValue* first = element(0);
  return first ? *first : ScriptValue::num(0);
}

VmResult<ScriptValue> call_arg(VmContext& ctx, const XCall& call, std::size_t pos) {
  if (pos >= call.args.size()) {
    std::string name;
    if (const auto* n = std::get_if<FuncId::Name>(&call.func.v)) name = ascii_lowercase(n->value);
    else if (const FunctionEntry* f = ctx.library.function(std::get<FuncId::Opcode>(call.func.v).value))
      name = ascii_lowercase(f->name);
    return vm_fail(VmError::malformed(fmt::format("{} without argument {}", name, pos + 1)));
  }
  return eval_expr(ctx, call.args[pos]);
}

VmResult<std::optional<ScriptValue>> optional_call_arg(VmContext& ctx, const XCall& call, std::size_t pos) {
  if (pos >= call.args.size()) return std::optional<ScriptValue>();
  ScriptValue v = ZIZ_TRY(eval_expr(ctx, call.args[pos]));
  return std::optional<ScriptValue>(std::move(v));
}

VmResult<ScriptValue> eval_call(VmContext& ctx, std::string_view name, const XCall& call) {
  std::string lower = ascii_lowercase(name);
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<ScriptValue> args;
  args.reserve(call.args.size());
  for (const XExpr& a : call.args) args.push_back(ZIZ_TRY(eval_expr(ctx, a)));
  CommandResult answer = ctx.host.call_command(lower, receiver, std::move(args));
  if (auto* f = std::get_if<CommandResult::Failed>(&answer.v)) return vm_fail(VmError::command(std::move(f->text)));
  if (std::holds_alternative<CommandResult::NotMine>(answer.v))
    return vm_fail(VmError::not_built(fmt::format("the extender function {}", name)));
  return std::move(std::get<ScriptValue>(answer.v));
}

}  // namespace ziz::script
