/*
 * Stands in for the game when a test runs a script: the test fills the public fields, the run
 * calls the overrides, and the test then reads what they recorded. Answers come from maps, from
 * queues used up in turn, or from callbacks, and a field left untouched has a default answer. Some
 * fields work both ways, such as vars, the array store and debug_on, which the run changes and the
 * test may set beforehand. The state lasts as long as the object, so a second run on the same host
 * goes on from where the first one left it.
 */
#pragma once
// A script host for interpreter tests: variables in maps, answers from
// tables, and a record of what the run asked of it.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/script/vm/host.hpp"

namespace ziz::script {
// Readable values in test failures.
void PrintTo(const ScriptValue& value, std::ostream* os);
void PrintTo(const VmError& error, std::ostream* os);
// Comes after the two overloads above because it passes errors and script values on to them.
// Results of another type print a fixed phrase, so T needs no printer of its own.
template <class T>
void PrintTo(const VmResult<T>& r, std::ostream* os) {
  if (!r) return PrintTo(r.error(), os);
  if constexpr (std::is_same_v<T, ScriptValue>) PrintTo(*r, os);
  else *os << "a value";
}
}  // namespace ziz::script

namespace ziz::testing {

using script::ArrayStore;
using script::CallArg;
using script::CallReceiver;
using script::CommandResult;
using script::EventRequest;
using script::FormId;
using script::HostResult;
using script::ScriptValue;
using script::Value;
using script::VarRead;
using script::VarRef;
using script::VarWrite;
using script::VmError;

// A local variable of the running script.
VarRef local_var(std::uint16_t index);

// Fields down to actor_values are mostly what the test supplies, and those after them mostly what
// the run leaves behind. The queues waits, jumps and stops stand among the latter, though the test
// fills them.
class FakeHost : public script::ScriptHost {
 public:
  using VarKey = std::tuple<std::uint32_t, bool, std::uint32_t>;
  // Use this to fill the maps below, as in failing_vars[FakeHost::key(local_var(1))], so that the
  // entry is the one get_var and set_var look for.
  static VarKey key(const VarRef& var);

  std::map<VarKey, Value> vars;
  // Filled through declare; a variable without an entry has kind 0.
  std::map<VarKey, std::uint32_t> kinds;  // 1 string_var, 2 array_var
  std::map<VarKey, std::string> failing_vars;  // get_var and set_var fail with the text
  // Reading a slot that is not in the map fails with a text naming the slot.
  std::map<std::uint16_t, Value> slots;
  std::map<FormId, std::string> names;
  std::map<FormId, std::vector<FormId>> items;
  // Also decides which forms exist for resolve_form: an id with a type here resolves even without
  // an entry in bases.
  std::map<FormId, std::string> types;
  // Reset it to run without arrays: arrays() then returns null. Do not call arrays_ref() after
  // that, as it dereferences the optional unchecked.
  std::optional<ArrayStore> store = ArrayStore{};
  // The run gets a pointer to the number held here, so its changes can be read from this field
  // afterwards.
  std::optional<std::uint64_t> shared;  // the shared step counter, when given
  // These four callbacks give the answers to calls and events. Left empty, vanilla calls and
  // events answer 0, commands answer NotMine, and function calls fail.
  std::function<HostResult<ScriptValue>(std::uint16_t, const CallReceiver&, const std::vector<CallArg>&)> vanilla;
  std::function<CommandResult(std::string_view, const CallReceiver&, std::vector<ScriptValue>)> command;
  std::function<HostResult<ScriptValue>(const ScriptValue&, const CallReceiver&, std::vector<ScriptValue>)> function;
  std::function<HostResult<ScriptValue>(const EventRequest&)> events;
  // The function families by name: ("jip", "regex" or "strmap", lower-case name).
  std::function<FamilyAnswer(std::string_view, std::string_view)> families;
  std::set<std::string> no_reference_commands;  // runs_without_reference answers yes
  std::map<std::pair<FormId, std::int32_t>, std::string> component_texts;
  std::map<std::pair<FormId, char32_t>, std::string> pronouns;
  // Lookups lower-case the name they are given but not the keys, so a key with a capital letter is
  // never found.
  std::map<std::string, std::uint16_t> local_names;  // lower case -> index
  std::map<FormId, FormId> bases;                     // resolve_form; other ids resolve to themselves when typed
  std::map<std::string, std::uint32_t> mods;          // lower case -> load-order position
  std::optional<FormId> owner_ref, caller_ref, self;
  bool in_function = false;  // set_function_value refuses outside a user-defined function
  // Answers are removed as they are given: {0.25, 0.5} yields 0.25, 0.5, then 0 from there on.
  std::vector<double> randoms;  // random_unit answers in turn, then 0
  // Changed by debug_mode as well, so a switch the test puts here can be turned off by the run.
  std::set<std::string> debug_on;  // "unit", or "mod <index>"
  std::optional<std::string> mod_key;
  std::map<std::tuple<FormId, std::string, std::string>, ScriptValue> fields;  // form_field
  std::map<std::tuple<FormId, std::string, std::uint64_t>, ScriptValue> hits;  // last_hit
  std::map<std::pair<FormId, std::int64_t>, std::string> body_parts;
  std::map<std::string, ScriptValue> settings;  // lower case
  std::map<std::pair<FormId, std::int32_t>, std::string> objectives;
  std::map<std::string, std::uint16_t> actor_values;  // lower case

