/*
 * Answers the interpreter's questions from the maps, queues and callbacks a test has filled, and
 * notes what was asked. Variables are found through key, which reduces a reference to a plain
 * tuple. Calls are put in the record before their callback runs, so a call that fails is still
 * there to be checked. What a missing entry means differs by method: it may read as 0, give no
 * value, or be an error.
 */
#include "testing/script_host_fake.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// GoogleTest finds PrintTo through the namespace of the printed type, so these must stay in
// ziz::script. The last branch takes whatever is not a number, reference or string to be an array.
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

// The letter is fixed to Float, but key ignores it, so this also matches a local of the same index
// with another letter.
VarRef local_var(std::uint16_t index) {
  return VarRef{std::nullopt, script::VarSlot::Local{index, script::VarLetter::Float}};
}

// The tuple is (reference, is global, index), with 0 where no reference is given: local 3 becomes
// (0, false, 3) and global 3 becomes (0, true, 3). The flag keeps the two apart when their indices
// agree.
FakeHost::VarKey FakeHost::key(const VarRef& var) {
  std::uint32_t on = var.on.value_or(0);
  return std::visit(Overloaded{
                        [&](const script::VarSlot::Global& g) { return VarKey{on, true, g.index}; },
                        [&](const script::VarSlot::Local& l) { return VarKey{on, false, l.index}; },
                    },
                    var.var.v);
}

// Reads the map without asking failing_vars, so a test can look at a variable whose get_var fails.
// A variable never written reads as 0.
Value FakeHost::var(const VarRef& v) const {
  auto it = vars.find(key(v));
  return it == vars.end() ? Value::num(0) : it->second;
}

VarRead FakeHost::get_var(const VarRef& v) {
  // The failure is checked first, so it wins over a value stored in vars.
  if (auto f = failing_vars.find(key(v)); f != failing_vars.end()) return var_read_failed(f->second);
  return var(v);
}

VarWrite FakeHost::set_var(const VarRef& v, Value value) {
  // A failing write returns before the map is touched, so the old value stays.
  if (auto f = failing_vars.find(key(v)); f != failing_vars.end()) return var_write_failed(f->second);
  vars[key(v)] = value;
  return VarWrite::stored();
}

std::uint32_t FakeHost::var_kind(const VarRef& v) {
  auto it = kinds.find(key(v));
  return it == kinds.end() ? 0 : it->second;
}

HostResult<Value> FakeHost::ref_slot(std::uint16_t slot) {
  auto it = slots.find(slot);
  // An empty slot is an error, unlike an unset variable, which reads as 0.
  if (it == slots.end()) return std::unexpected("reference slot " + std::to_string(slot) + " is empty");
  return it->second;
}

HostResult<ScriptValue> FakeHost::call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                               const std::vector<CallArg>& args) {
  vanilla_calls.emplace_back(opcode, receiver, args);
  if (vanilla) return vanilla(opcode, receiver, args);
  return ScriptValue::num(0);
}

CommandResult FakeHost::call_command(std::string_view name, const CallReceiver& receiver,
                                     std::vector<ScriptValue> args) {
  // The arguments are copied into the record here, since the callback below takes them by move.
  // Without a callback the answer is NotMine, not a value of 0.
  command_calls.emplace_back(std::string(name), receiver, args);
  if (command) return command(name, receiver, std::move(args));
  return CommandResult{CommandResult::NotMine{}};
}

// Every lambda gets the same handle, so two of them cannot be told apart by it.
HostResult<ScriptValue> FakeHost::new_lambda_handle(const script::XExpr&) {
  return ScriptValue::ref(0xFE800000u);
}

void FakeHost::trace_statement(const script::Stmt& stmt) {
  // The variant's index picks the name, which needs STMT_NAMES to follow the order of the
  // statement variant's alternatives.
  traced.emplace_back(script::STMT_NAMES[stmt.v.index()].name);
}

bool FakeHost::take_stop_request() {
  // The count goes up on each ask, also past the end of the list. With stops {false, true} the
  // second ask stops the run and the third does not.
  std::size_t at = stop_asks++;
  return at < stops.size() && stops[at];
}

