#pragma once
// Game events: what game modules report to the one sink that keeps the
// game's event log. Each variant carries its kind code, which is what
// readers of the log compare. Only the variants that are raised so far are
// declared; the others join as their modules are built.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziz/base/json.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

namespace event {

struct QuestStarted {
  static constexpr std::uint32_t CODE = 0;
  FormId quest = 0;
  friend bool operator==(const QuestStarted&, const QuestStarted&) = default;
};
struct QuestCompleted {
  static constexpr std::uint32_t CODE = 2;
  FormId quest = 0;
  friend bool operator==(const QuestCompleted&, const QuestCompleted&) = default;
};
// A quest stage result or a command set the completed and failed flags.
struct QuestFinished {
  static constexpr std::uint32_t CODE = 3;
  FormId quest = 0;
  friend bool operator==(const QuestFinished&, const QuestFinished&) = default;
};
struct QuestStageSet {
  static constexpr std::uint32_t CODE = 4;
  std::vector<std::uint32_t> log_entries;  // positions in the stage's list whose conditions held
  FormId quest = 0;
  std::uint32_t stage = 0;
  friend bool operator==(const QuestStageSet&, const QuestStageSet&) = default;
};
struct QuestStageRefused {
  static constexpr std::uint32_t CODE = 5;
  std::string reason;  // "undefined_stage" or "already_done"
  FormId quest = 0;
  std::uint32_t stage = 0;
  friend bool operator==(const QuestStageRefused&, const QuestStageRefused&) = default;
};
// The script host wrote a variable of a script instance.
struct ScriptVariableSet {
  static constexpr std::uint32_t CODE = 8;
  std::string owner;     // the owner's event-source text
  std::string variable;  // its declared name; empty when it has none
  script::Value value;   // as stored
  std::uint16_t index = 0;
  friend bool operator==(const ScriptVariableSet&, const ScriptVariableSet&) = default;
};
struct GlobalSet {
  static constexpr std::uint32_t CODE = 9;
  FormId global = 0;
  float value = 0;
  friend bool operator==(const GlobalSet&, const GlobalSet&) = default;
};
struct MessageShown {
  static constexpr std::uint32_t CODE = 15;
  std::vector<std::string> buttons;
  std::vector<std::uint64_t> hidden;  // button indices
  std::optional<std::string> text;
  FormId message = 0;  // 0 for a box that no message form holds
  friend bool operator==(const MessageShown&, const MessageShown&) = default;
};
struct ScriptBlockRun {
  static constexpr std::uint32_t CODE = 20;
  std::string script;  // the script's label
  std::string block;   // the block's name
  std::optional<FormId> reference;
  friend bool operator==(const ScriptBlockRun&, const ScriptBlockRun&) = default;
};
struct ResultScriptRun {
  static constexpr std::uint32_t CODE = 21;
  std::string label;
  std::optional<FormId> reference;
  friend bool operator==(const ResultScriptRun&, const ResultScriptRun&) = default;
};
// A call of a function that is only recorded, once per distinct call.
struct RecordedCall {
  static constexpr std::uint32_t CODE = 22;
  std::string opcode;  // "0x" and four upper-case hexadecimal digits
  std::string function;
  std::string unit;
  std::vector<JsonValue> arguments;
  std::optional<FormId> receiver;
  friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};
// A function nothing carries out, once per (opcode, unit).
struct FunctionUnhandled {
  static constexpr std::uint32_t CODE = 23;
  std::string opcode;
  std::string function;
  std::string unit;
  friend bool operator==(const FunctionUnhandled&, const FunctionUnhandled&) = default;
};
struct FunctionFailed {
  static constexpr std::uint32_t CODE = 24;
  std::string opcode;
  std::string function;
  std::string unit;
  std::string error;
  friend bool operator==(const FunctionFailed&, const FunctionFailed&) = default;
};
// An argument of another kind than the function wanted, once per (opcode,
// unit, argument index).
struct ArgumentMismatch {
  static constexpr std::uint32_t CODE = 25;
  std::string opcode;
  std::string function;
  std::string unit;
  std::string found;
  std::string expected;
  std::uint64_t index = 0;
  friend bool operator==(const ArgumentMismatch&, const ArgumentMismatch&) = default;
};
struct ScriptFailure {
  static constexpr std::uint32_t CODE = 27;
  std::string source;  // what ran
  std::string message;
  friend bool operator==(const ScriptFailure&, const ScriptFailure&) = default;
};
struct ScriptWarning {
  static constexpr std::uint32_t CODE = 28;
  std::string source;
  std::string message;
  friend bool operator==(const ScriptWarning&, const ScriptWarning&) = default;
};
struct StatementTraced {
  static constexpr std::uint32_t CODE = 29;
  std::string unit;
  std::string statement;  // as script text
  friend bool operator==(const StatementTraced&, const StatementTraced&) = default;
};
struct ScriptPrinted {
  static constexpr std::uint32_t CODE = 30;
  std::string unit;
  std::string text;  // without any prefix
  friend bool operator==(const ScriptPrinted&, const ScriptPrinted&) = default;
};
// A variable a script named that the target's script does not declare:
// the unit's label and the target owner's event-source text.
struct ScriptVariableNote {
  static constexpr std::uint32_t CODE = 31;
  std::string unit;
  std::string owner;
  std::uint16_t index = 0;
  friend bool operator==(const ScriptVariableNote&, const ScriptVariableNote&) = default;
};
struct ActiveEffectEnded {
  static constexpr std::uint32_t CODE = 35;
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  friend bool operator==(const ActiveEffectEnded&, const ActiveEffectEnded&) = default;
};
struct MenuOpened {
  static constexpr std::uint32_t CODE = 43;
  std::uint16_t menu = 0;
  friend bool operator==(const MenuOpened&, const MenuOpened&) = default;
};
struct InfoSaid {
  static constexpr std::uint32_t CODE = 45;
  std::optional<FormId> listener;
  double seconds = 0;
  FormId speaker = 0;
  FormId topic = 0;
  FormId info = 0;
  friend bool operator==(const InfoSaid&, const InfoSaid&) = default;
};
// A spoken line was cut.
struct ConversationDropped {
  static constexpr std::uint32_t CODE = 46;
  FormId speaker = 0;
  FormId info = 0;
  bool flag = false;
  friend bool operator==(const ConversationDropped&, const ConversationDropped&) = default;
};
struct ConversationEnded {
  static constexpr std::uint32_t CODE = 55;
  std::string reason;  // "cut"
  FormId speaker = 0;
  FormId target = 0;
  std::uint32_t step = 0;
  friend bool operator==(const ConversationEnded&, const ConversationEnded&) = default;
};
struct ImageSpaceModifierApplied {
  static constexpr std::uint32_t CODE = 61;
  FormId modifier = 0;
  friend bool operator==(const ImageSpaceModifierApplied&, const ImageSpaceModifierApplied&) = default;
};

}  // namespace event

