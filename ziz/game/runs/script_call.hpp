#pragma once
// The call record and the evaluated arguments that every built-in script
// function receives, the shape of its handler, and the shared argument
// accessors with their conversions and messages.
//
// An accessor that meets an argument of another kind than it wants notes an
// argument mismatch in a list kept per thread; the dispatcher takes that list
// out around each handler call and reports what the call noted.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Who called a built-in function, and on what.
struct ScriptCall {
  std::optional<FormId> receiver;    // named in front of the function with a dot
  std::optional<FormId> self_ref;    // the running script's own reference
  std::optional<FormId> action_ref;  // what activated the running script
  std::optional<FormId> quest;       // the quest the running script belongs to
  std::shared_ptr<const std::string> unit_name;  // the running unit, for reports
  // The running script instance's variable and timer key; none for a
  // function or lambda frame, a global frame, a condition or the console.
  std::optional<InstanceOwner> var_owner;
  // The running unit's plugin key, which keys the extender commands'
  // per-plugin data; none for the console, a condition and the script
  // runner. Set only for a call that may reach an extender command.
  std::optional<std::string> mod_key;
  std::uint16_t opcode = 0;
  bool is_condition = false;

  std::string_view unit() const { return unit_name ? std::string_view(*unit_name) : std::string_view(); }
};

// One evaluated argument: a number or reference, a code, an axis letter, a
// text, the variables of a message, or a 32-bit integer. The interpreter
// builds them, so the game takes its type as it stands.
using CallArg = script::CallArg;
using CallArgs = std::span<const CallArg>;

// What a handler yields: a number, or a reference.
struct CallValue {
  bool is_ref = false;
  FormId id = 0;
  double number = 0;

  static constexpr CallValue num(double x) { return CallValue{false, 0, x}; }
  static constexpr CallValue ref(FormId id) { return CallValue{true, id, 0}; }
  static constexpr CallValue yes_no(bool b) { return num(b ? 1.0 : 0.0); }
  // The value as a number: a reference gives its id.
  constexpr double as_number() const { return is_ref ? static_cast<double>(id) : number; }
  friend bool operator==(const CallValue&, const CallValue&) = default;
};

// A handler's value as the interpreter holds it, and back: a text or an
// array, which only an extender command answers, counts the number 0.
inline script::ScriptValue script_value_of(const CallValue& v) {
  return v.is_ref ? script::ScriptValue::ref(v.id) : script::ScriptValue::num(v.number);
}
inline CallValue call_value_of(const script::ScriptValue& v) {
  if (const auto* r = v.as_ref()) return CallValue::ref(r->id);
  if (const auto* n = v.as_num()) return CallValue::num(n->value);
  return CallValue::num(0);
}

using CallResult = Result<CallValue>;

// A handler never aborts the run on bad input: it yields an error text.
using FunctionHandler = CallResult (*)(Game& game, const ScriptCall& call, CallArgs args);

// One noted argument mismatch.
struct ArgMismatch {
  std::string found;     // the kind name of the argument that was there
  std::string expected;  // "number", "form", "code", "axis" or "string"
  std::size_t index = 0;  // from 0
  friend bool operator==(const ArgMismatch&, const ArgMismatch&) = default;
};

// The kind name an argument reports in mismatches: "number", "ref", "code",
// "axis", "string", "message variables" or "int32".
std::string_view arg_kind_name(const CallArg& arg);

// ---- the receiver rule -----------------------------------------------------------

inline constexpr std::string_view NO_CALLING_REFERENCE = "no calling reference";

// The reference a function acts on: the receiver, else the script's own.
inline std::optional<FormId> calling_ref(const ScriptCall& call) {
  return call.receiver ? call.receiver : call.self_ref;
}
Result<FormId> required_calling_ref(const ScriptCall& call);

// ---- argument accessors (index from 0; messages count from 1) -------------------

// A value's number (a reference's id), a code, or an int32; any other kind
// notes a mismatch. Both that and a missing argument fail "parameter {} is
// missing".
Result<double> arg_number(CallArgs args, std::size_t i);
double arg_number_or(CallArgs args, std::size_t i, double fallback);

// A string argument's text, valid for the call.
Result<std::string_view> arg_string(CallArgs args, std::size_t i);

// Axis 0 (X), 1 (Y) or 2 (Z) from an axis letter, a code or a number taken
// as a character; lower case counts as upper case.
Result<std::uint8_t> arg_axis(CallArgs args, std::size_t i);

// The code rule: a code, or a value's number saturated to 16 bits.
Result<std::uint16_t> arg_code(CallArgs args, std::size_t i);

// The form rule: a non-zero reference, or an integral number from 1 to
// 4294967295; none otherwise (another kind also notes a mismatch).
std::optional<FormId> arg_optional_form(CallArgs args, std::size_t i);
// The same for a form the handler requires: "parameter {} is not a form".
Result<FormId> arg_form(CallArgs args, std::size_t i);

// Notes a mismatch of the argument at `i` in the calling thread's list;
// nothing when `i` lies beyond the list or the same mismatch is there.
void note_arg_mismatch(CallArgs args, std::size_t i, std::string_view expected);

// ---- the per-thread mismatch list -------------------------------------------------

// Takes the calling thread's list out, leaving it empty.
std::vector<ArgMismatch> take_thread_mismatches();
// Puts `taken` back as the thread's list and returns what was noted since.
std::vector<ArgMismatch> take_arg_mismatches(std::vector<ArgMismatch> taken);

}  // namespace ziz::game
