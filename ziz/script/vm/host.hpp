#pragma once
// What a running script may ask of the game. The interpreter keeps no game
// state: every variable, built-in call, command, name and array store comes
// through one host per run. The game implements it over its state; tests use
// a fake that keeps variables in maps.
//
// The operations stand in the order of the game's host table. Beyond it come
// the wait of the running statement and the function families by name that
// a host may answer with the interpreter's help (the JIP LN functions, the
// regular-expression functions and the auxiliary string maps): they need the
// game's data, so the game provides them.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::script {

struct VmContext;

// A host operation's failure text.
template <class T>
using HostResult = Expected<T, std::string>;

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
  // The whole character, as the compiled call holds it: a letter beyond one
  // byte must not pass for X, Y or Z.
  struct Axis { char32_t letter = U'X'; friend bool operator==(const Axis&, const Axis&) = default; };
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

// An extender event request, in the order of its tags (0 SetEventHandler,
// SetEventHandlerAlt being the same with `alt`; 1 RemoveEventHandler;
// 2 DispatchEvent; 3 DispatchEventAlt; 4 GetCurrentEventName; 5 a JIP LN
// event handler; 6 a JIP LN main-loop callback). The registrations of 5 and
// 6 ask the game to note the registering script.
struct EventRequest {
  using Filters = std::vector<std::pair<ScriptValue, ScriptValue>>;
  struct SetHandler {
    std::string event;
    ScriptValue handler;
    Filters filters;
    bool alt = false;
    friend bool operator==(const SetHandler&, const SetHandler&) = default;
  };
  struct RemoveHandler {
    std::string event;
    ScriptValue handler;
    Filters filters;
    friend bool operator==(const RemoveHandler&, const RemoveHandler&) = default;
  };
  struct Dispatch {
    std::string event;
    std::optional<ScriptValue> argument;
    std::optional<std::string> sender;
    friend bool operator==(const Dispatch&, const Dispatch&) = default;
  };
  struct DispatchAlt {
    CallReceiver receiver;
    std::string event;
    std::vector<ScriptValue> arguments;
    friend bool operator==(const DispatchAlt&, const DispatchAlt&) = default;
  };
  struct CurrentEventName { friend bool operator==(const CurrentEventName&, const CurrentEventName&) = default; };
  // A JIP LN handler of a named game event (the SetOn...EventHandler family).
  struct JipHandler {
    bool add = true;
    ScriptValue callback;
    std::string event;  // lower case
    std::vector<ScriptValue> filters;
    friend bool operator==(const JipHandler&, const JipHandler&) = default;
  };
  // A callable the game calls from its main loop (SetGameMainLoopCallback).
  struct MainLoopCallback {
    bool add = true;
    std::uint32_t mode = 3;
    std::uint64_t interval = 1;  // at least 1
    CallReceiver receiver;
    ScriptValue callback;
    friend bool operator==(const MainLoopCallback&, const MainLoopCallback&) = default;
  };
  std::variant<SetHandler, RemoveHandler, Dispatch, DispatchAlt, CurrentEventName, JipHandler, MainLoopCallback> v;
  friend bool operator==(const EventRequest&, const EventRequest&) = default;
};

// The run's own variables when the host keeps them in one block, by index:
// `kinds` holds what var_kind answers for each (0 ordinary, 1 string
// variable, 2 array variable), FRAME_INTEGER for an ordinary one that keeps
// what is written as a script integer (integer_value), or FRAME_BY_HOST
// for one whose reads or writes the host must see. Each write through the
// block sets the variable's byte of `written`, when the host gives one, so
// that it knows what to store.
inline constexpr std::uint8_t FRAME_INTEGER = 3;
inline constexpr std::uint8_t FRAME_BY_HOST = 0xFF;
struct VarFrame {
  std::span<Value> values;
  std::span<const std::uint8_t> kinds;
  std::span<std::uint8_t> written;
  // Set when the host takes the block back in the middle of a run (game code
  // gave the instance another script, or dropped it): code prepared over
  // the block's slots then goes through the host like the tree.
  bool withdrawn = false;
};

// Where a host keeps its stop, jump and wait requests, for the interpreter
// to look at between statements: while one is clear, taking it would give
// nothing and leave it clear, so it is not asked for. The places stay for
// the host's life, and each take_ call still takes a request that is set.
struct PendingRequests {
  const bool* stop = nullptr;
  const std::optional<std::uint32_t>* jump = nullptr;
  const std::optional<std::uint32_t>* wait = nullptr;
};