  // What the run did.
  std::vector<std::pair<std::string, CallReceiver>> traced_calls;
  std::vector<std::string> printed;
  std::vector<std::string> script_errors;
  std::vector<std::tuple<std::string, std::string, double>> recorded;
  std::vector<std::pair<std::string, std::vector<std::string>>> message_boxes;
  // Holds queries too; those have an empty first element.
  std::vector<std::tuple<std::optional<bool>, std::uint32_t, std::uint32_t>> debug_calls;
  // Holds calls that failed as well, including those made with no callback set.
  std::vector<std::tuple<ScriptValue, CallReceiver, std::vector<ScriptValue>>> function_calls;
  std::vector<EventRequest> event_requests;
  std::vector<ScriptValue> function_values;  // set_function_value, in order
  // An empty element means that the callback was set to nothing, which differs from no element at
  // all.
  std::vector<std::optional<ScriptValue>> callbacks;  // set_pending_callback, in order
  // The positions are the indices already handed to the run, so elements must not be removed or
  // reordered while it goes on.
  std::vector<VarKey> bindings;              // var_binding_index positions
  std::set<bool> first_asked;

  std::vector<VmError> warnings;
  std::vector<std::string> traced;  // statement variant names
  std::vector<std::tuple<std::uint16_t, CallReceiver, std::vector<CallArg>>> vanilla_calls;
  std::vector<std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>> command_calls;
  // An empty element stands for a statement without a wait: {nullopt, 30} has no wait the first
  // time and 30 the second.
  std::vector<std::optional<std::uint32_t>> waits;  // taken from the front, one per statement
  std::vector<std::optional<std::uint32_t>> jumps;  // likewise
  std::vector<bool> stops;                          // answered in turn; false past the end
  // The next position in stops, and also the number of times the run has asked, which may exceed
  // the length of the list.
  std::size_t stop_asks = 0;

  // Convenience for fixtures.
  void declare(const VarRef& var, std::uint32_t kind) { kinds[key(var)] = kind; }
  Value var(const VarRef& v) const;
  ArrayStore& arrays_ref() { return *store; }