struct GameEvent {
  using V = std::variant<event::QuestStarted, event::QuestCompleted, event::QuestFinished,
                         event::QuestStageSet, event::QuestStageRefused, event::ScriptVariableSet,
                         event::GlobalSet, event::MessageShown, event::ScriptBlockRun,
                         event::ResultScriptRun, event::RecordedCall, event::FunctionUnhandled,
                         event::FunctionFailed, event::ArgumentMismatch, event::ScriptFailure,
                         event::ScriptWarning, event::StatementTraced, event::ScriptPrinted,
                         event::ScriptVariableNote, event::ActiveEffectEnded, event::MenuOpened,
                         event::InfoSaid, event::ConversationDropped, event::ConversationEnded,
                         event::ImageSpaceModifierApplied>;
  V v;

  template <class E>
    requires requires { E::CODE; }
  GameEvent(E e) : v(std::move(e)) {}  // NOLINT: every variant is an event

  std::uint32_t code() const {
    return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::CODE; }, v);
  }
  template <class E>
  const E* as() const { return std::get_if<E>(&v); }
  friend bool operator==(const GameEvent&, const GameEvent&) = default;
};

// One entry of the log: the event and the game's tick when it was recorded.
struct LoggedEvent {
  GameEvent event;
  std::uint64_t stamp = 0;
  friend bool operator==(const LoggedEvent&, const LoggedEvent&) = default;
};

// Appends the event to the game's log.
void record_event(Game& game, GameEvent event);

}  // namespace ziz::game
