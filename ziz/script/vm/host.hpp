#pragma once
// What a running script may ask of the game. The interpreter keeps no game
// state: every variable, built-in call, command, name and array store comes
// through one host per run. The game implements it over its state; tests use
// a fake that keeps variables in maps.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::script {

// A host operation's failure text.
template <class T>
using HostResult = std::expected<T, std::string>;

// The calling reference as the script wrote it.
struct CallReceiver {
  struct None { friend bool operator==(const None&, const None&) = default; };
  struct Ref { FormId id = 0; friend bool operator==(const Ref&, const Ref&) = default; };
  struct Num { double value = 0; friend bool operator==(const Num&, const Num&) = default; };
  std::variant<None, Ref, Num> v;
  friend bool operator==(const CallReceiver&, const CallReceiver&) = default;
};

// One argument as a built-in function of the game receives it.
struct CallArg {
  struct Number {
    bool is_ref = false;
    FormId form_id = 0;
    double value = 0;
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct Code { std::uint16_t value = 0; friend bool operator==(const Code&, const Code&) = default; };
  struct Axis { char letter = 'X'; friend bool operator==(const Axis&, const Axis&) = default; };
  struct Text { std::string text; friend bool operator==(const Text&, const Text&) = default; };
  // The variables after a compiled format string, evaluated.
  struct List { std::vector<Value> values; friend bool operator==(const List&, const List&) = default; };
  struct Int32 { std::int32_t value = 0; friend bool operator==(const Int32&, const Int32&) = default; };
  std::variant<Number, Code, Axis, Text, List, Int32> v;
  friend bool operator==(const CallArg&, const CallArg&) = default;
};

// What a command by name answers: a value, its failure text, or that the
// name is not one the host knows.
struct CommandResult {
  struct NotMine { friend bool operator==(const NotMine&, const NotMine&) = default; };
  struct Failed { std::string text; friend bool operator==(const Failed&, const Failed&) = default; };
  std::variant<ScriptValue, Failed, NotMine> v;
  friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // Variables; one never written reads as the number 0.
  virtual HostResult<Value> get_var(const VarRef& var) = 0;
  virtual HostResult<void> set_var(const VarRef& var, Value value) = 0;
  // 0 ordinary, 1 "string_var", anything else "array_var".
  virtual std::uint32_t var_kind(const VarRef& var) = 0;
  // Entry `slot` (from 1) of the unit's reference list.
  virtual HostResult<Value> ref_slot(std::uint16_t slot) = 0;

  virtual HostResult<Value> call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                         const std::vector<CallArg>& args) = 0;
  virtual CommandResult call_command(std::string_view name, const CallReceiver& receiver,
                                     std::vector<ScriptValue> args) = 0;
  virtual HostResult<ScriptValue> new_lambda_handle(const XExpr& lambda) = 0;

  // A non-fatal error of the running script.
  virtual void warn(const VmError& error) = 0;
  virtual void trace_statement(const Stmt& stmt) = 0;
  virtual bool take_stop_request() = 0;
  virtual std::optional<std::uint32_t> take_pending_jump() = 0;
  // The amount a waiting command asked for, taken once.
  virtual std::optional<std::uint32_t> take_pending_wait() = 0;
  // Shared by every run nested in the outermost one; null when there is none.
  virtual std::uint64_t* shared_step_counter() = 0;
  // Lent for one operation; null when the host has no extender values.
  virtual ArrayStore* arrays() = 0;

  virtual std::optional<std::string> form_name(FormId id) = 0;
  virtual std::optional<std::vector<FormId>> items_of(FormId id) = 0;
  virtual std::optional<std::string> form_type(FormId id) = 0;
};

}  // namespace ziz::script
