#include "ziz/game/host/game_host.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/queries.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::HostResult;
using script::Value;
using script::VarRef;

namespace {

std::unexpected<std::string> host_fail(std::string text) { return std::unexpected(std::move(text)); }

const script::VarDecl* declaration(const snap::CompiledScript& unit, std::uint32_t index) {
  for (const script::VarDecl& d : unit.header.vars)
    if (d.index == index) return &d;
  return nullptr;
}

// The number a value stores as: a reference's id counts as its number.
double number_of(const Value& v) { return v.is_ref() ? static_cast<double>(v.form_id) : v.number; }

// Integral variables keep whole numbers: truncated toward zero inside the
// i32 range, anything else (NaN too) the lowest i32.
Value integral(const Value& v) {
  const double x = number_of(v);
  if (x >= -2147483648.0 && x < 2147483648.0) return Value::num(std::trunc(x));
  return Value::num(-2147483648.0);
}

std::uint16_t var_index(const VarRef& var) {
  if (const auto* local = std::get_if<script::VarSlot::Local>(&var.var.v)) return local->index;
  return std::get<script::VarSlot::Global>(var.var.v).index;
}

bool is_global(const VarRef& var) { return std::holds_alternative<script::VarSlot::Global>(var.var.v); }

bool float_letter(const VarRef& var) {
  const auto* local = std::get_if<script::VarSlot::Local>(&var.var.v);
  return local != nullptr && local->letter == script::VarLetter::Float;
}

std::string slot_entry_text(const snap::CompiledScript& unit, std::uint16_t n) {
  if (n == 0 || n > unit.header.refs.size()) return "None";
  const script::RefSlot& slot = unit.header.refs[n - 1];
  if (const auto* local = std::get_if<script::RefSlot::Local>(&slot.v)) return fmt::format("Some(Local({}))", local->var);
  if (const auto* unmapped = std::get_if<script::RefSlot::Unmapped>(&slot.v))
    return fmt::format("Some(Unmapped({}))", unmapped->form_id);
  return fmt::format("Some(Form({}))", std::get<script::RefSlot::Form>(slot.v).form_id);
}

// An explicit receiver: a reference other than 0, or a whole number that
// can be a form id.
std::optional<FormId> explicit_receiver(const script::CallReceiver& receiver) {
  if (const auto* r = std::get_if<script::CallReceiver::Ref>(&receiver.v)) {
    if (r->id != 0) return r->id;
    return std::nullopt;
  }
  if (const auto* n = std::get_if<script::CallReceiver::Num>(&receiver.v)) {
    const double x = n->value;
    if (x >= 1 && x <= 4294967295.0 && std::trunc(x) == x) return static_cast<FormId>(x);
  }
  return std::nullopt;
}

snap::ArgValue arg_value(const script::CallArg& arg) {
  return std::visit(
      [](const auto& a) -> snap::ArgValue {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, script::CallArg::Number>) {
          if (a.is_ref) return snap::Value{a.form_id};
          return snap::Value{a.value};
        } else if constexpr (std::is_same_v<A, script::CallArg::Code>) {
          return a.value;
        } else if constexpr (std::is_same_v<A, script::CallArg::Axis>) {
          return static_cast<char32_t>(a.letter);
        } else if constexpr (std::is_same_v<A, script::CallArg::Text>) {
          return a.text;
        } else if constexpr (std::is_same_v<A, script::CallArg::List>) {
          std::vector<snap::Value> values;
          for (const Value& v : a.values)
            values.emplace_back(v.is_ref() ? snap::Value{v.form_id} : snap::Value{v.number});
          return values;
        } else {
          return a.value;
        }
      },
      arg.v);
}

}  // namespace

std::string unit_label(const snap::CompiledScript& unit) {
  return unit.display_name ? *unit.display_name : unit.header.unit_name;
}

GameHost::GameHost(Game& g, const snap::CompiledScript& u, LocalFrame f, const RunContext& context,
                   std::optional<double> seconds)
    : seconds_passed(seconds),
      self_reference(context.self_reference),
      action_reference(context.action_reference),
      quest(context.third_reference),
      frame(std::move(f)),
      game(g),
      unit(u) {}