namespace {

// An empty entry uses up its turn: {nullopt, 5} gives nothing on the first call and 5 on the
// second. An empty queue also gives nothing, and stays as it is.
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
  // An id without an entry gives no answer; an entry with an empty list gives an empty list.
  if (it == items.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeHost::form_type(FormId id) {
  auto it = types.find(id);
  if (it == types.end()) return std::nullopt;
  return it->second;
}

void FakeHost::trace_call_context(std::string_view name, const CallReceiver& receiver, const script::XCall&) {
  traced_calls.emplace_back(std::string(name), receiver);
}

bool FakeHost::runs_without_reference(std::string_view name) {
  // The name is matched exactly as spelled, with no lower-casing.
  return no_reference_commands.contains(std::string(name));
}

std::optional<std::string> FakeHost::form_component_text(FormId id, std::int32_t index) {
  auto it = component_texts.find({id, index});
  if (it == component_texts.end()) return std::nullopt;
  return it->second;
}

std::string FakeHost::pronoun(FormId id, char32_t kind) {
  auto it = pronouns.find({id, kind});
  return it == pronouns.end() ? std::string() : it->second;
}

void FakeHost::record_call(std::string_view name, std::string_view argument, double answer) {
  recorded.emplace_back(std::string(name), std::string(argument), answer);
}

std::optional<std::uint16_t> FakeHost::local_var_index(std::string_view name) {
  auto it = local_names.find(ascii_lowercase(name));
  if (it == local_names.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeHost::local_var_name(const VarRef& var) {
  const auto* local = std::get_if<script::VarSlot::Local>(&var.var.v);
  // Globals, and locals reached through a reference, have no name here. If two names share an
  // index, the alphabetically first one is returned, in lower case as stored.
  if (local == nullptr || var.on) return std::nullopt;
  for (const auto& [name, index] : local_names) {
    if (index == local->index) return name;
  }
  return std::nullopt;
}

// A variable's index is its place in bindings, and a new one is added at the end: asking for a, b,
// a gives 0, 1, 0.
std::optional<std::uint64_t> FakeHost::var_binding_index(const VarRef& var) {
  VarKey k = key(var);
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (bindings[i] == k) return i;
  }
  bindings.push_back(k);
  return bindings.size() - 1;
}

void FakeHost::host_show_message_box(std::string_view text, std::vector<std::string> buttons) {
  message_boxes.emplace_back(std::string(text), std::move(buttons));
}

bool FakeHost::debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) {
  debug_calls.emplace_back(set, mode, index);
  // Mode 1 has a switch for each index, such as "mod 3"; the other modes share the one called
  // "unit" and ignore the index. With set empty nothing changes, and the current state is
  // returned.
  std::string name = mode == 1 ? "mod " + std::to_string(index) : "unit";
  if (set) {
    if (*set) debug_on.insert(name);
    else debug_on.erase(name);
  }
  return debug_on.contains(name);
}

HostResult<ScriptValue> FakeHost::call_function_value(const ScriptValue& callee, const CallReceiver& receiver,
                                                      std::vector<ScriptValue> args) {
  function_calls.emplace_back(callee, receiver, args);
  if (function) return function(callee, receiver, std::move(args));
  // Without a callback this is an error, where call_vanilla answers 0.
  return std::unexpected(std::string("no function to call"));
}

HostResult<void> FakeHost::set_function_value(ScriptValue value) {
  // A refused value is not recorded in function_values.
  if (!in_function) return std::unexpected(std::string("SetFunctionValue outside a user-defined function"));
  function_values.push_back(std::move(value));
  return {};
}

double FakeHost::random_unit() {
  if (randoms.empty()) return 0;
  double r = randoms.front();
  randoms.erase(randoms.begin());
  return r;
}

std::optional<FormId> FakeHost::resolve_form(FormId id) {
  // An entry in bases comes before the id's own type, and just one step is taken: the result is
  // not looked up again. An id in neither map gives nothing.
  if (auto it = bases.find(id); it != bases.end()) return it->second;
  if (types.contains(id)) return id;
  return std::nullopt;
}

std::optional<std::uint32_t> FakeHost::mod_index(std::string_view plugin) {
  auto it = mods.find(ascii_lowercase(plugin));
  if (it == mods.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeHost::mod_name(std::uint32_t index) {
  // The map runs from name to index, so the reverse needs a search. The name comes back as the
  // map's key, in lower case when the test entered it so for mod_index.
  for (const auto& [name, i] : mods) {
    if (i == index) return name;
  }
  return std::nullopt;
}

namespace {
// Returns a copy of the mapped value, so later changes to the map do not affect an answer already
// given.
template <class M, class K>
auto found(const M& map, const K& key) -> std::optional<typename M::mapped_type> {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::optional<ScriptValue> FakeHost::form_field(FormId id, std::string_view tag, std::string_view path) {
  // Tag and path must match the stored key letter for letter, unlike the names of game settings
  // and actor values, which are lower-cased first.
  return found(fields, std::tuple{id, std::string(tag), std::string(path)});
}

std::optional<ScriptValue> FakeHost::last_hit(FormId actor, std::string_view field, std::uint64_t index) {
  return found(hits, std::tuple{actor, std::string(field), index});
}

std::optional<std::string> FakeHost::body_part_name(FormId id, std::int64_t part) {
  return found(body_parts, std::pair{id, part});
}

std::optional<ScriptValue> FakeHost::host_game_setting(std::string_view name) {
  return found(settings, ascii_lowercase(name));
}

std::optional<std::string> FakeHost::indexed_text(FormId quest, std::int32_t index) {
  return found(objectives, std::pair{quest, index});
}

std::optional<std::uint16_t> FakeHost::actor_value_code(std::string_view text) {
  return found(actor_values, ascii_lowercase(text));
}

HostResult<ScriptValue> FakeHost::event_request(EventRequest request) {
  // The request is copied, not moved, because the callback below still reads it.
  event_requests.push_back(request);
  if (events) return events(request);
  return ScriptValue::num(0);
}

}  // namespace ziz::testing
