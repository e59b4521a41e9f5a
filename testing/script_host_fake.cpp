#include "testing/script_host_fake.hpp"

#include "ziz/script/ir/types.hpp"

namespace ziz::script {

void PrintTo(const ScriptValue& v, std::ostream* os) {
  if (const auto* n = v.as_num()) *os << "num " << n->value;
  else if (const auto* r = v.as_ref()) *os << "ref " << r->id;
  else if (const auto* s = v.as_str()) *os << "str \"" << s->text << '"';
  else *os << "array " << v.as_array()->id;
}

void PrintTo(const VmError& e, std::ostream* os) {
  *os << "error " << static_cast<int>(e.kind) << " \"" << e.display() << '"';
}

}  // namespace ziz::script

namespace ziz::testing {

VarRef local_var(std::uint16_t index) {
  return VarRef{std::nullopt, script::VarSlot::Local{index, script::VarLetter::Float}};
}

FakeHost::VarKey FakeHost::key(const VarRef& var) {
  std::uint32_t on = var.on.value_or(0);
  if (const auto* g = std::get_if<script::VarSlot::Global>(&var.var.v)) return {on, true, g->index};
  return {on, false, std::get<script::VarSlot::Local>(var.var.v).index};
}

Value FakeHost::var(const VarRef& v) const {
  auto it = vars.find(key(v));
  return it == vars.end() ? Value::num(0) : it->second;
}

HostResult<Value> FakeHost::get_var(const VarRef& v) {
  if (auto f = failing_vars.find(key(v)); f != failing_vars.end()) return std::unexpected(f->second);
  return var(v);
}

HostResult<void> FakeHost::set_var(const VarRef& v, Value value) {
  if (auto f = failing_vars.find(key(v)); f != failing_vars.end()) return std::unexpected(f->second);
  vars[key(v)] = value;
  return {};
}

std::uint32_t FakeHost::var_kind(const VarRef& v) {
  auto it = kinds.find(key(v));
  return it == kinds.end() ? 0 : it->second;
}

HostResult<Value> FakeHost::ref_slot(std::uint16_t slot) {
  auto it = slots.find(slot);
  if (it == slots.end()) return std::unexpected("reference slot " + std::to_string(slot) + " is empty");
  return it->second;
}

HostResult<Value> FakeHost::call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                         const std::vector<CallArg>& args) {
  vanilla_calls.emplace_back(opcode, receiver, args);
  if (vanilla) return vanilla(opcode, receiver, args);
  return Value::num(0);
}

CommandResult FakeHost::call_command(std::string_view name, const CallReceiver& receiver,
                                     std::vector<ScriptValue> args) {
  command_calls.emplace_back(std::string(name), receiver, args);
  if (command) return command(name, receiver, std::move(args));
  return CommandResult{CommandResult::NotMine{}};
}

HostResult<ScriptValue> FakeHost::new_lambda_handle(const script::XExpr&) {
  return ScriptValue::ref(0xFE800000u);
}

void FakeHost::trace_statement(const script::Stmt& stmt) {
  traced.emplace_back(script::STMT_NAMES[stmt.v.index()].name);
}

bool FakeHost::take_stop_request() {
  std::size_t at = stop_asks++;
  return at < stops.size() && stops[at];
}

namespace {

std::optional<std::uint32_t> take_front(std::vector<std::optional<std::uint32_t>>& queue) {
  if (queue.empty()) return std::nullopt;
  auto front = queue.front();
  queue.erase(queue.begin());
  return front;
}

}  // namespace

std::optional<std::uint32_t> FakeHost::take_pending_jump() { return take_front(jumps); }
std::optional<std::uint32_t> FakeHost::take_pending_wait() { return take_front(waits); }

std::optional<std::string> FakeHost::form_name(FormId id) {
  auto it = names.find(id);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<FormId>> FakeHost::items_of(FormId id) {
  auto it = items.find(id);
  if (it == items.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeHost::form_type(FormId id) {
  auto it = types.find(id);
  if (it == types.end()) return std::nullopt;
  return it->second;
}

}  // namespace ziz::testing
