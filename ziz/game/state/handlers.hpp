#pragma once
// The records of script runs that the game keeps while it runs: the frames
// of user-defined-function calls, the run context handed to nested runs,
// the local frame a run's variables live in, the deaths that wait for the
// outermost handler run, and the registrations of the extender's, JIP LN's
// and JohnnyGuitar's event handlers. None is saved; a new or loaded game
// starts with none.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/state/handler_list.hpp"
#include "ziz/game/state/lambdas.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

using script::ScriptValue;
using FormId = std::uint32_t;

// Positions inside a statement list, outermost first: (statement, branch).
using ResumePath = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The references a run knows besides its owner.
struct RunContext {
  std::optional<FormId> self_reference;  // the implicit reference of calls without one
  std::optional<FormId> action_reference;
  std::optional<FormId> third_reference;  // the quest the run happens for
  friend bool operator==(const RunContext&, const RunContext&) = default;
};

// Where a run's own variables live: a script instance's stored variables,
// a map the run owns (functions, lambdas, console statements), or the
// game's global frame.
struct LocalFrame {
  struct Global {
    friend bool operator==(const Global&, const Global&) = default;
  };
  std::variant<InstanceOwner, LocalsMap, Global> v{LocalsMap{}};

  static LocalFrame instance(const InstanceOwner& owner) { return {owner}; }
  static LocalFrame own(LocalsMap locals = {}) { return {std::move(locals)}; }
  static LocalFrame global() { return {Global{}}; }

  const InstanceOwner* as_instance() const { return std::get_if<InstanceOwner>(&v); }
  LocalsMap* as_own() { return std::get_if<LocalsMap>(&v); }
  const LocalsMap* as_own() const { return std::get_if<LocalsMap>(&v); }
  bool is_global() const { return std::holds_alternative<Global>(v); }
  friend bool operator==(const LocalFrame&, const LocalFrame&) = default;
};

// One user-defined-function call under way.
struct UdfFrame {
  std::optional<ScriptValue> value;  // set by SetFunctionValue
  std::optional<FormId> caller;
  friend bool operator==(const UdfFrame&, const UdfFrame&) = default;
};

// A death that happened while a handler run was under way; its OnDeath
// events run when the outermost handler run ends.
struct DeferredDeath {
  FormId dead = 0;
  std::optional<FormId> killer;
  friend bool operator==(const DeferredDeath&, const DeferredDeath&) = default;
};

// A unit compiled at run time with the compiler's warnings, or the
// compile's error text; caches keep either.
struct CompiledUnit {
  std::shared_ptr<const snap::CompiledScript> unit;
  std::vector<std::string> warnings;
};
using UnitOutcome = Expected<CompiledUnit, std::string>;

// The compiler's name tables of the game data, built on the first compile.
struct CompileTables;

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

// Who registered a JIP LN handler or main-loop callback, for the report of
// its failures. Shared and read-only once built.
struct RegistrationContext {
  std::string kind;  // "script_runner", "record_unit", "compiled_source" ...
  std::string unit;
  std::optional<std::string> plugin;
  std::optional<std::string> source;  // possibly cut short
  bool source_truncated = false;
  std::string source_status;
  std::optional<std::uint32_t> compiled_id;
  std::optional<FormId> owner_form;
  std::optional<FormId> self_reference;
  std::optional<FormId> action_reference;
  std::optional<FormId> quest;
  friend bool operator==(const RegistrationContext&, const RegistrationContext&) = default;
};
using SharedRegistration = std::shared_ptr<const RegistrationContext>;

// One registration of a JIP LN event handler.
struct JipHandler {
  std::string name;  // lower case, matched byte for byte
  std::vector<ScriptValue> values;  // filter values in order
  ScriptValue callable;
  std::uint64_t serial = 0;
  friend bool operator==(const JipHandler&, const JipHandler&) = default;
};

// When a deferred call (CallAfterSeconds and its family) is due.
struct DeferredTrigger {
  struct AfterSeconds { double seconds = 0; friend bool operator==(const AfterSeconds&, const AfterSeconds&) = default; };
  struct AfterFrames { std::uint64_t frames = 0; friend bool operator==(const AfterFrames&, const AfterFrames&) = default; };
  struct ForSeconds { double seconds = 0; friend bool operator==(const ForSeconds&, const ForSeconds&) = default; };
  struct While { ScriptValue condition; friend bool operator==(const While&, const While&) = default; };
  struct When { ScriptValue condition; friend bool operator==(const When&, const When&) = default; };
  struct WhilePerSeconds {
    ScriptValue condition;
    double interval = 0;
    double remaining = 0;  // starts at the interval
    friend bool operator==(const WhilePerSeconds&, const WhilePerSeconds&) = default;
  };
  std::variant<std::monostate, AfterSeconds, AfterFrames, ForSeconds, While, When, WhilePerSeconds> v;
  friend bool operator==(const DeferredTrigger&, const DeferredTrigger&) = default;
};