HostResult<FormId> GameHost::global_slot(std::uint16_t n) const {
  if (n >= 1 && n <= unit.header.refs.size())
    if (const auto* form = std::get_if<script::RefSlot::Form>(&unit.header.refs[n - 1].v)) return form->form_id;
  return host_fail(fmt::format("global slot {} is {}", n, slot_entry_text(unit, n)));
}

HostResult<Value> GameHost::own_var(std::uint16_t index) const {
  if (const LocalsMap* locals = frame.as_own()) {
    auto it = locals->find(index);
    return it == locals->end() ? Value::num(0) : it->second;
  }
  if (frame.is_global()) {
    auto it = game.global_frame.find(index);
    return it == game.global_frame.end() ? Value::num(0) : it->second;
  }
  return find_script_var(game, *frame.as_instance(), index);
}

HostResult<Value> GameHost::get_var(const VarRef& var) {
  const std::uint16_t n = var_index(var);
  if (is_global(var)) {
    auto global = global_slot(n);
    if (!global) return std::unexpected(global.error());
    auto value = sim::global_value(game.sim, *global);
    if (!value) return host_fail(value.error().message());
    return Value::num(static_cast<double>(*value));
  }
  if (var.on) return host_fail(fmt::format("the variables of reference slot {} are not reachable here", *var.on));
  return own_var(n);
}

HostResult<void> GameHost::set_var(const VarRef& var, Value value) {
  const std::uint16_t n = var_index(var);
  if (is_global(var)) {
    auto global = global_slot(n);
    if (!global) return std::unexpected(global.error());
    auto set = set_global_tracked(game, *global, static_cast<float>(number_of(value)));
    if (!set) return host_fail(set.error().message());
    return {};
  }
  if (var.on) return host_fail(fmt::format("the variables of reference slot {} are not reachable here", *var.on));
  const script::VarDecl* decl = declaration(unit, n);
  const bool integer = decl != nullptr ? std::holds_alternative<script::VarType::Int>(decl->kind.v) : !float_letter(var);
  const bool other_type = decl != nullptr && std::holds_alternative<script::VarType::Other>(decl->kind.v);
  const Value stored = integer ? integral(value) : (other_type || value.is_ref() ? value : Value::num(value.number));
  if (LocalsMap* locals = frame.as_own()) {
    (*locals)[n] = stored;
  } else if (frame.is_global()) {
    game.global_frame[n] = stored;
  } else {
    const InstanceOwner owner = *frame.as_instance();
    FormId script = 0;
    if (auto it = game.instances.find(owner); it != game.instances.end() && it->second.script) script = *it->second.script;
    else if (const auto* s = std::get_if<script::UnitOwner::Script>(&unit.header.owner.v)) script = s->form_id;
    store_instance_var(game, owner, script, n, stored);
  }
  return {};
}

HostResult<Value> GameHost::ref_slot(std::uint16_t n) {
  if (n == 0 || n > unit.header.refs.size()) return host_fail(fmt::format("reference slot {} is not in the list", n));
  const script::RefSlot& slot = unit.header.refs[n - 1];
  if (const auto* form = std::get_if<script::RefSlot::Form>(&slot.v)) return Value::ref(form->form_id);
  if (const auto* local = std::get_if<script::RefSlot::Local>(&slot.v))
    return own_var(static_cast<std::uint16_t>(local->var));
  return host_fail(fmt::format("reference slot {} holds unmapped FormID 0x{:08X}", n,
                               std::get<script::RefSlot::Unmapped>(slot.v).form_id));
}

HostResult<Value> GameHost::call_vanilla(std::uint16_t opcode, const script::CallReceiver& receiver,
                                         const std::vector<script::CallArg>& args) {
  ScriptCall call;
  call.receiver = explicit_receiver(receiver);
  const bool none = std::holds_alternative<script::CallReceiver::None>(receiver.v);
  if (!none && !call.receiver) return Value::num(0);  // an empty receiver: the function does not run
  call.own_reference = self_reference;
  call.second_reference = action_reference;
  call.third_reference = quest;
  call.label = std::make_shared<const std::string>(unit_label(unit));
  call.opcode = opcode;
  std::vector<snap::ArgValue> params;
  params.reserve(args.size());
  for (const script::CallArg& a : args) params.push_back(arg_value(a));
  auto value = call_vanilla_function(game, call, params);
  if (!value) return host_fail(value.error().message);
  return Value::num(*value);
}