  VarRead get_var(const VarRef& var) override;
  VarWrite set_var(const VarRef& var, Value value) override;
  HostResult<Value> ref_slot(std::uint16_t slot) override;
  HostResult<ScriptValue> call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                       const std::vector<CallArg>& args) override;
  void warn(const VmError& error) override { warnings.push_back(error); }
  void trace_call_context(std::string_view name, const CallReceiver& receiver, const script::XCall& call) override;
  bool runs_without_reference(std::string_view name) override;
  void trace_statement(const script::Stmt& stmt) override;
  bool take_stop_request() override;
  // Points into this object, so the pointer must not outlive the host. Null means that no shared
  // counter was given.
  std::uint64_t* shared_step_counter() override { return shared ? &*shared : nullptr; }
  std::uint32_t var_kind(const VarRef& var) override;
  // Callers must allow for null, which is returned when the test has reset the store.
  ArrayStore* arrays() override { return store ? &*store : nullptr; }
  std::optional<std::string> form_name(FormId id) override;
  std::optional<std::string> form_component_text(FormId id, std::int32_t index) override;
  std::string pronoun(FormId id, char32_t kind) override;
  void print(std::string_view text) override { printed.emplace_back(text); }
  void record_call(std::string_view name, std::string_view argument, double answer) override;
  void script_error(std::string_view text) override { script_errors.emplace_back(text); }
  CommandResult call_command(std::string_view name, const CallReceiver& receiver,
                             std::vector<ScriptValue> args) override;
  std::optional<std::string> unit_mod_key() override { return mod_key; }
  std::optional<FormId> unit_owner_ref() override { return owner_ref; }
  std::optional<std::uint16_t> local_var_index(std::string_view name) override;
  std::optional<std::string> local_var_name(const VarRef& var) override;
  std::optional<std::uint64_t> var_binding_index(const VarRef& var) override;
  void set_pending_callback(std::optional<ScriptValue> value) override { callbacks.push_back(std::move(value)); }
  void host_show_message_box(std::string_view text, std::vector<std::string> buttons) override;
  bool debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) override;
  HostResult<ScriptValue> call_function_value(const ScriptValue& callee, const CallReceiver& receiver,
                                              std::vector<ScriptValue> args) override;
  HostResult<void> set_function_value(ScriptValue value) override;
  std::optional<FormId> udf_caller_ref() override { return caller_ref; }
  std::optional<std::vector<FormId>> items_of(FormId id) override;
  double random_unit() override;
  std::optional<std::string> form_type(FormId id) override;
  std::optional<FormId> resolve_form(FormId id) override;
  std::optional<std::uint32_t> mod_index(std::string_view plugin) override;
  std::optional<std::string> mod_name(std::uint32_t index) override;
  std::optional<ScriptValue> form_field(FormId id, std::string_view tag, std::string_view path) override;
  std::optional<ScriptValue> last_hit(FormId actor, std::string_view field, std::uint64_t index) override;
  std::optional<std::string> body_part_name(FormId id, std::int64_t part) override;
  std::optional<ScriptValue> host_game_setting(std::string_view name) override;
  std::optional<std::string> indexed_text(FormId quest, std::int32_t index) override;
  std::optional<FormId> self_ref() override { return self; }
  std::optional<std::uint16_t> actor_value_code(std::string_view text) override;
  // insert reports whether the value was new, so each of the two flags gets one yes: false gives
  // true, false again gives false, and true then still gives true.
  bool first_time(bool restarted) override { return first_asked.insert(restarted).second; }
  HostResult<ScriptValue> event_request(EventRequest request) override;
  HostResult<ScriptValue> new_lambda_handle(const script::XExpr& lambda) override;
  std::optional<std::uint32_t> take_pending_jump() override;
  std::optional<std::uint32_t> take_pending_wait() override;
  // The three function families share one callback, told apart by the first argument. The context
  // and the call are dropped, so a test can choose its answer by family and name but not by
  // arguments.
  FamilyAnswer jip_functions(script::VmContext&, std::string_view name, const script::XCall&) override {
    return family("jip", name);
  }
  FamilyAnswer regex_functions(script::VmContext&, std::string_view name, const script::XCall&) override {
    return family("regex", name);
  }
  FamilyAnswer aux_string_map_functions(script::VmContext&, std::string_view name, const script::XCall&) override {
    return family("strmap", name);
  }

 private:
  FamilyAnswer family(std::string_view which, std::string_view name) {
    if (families) return families(which, name);
    // With no callback the answer is an empty optional: no value, but not an error either.
    return std::optional<ScriptValue>();
  }
};

}  // namespace ziz::testing
