#pragma once
// A script host for interpreter tests: variables in maps, answers from
// tables, and a record of what the run asked of it.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ziz/script/vm/host.hpp"

namespace ziz::script {
// Readable values in test failures.
void PrintTo(const ScriptValue& value, std::ostream* os);
void PrintTo(const VmError& error, std::ostream* os);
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
using script::FormId;
using script::HostResult;
using script::ScriptValue;
using script::Value;
using script::VarRef;
using script::VmError;

// A local variable of the running script.
VarRef local_var(std::uint16_t index);

class FakeHost : public script::ScriptHost {
 public:
  using VarKey = std::tuple<std::uint32_t, bool, std::uint32_t>;
  static VarKey key(const VarRef& var);

  std::map<VarKey, Value> vars;
  std::map<VarKey, std::uint32_t> kinds;  // 1 string_var, 2 array_var
  std::map<VarKey, std::string> failing_vars;  // get_var and set_var fail with the text
  std::map<std::uint16_t, Value> slots;
  std::map<FormId, std::string> names;
  std::map<FormId, std::vector<FormId>> items;
  std::map<FormId, std::string> types;
  std::optional<ArrayStore> store = ArrayStore{};
  std::optional<std::uint64_t> shared;  // the shared step counter, when given
  std::function<HostResult<Value>(std::uint16_t, const CallReceiver&, const std::vector<CallArg>&)> vanilla;
  std::function<CommandResult(std::string_view, const CallReceiver&, std::vector<ScriptValue>)> command;

  // What the run did.
  std::vector<VmError> warnings;
  std::vector<std::string> traced;  // statement variant names
  std::vector<std::tuple<std::uint16_t, CallReceiver, std::vector<CallArg>>> vanilla_calls;
  std::vector<std::tuple<std::string, CallReceiver, std::vector<ScriptValue>>> command_calls;
  std::vector<std::optional<std::uint32_t>> waits;  // taken from the front, one per statement
  std::vector<std::optional<std::uint32_t>> jumps;  // likewise
  std::vector<bool> stops;                          // answered in turn; false past the end
  std::size_t stop_asks = 0;

  // Convenience for fixtures.
  void declare(const VarRef& var, std::uint32_t kind) { kinds[key(var)] = kind; }
  Value var(const VarRef& v) const;
  ArrayStore& arrays_ref() { return *store; }

  HostResult<Value> get_var(const VarRef& var) override;
  HostResult<void> set_var(const VarRef& var, Value value) override;
  std::uint32_t var_kind(const VarRef& var) override;
  HostResult<Value> ref_slot(std::uint16_t slot) override;
  HostResult<Value> call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                 const std::vector<CallArg>& args) override;
  CommandResult call_command(std::string_view name, const CallReceiver& receiver,
                             std::vector<ScriptValue> args) override;
  HostResult<ScriptValue> new_lambda_handle(const script::XExpr& lambda) override;
  void warn(const VmError& error) override { warnings.push_back(error); }
  void trace_statement(const script::Stmt& stmt) override;
  bool take_stop_request() override;
  std::optional<std::uint32_t> take_pending_jump() override;
  std::optional<std::uint32_t> take_pending_wait() override;
  std::uint64_t* shared_step_counter() override { return shared ? &*shared : nullptr; }
  ArrayStore* arrays() override { return store ? &*store : nullptr; }
  std::optional<std::string> form_name(FormId id) override;
  std::optional<std::vector<FormId>> items_of(FormId id) override;
  std::optional<std::string> form_type(FormId id) override;
};

}  // namespace ziz::testing
