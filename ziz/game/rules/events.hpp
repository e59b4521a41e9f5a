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
struct ObjectiveDisplayed {
  static constexpr std::uint32_t CODE = 6;
  FormId quest = 0;
  std::int32_t objective = 0;
  std::uint8_t displayed = 0;
  friend bool operator==(const ObjectiveDisplayed&, const ObjectiveDisplayed&) = default;
};
struct ObjectiveCompleted {
  static constexpr std::uint32_t CODE = 7;
  FormId quest = 0;
  std::int32_t objective = 0;
  std::uint8_t completed = 0;
  std::uint8_t flag = 0;  // the quest's completed flag, 1 for a hidden objective
  friend bool operator==(const ObjectiveCompleted&, const ObjectiveCompleted&) = default;
};
struct ItemUsed {
  static constexpr std::uint32_t CODE = 14;
  FormId actor = 0;
  FormId item = 0;
  std::uint32_t count = 0;
  bool flag = false;
  friend bool operator==(const ItemUsed&, const ItemUsed&) = default;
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
// An extender command reached by opcode failed.
struct ExtenderCommandFailed {
  static constexpr std::uint32_t CODE = 24;
  std::string opcode;  // "0x{:04X}"
  std::string name;
  std::string message;
  friend bool operator==(const ExtenderCommandFailed&, const ExtenderCommandFailed&) = default;
};
struct ScriptFailure {
  static constexpr std::uint32_t CODE = 27;
  std::string source;  // what ran
  std::string message;
  friend bool operator==(const ScriptFailure&, const ScriptFailure&) = default;
};
struct ScriptWarning {
  static constexpr std::uint32_t CODE = 28;
  std::string source;  // a category or a unit's name
  std::string message;
  friend bool operator==(const ScriptWarning&, const ScriptWarning&) = default;
};
struct ActiveEffectAdded {
  static constexpr std::uint32_t CODE = 34;
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  FormId effect = 0;  // the base effect
  friend bool operator==(const ActiveEffectAdded&, const ActiveEffectAdded&) = default;
};
struct ActiveEffectEnded {
  static constexpr std::uint32_t CODE = 35;
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  friend bool operator==(const ActiveEffectEnded&, const ActiveEffectEnded&) = default;
};
struct ActiveEffectExtended {
  static constexpr std::uint32_t CODE = 36;
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  double duration = 0;
  friend bool operator==(const ActiveEffectExtended&, const ActiveEffectExtended&) = default;
};
struct SkillBookRead {
  static constexpr std::uint32_t CODE = 38;
  FormId actor = 0;
  FormId book = 0;
  std::uint16_t skill = 0;
  double points = 0;
  std::optional<double> after;
  std::vector<FormId> perks;
  friend bool operator==(const SkillBookRead&, const SkillBookRead&) = default;
};
struct AddictionCured {
  static constexpr std::uint32_t CODE = 40;
  FormId actor = 0;
  FormId spell = 0;
  friend bool operator==(const AddictionCured&, const AddictionCured&) = default;
};
struct MenuClosed {
  static constexpr std::uint32_t CODE = 44;
  std::uint16_t menu = 0;
  friend bool operator==(const MenuClosed&, const MenuClosed&) = default;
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
struct ImageSpaceModifierRemoved {
  static constexpr std::uint32_t CODE = 62;
  FormId modifier = 0;
  bool flag = false;
  friend bool operator==(const ImageSpaceModifierRemoved&, const ImageSpaceModifierRemoved&) = default;
};

}  // namespace event

struct GameEvent {
  using V = std::variant<event::QuestStarted, event::QuestCompleted, event::QuestFinished,
                         event::QuestStageSet, event::QuestStageRefused, event::ObjectiveDisplayed,
                         event::ObjectiveCompleted, event::ItemUsed, event::ScriptBlockRun,
                         event::ResultScriptRun, event::ExtenderCommandFailed, event::ScriptFailure,
                         event::ScriptWarning, event::ActiveEffectAdded, event::ActiveEffectEnded,
                         event::ActiveEffectExtended, event::SkillBookRead, event::AddictionCured,
                         event::InfoSaid, event::MenuClosed, event::ConversationDropped,
                         event::ConversationEnded, event::ImageSpaceModifierApplied,
                         event::ImageSpaceModifierRemoved>;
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