void GameHost::warn(const script::VmError& error) {
  record_event(game, event::ScriptWarning{unit_label(unit), error.display()});
}

void GameHost::trace_call_context(std::string_view, const script::CallReceiver&, const script::XCall&) {}

bool GameHost::runs_without_reference(std::string_view name) {
  static constexpr std::array<std::string_view, 8> NAMES{"KillAll",        "AdvLevel",       "ShowNameMenu",
                                                         "SetPCExpelled",  "KillAllActors",  "AdvancePCLevel",
                                                         "ModPCAttribute", "RemoveReputationExact"};
  return std::ranges::any_of(NAMES, [&](std::string_view n) { return iequals(n, name); });
}

void GameHost::trace_statement(const script::Stmt&) {}
bool GameHost::take_stop_request() { return false; }
std::uint64_t* GameHost::shared_step_counter() { return &game.run_steps; }

std::uint32_t GameHost::var_kind(const VarRef& var) {
  if (is_global(var) || var.on) return 0;
  const script::VarDecl* decl = declaration(unit, var_index(var));
  if (decl == nullptr) return 0;
  const auto* other = std::get_if<script::VarType::Other>(&decl->kind.v);
  if (other == nullptr) return 0;
  if (other->name == "array_var") return 2;
  if (other->name == "string_var") return 1;
  return 0;
}

script::ArrayStore* GameHost::arrays() { return &game.arrays; }