// A variable's read: its stored value, or a failure. Its 16 bytes, trivially
// copied, come back in registers where the calling convention allows (the
// System V one does; Windows x64 passes them through memory, still a third
// of a result holding a text), as a read inside a loop pass wants; a
// failure's text stays with the host until the interpreter, seeing the
// failure, takes it.
class [[nodiscard]] VarRead {
 public:
  VarRead(Value value) : value_(value) {}  // NOLINT
  explicit operator bool() const { return value_.tag != FAILED; }
  // The value of a read that did not fail.
  Value operator*() const { return value_; }
  const Value* operator->() const { return &value_; }

 private:
  friend class ScriptHost;
  static constexpr std::uint32_t FAILED = 0xFFFFFFFF;
  VarRead() : value_{FAILED, 0, 0} {}
  Value value_;
};
static_assert(sizeof(VarRead) == 16 && std::is_trivially_copyable_v<VarRead>);

// Whether a variable's write was stored; a failure's text waits with the
// host as a read's does.
class [[nodiscard]] VarWrite {
 public:
  static VarWrite stored() { return VarWrite(true); }
  explicit operator bool() const { return stored_; }

 private:
  friend class ScriptHost;
  explicit VarWrite(bool stored) : stored_(stored) {}
  bool stored_;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // Variables; one never written reads as the number 0. A failure is given
  // with var_read_failed or var_write_failed, its text then taken once
  // with take_var_failure.
  virtual VarRead get_var(const VarRef& var) = 0;
  virtual VarWrite set_var(const VarRef& var, Value value) = 0;
  std::string take_var_failure() { return std::exchange(var_failure_, std::string()); }
  // Entry `slot` (from 1) of the unit's reference list.
  virtual HostResult<Value> ref_slot(std::uint16_t slot) = 0;
  // A built-in function by opcode: a number or a reference, or, for an
  // extender command that shares the opcode, the text or array it answers.
  virtual HostResult<ScriptValue> call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                               const std::vector<CallArg>& args) = 0;
  // A non-fatal error of the running script.
  virtual void warn(const VmError& error) = 0;
  // A command met a receiver that names no reference; the interpreter has
  // already decided what the call gives.
  virtual void trace_call_context(std::string_view name, const CallReceiver& receiver, const XCall& call) = 0;
  // The commands the host runs itself with no receiver (KillAll, AdvLevel ...).
  virtual bool runs_without_reference(std::string_view name) = 0;
  virtual void trace_statement(const Stmt& stmt) = 0;
  virtual bool take_stop_request() = 0;
  // Shared by every run nested in the outermost one; null when there is none.
  // It stays the same while a statement list runs: the list asks once.
  virtual std::uint64_t* shared_step_counter() = 0;
  // 0 ordinary, 1 "string_var", anything else "array_var".
  virtual std::uint32_t var_kind(const VarRef& var) = 0;
  // Null when the host has no extender values. It stays the same while a
  // statement list runs: the sweeps after the list's statements ask once.
  virtual ArrayStore* arrays() = 0;
  virtual std::optional<std::string> form_name(FormId id) = 0;
  // An indexed text of a form: ammunition names, faction rank titles.
  virtual std::optional<std::string> form_component_text(FormId id, std::int32_t index) = 0;
  // The object ('o'), possessive ('p') or subject ('s') pronoun; empty when none applies.
  virtual std::string pronoun(FormId id, char32_t kind) = 0;
  // One console line of the running script.
  virtual void print(std::string_view text) = 0;
  // An answer a plugin query gave, for the call recorder.
  virtual void record_call(std::string_view name, std::string_view argument, double answer) = 0;
  // A script error that does not stop the script ("Script error in ...").
  virtual void script_error(std::string_view text) = 0;
  virtual CommandResult call_command(std::string_view name, const CallReceiver& receiver,
                                     std::vector<ScriptValue> args) = 0;
  // The key that keeps one plugin's JIP LN values apart from another's; none
  // for the console and the other units made at run time.
  virtual std::optional<std::string> unit_mod_key() = 0;
  // The reference that owns the running unit.
  virtual std::optional<FormId> unit_owner_ref() = 0;
  // The running script's declared variables by name (ASCII case ignored), and back.
  virtual std::optional<std::uint16_t> local_var_index(std::string_view name) = 0;
  virtual std::optional<std::string> local_var_name(const VarRef& var) = 0;
  // A position that names the same variable for the game's lifetime.
  virtual std::optional<std::uint64_t> var_binding_index(const VarRef& var) = 0;
  // The value a JIP LN message box hands back through its callback; the game
  // keeps it with the pending box and reads it back never.
  virtual void set_pending_callback(std::optional<ScriptValue> value) = 0;
  // Without buttons a plain message.
  virtual void host_show_message_box(std::string_view text, std::vector<std::string> buttons) = 0;
  // A debug switch: mode 1 names the plugin at load-order position `index`,
  // any other mode the running unit; `set` is applied first.
  virtual bool debug_mode(std::optional<bool> set, std::uint32_t mode, std::uint32_t index) = 0;
  // A user-defined function (its script form) or a lambda handle.
  virtual HostResult<ScriptValue> call_function_value(const ScriptValue& callee, const CallReceiver& receiver,
                                                      std::vector<ScriptValue> args) = 0;
  // The result of the innermost user-defined-function call.
  virtual HostResult<void> set_function_value(ScriptValue value) = 0;
  virtual std::optional<FormId> udf_caller_ref() = 0;
  virtual std::optional<std::vector<FormId>> items_of(FormId id) = 0;
  // Uniform in [0, 1), from the game's one seeded generator.
  virtual double random_unit() = 0;
  virtual std::optional<std::string> form_type(FormId id) = 0;
  // The base form of a reference, or the form itself.
  virtual std::optional<FormId> resolve_form(FormId id) = 0;
  // A plugin's load-order position, names compared without ASCII case.
  virtual std::optional<std::uint32_t> mod_index(std::string_view plugin) = 0;
  virtual std::optional<std::string> mod_name(std::uint32_t index) = 0;
  // A field of the form's record ("DATA", "speed"; an empty path names the
  // subrecord's whole value), the game's field edits first.
  virtual std::optional<ScriptValue> form_field(FormId id, std::string_view tag, std::string_view path) = 0;
  // A field of the actor's last hit ("attacker", "health", "flag", "3d" ...).
  virtual std::optional<ScriptValue> last_hit(FormId actor, std::string_view field, std::uint64_t index) = 0;
  // The name of a body part of a body-part-data form.
  virtual std::optional<std::string> body_part_name(FormId id, std::int64_t part) = 0;
  // A game setting: a number or a text.
  virtual std::optional<ScriptValue> host_game_setting(std::string_view name) = 0;
  // The display text of a quest objective.
  virtual std::optional<std::string> indexed_text(FormId quest, std::int32_t index) = 0;
  virtual std::optional<FormId> self_ref() = 0;
  // The actor-value code a text names: a number or an actor-value name.
  virtual std::optional<std::uint16_t> actor_value_code(std::string_view text) = 0;
  // True the first time the running unit asks (GetGameLoaded: false,
  // GetGameRestarted: true).
  virtual bool first_time(bool restarted) = 0;
  virtual HostResult<ScriptValue> event_request(EventRequest request) = 0;
  virtual HostResult<ScriptValue> new_lambda_handle(const XExpr& lambda) = 0;
  virtual std::optional<std::uint32_t> take_pending_jump() = 0;
  // The amount a waiting command asked for, taken once.
  virtual std::optional<std::uint32_t> take_pending_wait() = 0;
  // The run's own variables in one block, read and written in place of
  // get_var and set_var; it stays where it is for the whole run. None when
  // the host keeps them otherwise.
  virtual VarFrame* var_frame() { return nullptr; }
  // None when every request must be asked for with its take_ call.
  virtual std::optional<PendingRequests> pending_requests() { return std::nullopt; }
  // The run's outermost statement list or expression has ended: what was
  // written through the block is the host's to store where it keeps it.
  virtual void store_var_frame() {}

  // The function families by name the game provides; a host without them
  // answers none, and the call goes on as for a name no family knows.
  using FamilyAnswer = VmResult<std::optional<ScriptValue>>;
  // The names the script library tags "JIP" or "LU".
  virtual FamilyAnswer jip_functions(VmContext&, std::string_view /*lower_name*/, const XCall&) {
    return std::optional<ScriptValue>();
  }
  // "validateregex".
  virtual FamilyAnswer regex_functions(VmContext&, std::string_view /*lower_name*/, const XCall&) {
    return std::optional<ScriptValue>();
  }
  // The names that begin with "auxstringmaparray".
  virtual FamilyAnswer aux_string_map_functions(VmContext&, std::string_view /*lower_name*/, const XCall&) {
    return std::optional<ScriptValue>();
  }

 protected:
  VarRead var_read_failed(std::string text) {
    var_failure_ = std::move(text);
    return VarRead();
  }
  VarWrite var_write_failed(std::string text) {
    var_failure_ = std::move(text);
    return VarWrite(false);
  }

 private:
  // The text of the last get_var or set_var that failed and whose failure
  // has not been taken.
  std::string var_failure_;
};

}  // namespace ziz::script