// One JIP LN main-loop callback, or one deferred call of the extender.
// Nothing here runs them; they wait with their due tick (a JIP callback) or
// their trigger (a deferred call) until something consumes them.
struct MainLoopCallback {
  ScriptValue callable;
  std::optional<FormId> receiver;
  std::uint64_t delay = 1;  // ticks, at least 1
  std::uint64_t due_tick = 0;
  std::uint64_t serial = 0;
  std::uint32_t flags = 0;
  DeferredTrigger trigger;           // empty for a JIP callback
  std::vector<ScriptValue> arguments;  // passed on to the call; arrays among them are retained
  std::uint8_t condition_flag = 0;   // 1 for the kinds that test a condition
  std::uint8_t second_flag = 0;
  friend bool operator==(const MainLoopCallback&, const MainLoopCallback&) = default;
};

// The JohnnyGuitar event kinds, as their registration commands name them:
// the one table the commands that register and the events that raise share.
inline constexpr std::uint8_t JG_QUEST_FAILED = 0;
inline constexpr std::uint8_t JG_LIMB_GONE = 1;
inline constexpr std::uint8_t JG_SEEN_DATA = 2;
inline constexpr std::uint8_t JG_PROCESS_LEVEL_CHANGE = 3;
inline constexpr std::uint8_t JG_NPC_ACTOR_VALUE_CHANGE = 4;
inline constexpr std::uint8_t JG_REPUTATION_CHANGE = 5;
inline constexpr std::uint8_t JG_NPC_RESPONSE = 6;
inline constexpr std::uint8_t JG_SLEEP_WAIT = 7;
inline constexpr std::uint8_t JG_GENERAL_SUBTITLE = 8;
inline constexpr std::uint8_t JG_CROSSHAIR = 9;
inline constexpr std::uint8_t JG_SETTINGS_UPDATE = 10;
inline constexpr std::uint8_t JG_MENU_SELECTION_CHANGE = 11;
inline constexpr std::uint8_t JG_RADIO_SOUND_ATTACH = 12;
inline constexpr std::uint8_t JG_UNSUPPORTED = 13;

// One registration of a JohnnyGuitar event handler. The perk and quest
// lists keep at most one filter: the perk or quest (or a form list of them)
// the handler is for.
struct JgHandler {
  std::vector<std::optional<ScriptValue>> filters;  // by position; absent matches anything
  ScriptValue callable;
  std::int64_t option = 0;  // given at registration
  std::uint8_t kind = 0;    // the event kind
  friend bool operator==(const JgHandler&, const JgHandler&) = default;
};

// One JohnnyGuitar handler of the player's actor-value changes.
struct JgActorValueHandler {
  ScriptValue callable;
  std::optional<std::uint16_t> actor_value;  // none: every value
  // Values passed unrounded and every change counts; else whole numbers,
  // and a change within one whole number does not.
  bool exact = false;
  friend bool operator==(const JgActorValueHandler&, const JgActorValueHandler&) = default;
};

// One registration of a JohnnyGuitar form-event handler: an actor died
// (kind 1), a quest completed (2), a challenge completed (3); kind 0, the
// render update, is registered too, though no frame raises it here.
struct FormEventHandler {
  ScriptValue callable;
  std::uint8_t kind = 0;
  std::optional<FormId> filter;  // a form, or a form list of forms
  friend bool operator==(const FormEventHandler&, const FormEventHandler&) = default;
};

// One ShowOff handler of the corner messages.
struct CornerMessageHandler {
  ScriptValue callable;
  friend bool operator==(const CornerMessageHandler&, const CornerMessageHandler&) = default;
};

// What a registration of each handler list is known by: the fields of its
// twin, which a registration of the same fields replaces or repeats.
struct TimerHandlerEntry;
void handler_twin(const EventHandler& h, HandlerIdentity& id);
void handler_twin(const JipHandler& h, HandlerIdentity& id);
void handler_twin(const MainLoopCallback& h, HandlerIdentity& id);
void handler_twin(const JgHandler& h, HandlerIdentity& id);
void handler_twin(const JgActorValueHandler& h, HandlerIdentity& id);
void handler_twin(const FormEventHandler& h, HandlerIdentity& id);
void handler_twin(const TimerHandlerEntry& h, HandlerIdentity& id);
void handler_twin(const CornerMessageHandler& h, HandlerIdentity& id);
// The event a registration waits for: its name, or its kind.
void handler_kind(const EventHandler& h, HandlerIdentity& id);
void handler_kind(const JipHandler& h, HandlerIdentity& id);
void handler_kind(const JgHandler& h, HandlerIdentity& id);

}  // namespace ziz::game