std::optional<std::string> GameHost::form_name(FormId id) {
  std::string name = form_display_name(game, id);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> GameHost::form_component_text(FormId, std::int32_t) { return std::nullopt; }
std::string GameHost::pronoun(FormId, char32_t) { return {}; }
void GameHost::print(std::string_view) {}
void GameHost::record_call(std::string_view, std::string_view, double) {}

void GameHost::script_error(std::string_view text) {
  record_event(game, event::ScriptWarning{unit_label(unit), std::string(text)});
}

script::CommandResult GameHost::call_command(std::string_view, const script::CallReceiver&, std::vector<ScriptValue>) {
  return script::CommandResult{script::CommandResult::NotMine{}};
}

std::optional<FormId> GameHost::unit_owner_ref() {
  if (const InstanceOwner* owner = frame.as_instance(); owner != nullptr && owner->kind == OwnerKind::Ref)
    return owner->id;
  return std::nullopt;
}

std::optional<std::uint16_t> GameHost::local_var_index(std::string_view name) {
  for (const script::VarDecl& d : unit.header.vars)
    if (iequals(d.name, name)) return static_cast<std::uint16_t>(d.index);
  return std::nullopt;
}

std::optional<std::string> GameHost::local_var_name(const VarRef& var) {
  if (is_global(var) || var.on) return std::nullopt;
  const script::VarDecl* decl = declaration(unit, var_index(var));
  if (decl == nullptr) return std::nullopt;
  return decl->name;
}

std::optional<std::uint64_t> GameHost::var_binding_index(const VarRef&) { return std::nullopt; }

void GameHost::host_show_message_box(std::string_view text, std::vector<std::string>) {
  (void)count_shown_message(game, std::string(text), std::string(), 2.0);
}

bool GameHost::debug_mode(std::optional<bool>, std::uint32_t, std::uint32_t) { return false; }

HostResult<ScriptValue> GameHost::call_function_value(const ScriptValue& callee, const script::CallReceiver& receiver,
                                                      std::vector<ScriptValue> args) {
  // A lambda of this unit made in an own or global frame runs on the
  // caller's variables and hands them back.
  std::optional<std::size_t> shared;
  if (const auto* r = callee.as_ref(); r != nullptr && !frame.as_instance()) {
    if (auto it = game.lambda_handles.find(r->id); it != game.lambda_handles.end()) {
      LambdaEntry& entry = game.lambdas[it->second];
      if (!entry.owner && entry.script == &unit) {
        entry.captured = frame.as_own() ? *frame.as_own() : game.global_frame;
        shared = it->second;
      }
    }
  }
  auto result = call_function_nested(game, callee, receiver, std::move(args), unit_owner_ref(),
                                     NestedCallContext{context(), seconds_passed});
  if (shared && *shared < game.lambdas.size() && game.lambdas[*shared].captured) {
    if (LocalsMap* locals = frame.as_own()) *locals = *game.lambdas[*shared].captured;
    else game.global_frame = *game.lambdas[*shared].captured;
  }
  return result;
}

HostResult<void> GameHost::set_function_value(ScriptValue value) {
  if (game.udf_frames.empty()) return host_fail("SetFunctionValue outside a user-defined function");
  if (const auto* a = value.as_array(); a != nullptr && script::array_get(game.arrays, a->id) != nullptr)
    script::retain_array(game.arrays, value);
  std::optional<ScriptValue>& slot = game.udf_frames.back().value;
  std::optional<ScriptValue> replaced = std::exchange(slot, std::move(value));
  if (replaced) script::release_value(game.arrays, *replaced);
  return {};
}

std::optional<FormId> GameHost::udf_caller_ref() {
  if (game.udf_frames.empty()) return std::nullopt;
  return game.udf_frames.back().caller;
}

std::optional<std::vector<FormId>> GameHost::items_of(FormId) { return std::nullopt; }

double GameHost::random_unit() { return static_cast<double>(game.rng.next_u64() >> 11) * 0x1.0p-53; }

std::optional<std::string> GameHost::form_type(FormId id) {
  auto it = game.data.record_types.find(id);
  if (it == game.data.record_types.end()) return std::nullopt;
  return std::string(it->second.begin(), it->second.end());
}

std::optional<FormId> GameHost::resolve_form(FormId id) { return resolve_form_id(game, id); }

std::optional<std::uint32_t> GameHost::mod_index(std::string_view plugin) {
  const auto& names = game.data.plugin_names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (iequals(names[i], plugin)) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

std::optional<FormId> GameHost::self_ref() { return self_reference; }
bool GameHost::first_time(bool) { return false; }

HostResult<ScriptValue> GameHost::event_request(script::EventRequest request) {
  SharedRegistration registration;
  const auto* jip = std::get_if<script::EventRequest::JipHandler>(&request.v);
  const auto* loop = std::get_if<script::EventRequest::MainLoopCallback>(&request.v);
  if ((jip != nullptr && jip->add) || (loop != nullptr && loop->add)) {
    RegistrationContext r;
    r.kind = "record_unit";
    r.unit = unit.header.unit_name;
    r.source = unit.header.source;
    r.source_status = unit.header.source ? "available" : "unavailable";
    r.self_reference = self_reference;
    r.action_reference = action_reference;
    r.quest = quest;
    registration = std::make_shared<const RegistrationContext>(std::move(r));
  }
  return event_command(game, std::move(request), unit.header.unit_name, std::move(registration));
}

HostResult<ScriptValue> GameHost::new_lambda_handle(const script::XExpr& lambda) {
  const auto* l = std::get_if<script::XExpr::Lambda>(&lambda.v);
  const std::int32_t index = l != nullptr ? static_cast<std::int32_t>(l->index) : -1;
  const std::optional<InstanceOwner> owner =
      frame.as_instance() ? std::optional<InstanceOwner>(*frame.as_instance()) : std::nullopt;
  const LambdaSite site{&unit, index, owner};
  std::optional<LocalsMap> captured;
  if (!owner) captured = frame.as_own() ? *frame.as_own() : game.global_frame;
  if (auto it = game.lambda_sites.find(site); it != game.lambda_sites.end()) {
    if (auto h = game.lambda_handles.find(it->second); h != game.lambda_handles.end() && !owner)
      game.lambdas[h->second].captured = std::move(captured);
    return ScriptValue::ref(it->second);
  }
  const std::optional<std::uint32_t> handle = free_form_id(game, game.next_lambda_handle, 0xFF000000u);
  if (!handle) return host_fail("runtime lambda handles exhausted");
  game.next_lambda_handle = *handle + 1;
  LambdaEntry entry;
  entry.captured = std::move(captured);
  entry.unit = unit.header.unit_name;
  entry.expr = std::make_shared<const XExpr>(lambda);
  entry.script = &unit;
  entry.owner = owner;
  entry.handle = *handle;
  game.lambda_handles.emplace(*handle, game.lambdas.size());
  game.lambdas.push_back(std::move(entry));
  game.lambda_sites.emplace(site, *handle);
  return ScriptValue::ref(*handle);
}

std::optional<std::uint32_t> GameHost::take_pending_jump() { return std::nullopt; }
std::optional<std::uint32_t> GameHost::take_pending_wait() { return std::nullopt; }

}  // namespace ziz::game
