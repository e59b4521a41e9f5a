#pragma once
// The records of script runs that the game keeps while it runs: the frames
// of user-defined-function calls, the run context handed to nested runs,
// and the registrations of the extender's event handlers. None is saved; a
// new or loaded game starts with none.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using script::ScriptValue;
using FormId = std::uint32_t;

// The references a run knows besides its owner.
struct RunContext {
  std::optional<FormId> self_reference;  // the implicit reference of calls without one
  std::optional<FormId> action_reference;
  std::optional<FormId> third_reference;
  friend bool operator==(const RunContext&, const RunContext&) = default;
};

// One user-defined-function call under way.
struct UdfFrame {
  std::optional<ScriptValue> value;  // set by SetFunctionValue
  std::optional<FormId> caller;
  friend bool operator==(const UdfFrame&, const UdfFrame&) = default;
};

// A condition on an event's values: `index` 0 names the event's own
// reference, k >= 1 its k-th value.
struct HandlerFilter {
  std::uint64_t index = 0;
  ScriptValue value;
  friend bool operator==(const HandlerFilter&, const HandlerFilter&) = default;
};

// One registration of an extender event handler.
struct EventHandler {
  std::string key;   // the event name in ASCII lower case; events match on it
  std::string name;  // as the registering script gave it
  std::vector<HandlerFilter> filters;
  ScriptValue callable;
  std::uint64_t serial = 0;
  std::int32_t priority = 1;
  // Registered through SetEventHandlerAlt: an array filter matches when any
  // of its elements matches.
  std::uint8_t alt = 0;
  friend bool operator==(const EventHandler&, const EventHandler&) = default;
};

// One registration of a JIP LN event handler.
struct JipHandler {
  std::string name;  // lower case, matched byte for byte
  std::vector<ScriptValue> values;  // filter values in order
  ScriptValue callable;
  std::uint64_t serial = 0;
  friend bool operator==(const JipHandler&, const JipHandler&) = default;
};

// One registration of a JohnnyGuitar event handler.
struct JgHandler {
  std::vector<std::optional<ScriptValue>> filters;  // by position; absent matches anything
  ScriptValue callable;
  std::int64_t option = 0;  // given at registration
  std::uint8_t kind = 0;    // the event kind
  friend bool operator==(const JgHandler&, const JgHandler&) = default;
};

// One registration of a form-event handler: an actor died (kind 1), a
// quest completed (2), a challenge completed (3).
struct FormEventHandler {
  ScriptValue callable;
  std::uint8_t kind = 0;
  std::optional<FormId> filter;  // a form, or a form list of forms
  friend bool operator==(const FormEventHandler&, const FormEventHandler&) = default;
};

}  // namespace ziz::game
