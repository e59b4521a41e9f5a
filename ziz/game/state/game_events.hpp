#pragma once
// Game events: what game modules report to the one sink that keeps the
// game's event log (runs/events.hpp), and the log's entries the game
// holds. Each variant carries its kind code, which is what readers of the
// log compare; the variants stand in the union in code order, so a
// variant's position is its code.

#include <array>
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

#define ZIZ_GAME_EVENT(Name, Code)          \
  static constexpr std::uint32_t CODE = Code; \
  friend bool operator==(const Name&, const Name&) = default

// ---- quests ----------------------------------------------------------------

struct QuestStarted {
  FormId quest = 0;
  ZIZ_GAME_EVENT(QuestStarted, 0);
};
struct QuestStopped {
  FormId quest = 0;
  ZIZ_GAME_EVENT(QuestStopped, 1);
};
// Once per quest: its completed flag was clear.
struct QuestCompleted {
  FormId quest = 0;
  ZIZ_GAME_EVENT(QuestCompleted, 2);
};
// A stage result or a command set the quest's completed and finished flags
// while the finished flag was clear.
struct QuestFinished {
  FormId quest = 0;
  ZIZ_GAME_EVENT(QuestFinished, 3);
};
struct QuestStageSet {
  std::vector<std::uint32_t> log_entries;  // positions in the stage's list whose conditions held
  FormId quest = 0;
  std::uint32_t stage = 0;
  ZIZ_GAME_EVENT(QuestStageSet, 4);
};
struct QuestStageRefused {
  std::string reason;  // "undefined_stage" or "already_done"
  FormId quest = 0;
  std::uint32_t stage = 0;
  ZIZ_GAME_EVENT(QuestStageRefused, 5);
};
struct ObjectiveDisplayed {
  FormId quest = 0;
  std::uint32_t objective = 0;
  bool displayed = false;
  ZIZ_GAME_EVENT(ObjectiveDisplayed, 6);
};
struct ObjectiveCompleted {
  FormId quest = 0;
  std::uint32_t objective = 0;
  bool completed = false;
  bool displayed = false;
  ZIZ_GAME_EVENT(ObjectiveCompleted, 7);
};

// ---- script variables, globals and references ----------------------------------

struct ScriptVariableSet {
  std::string owner;     // the owner's event-source text
  std::string variable;  // its declared name, when it has one
  script::Value value;   // as stored
  std::uint16_t index = 0;
  ZIZ_GAME_EVENT(ScriptVariableSet, 8);
};
// The value as the global holds it: a number's 32-bit float, or a form id
// kept whole (which a float would round from 2^24 up).
struct GlobalSet {
  FormId global = 0;
  double value = 0;
  ZIZ_GAME_EVENT(GlobalSet, 9);
};
struct ReferenceEnabled {
  FormId reference = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(ReferenceEnabled, 10);
};
struct ReferenceDisabled {
  FormId reference = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(ReferenceDisabled, 11);
};
struct ScaleChanged {
  double scale = 0;
  FormId reference = 0;
  ZIZ_GAME_EVENT(ScaleChanged, 12);
};
struct ItemsAdded {
  FormId holder = 0;
  FormId item = 0;
  std::int32_t count = 1;
  bool silent = false;  // the operation was asked to show no message
  ZIZ_GAME_EVENT(ItemsAdded, 13);
};
struct ItemsRemoved {
  FormId holder = 0;
  FormId item = 0;
  std::int32_t count = 1;
  bool silent = false;
  ZIZ_GAME_EVENT(ItemsRemoved, 14);
};
struct MessageShown {
  std::vector<std::string> buttons;
  std::vector<std::uint32_t> hidden;  // indices of the buttons hidden
  std::optional<std::string> text;
  FormId message = 0;
  ZIZ_GAME_EVENT(MessageShown, 15);
};
struct NotificationShown {
  std::string text;
  std::optional<std::string> icon;  // path
  float seconds = 0;
  ZIZ_GAME_EVENT(NotificationShown, 16);
};
struct ReferenceMoved {
  std::optional<FormId> cell;
  FormId reference = 0;
  std::array<float, 3> position{};
  ZIZ_GAME_EVENT(ReferenceMoved, 17);
};
struct ReferenceActivated {
  std::optional<std::string> note;
  FormId target = 0;
  FormId activator = 0;
  ZIZ_GAME_EVENT(ReferenceActivated, 18);
};
struct ActivationScheduled {
  FormId reference = 0;
  FormId linked = 0;
  float delay = 0;  // seconds
  ZIZ_GAME_EVENT(ActivationScheduled, 19);
};

// ---- script runs and built-in functions ------------------------------------------

struct ScriptBlockRun {
  std::string script;  // the script's label
  std::string block;   // the block's name
  std::optional<FormId> reference;
  ZIZ_GAME_EVENT(ScriptBlockRun, 20);
};
struct ResultScriptRun {
  std::string label;
  std::optional<FormId> reference;
  ZIZ_GAME_EVENT(ResultScriptRun, 21);
};
// A call of a function that is only recorded.
struct RecordedCall {
  std::string opcode;
  std::string function;
  std::string unit;
  std::vector<JsonValue> args;  // one per argument
  std::optional<FormId> receiver;
  ZIZ_GAME_EVENT(RecordedCall, 22);
};
struct FunctionUnhandled {
  std::string opcode;
  std::string function;
  std::string unit;
  ZIZ_GAME_EVENT(FunctionUnhandled, 23);
};
struct FunctionFailed {
  std::string opcode;
  std::string function;
  std::string unit;
  std::string error;
  ZIZ_GAME_EVENT(FunctionFailed, 24);
};
struct ArgumentMismatch {
  std::string opcode;
  std::string function;
  std::string unit;
  std::string found;
  std::string expected;
  std::uint64_t index = 0;  // from 0
  ZIZ_GAME_EVENT(ArgumentMismatch, 25);
};
struct AssaultAlarm {
  std::optional<FormId> caller;
  std::optional<FormId> faction;
  std::optional<FormId> victim;
  std::uint64_t alive = 0;
  std::uint64_t not_present = 0;
  std::uint64_t dead = 0;
  ZIZ_GAME_EVENT(AssaultAlarm, 26);
};
struct ScriptFailure {
  std::string source;  // what ran
  std::string message;
  ZIZ_GAME_EVENT(ScriptFailure, 27);
};
struct ScriptWarning {
  std::string source;
  std::string message;
  ZIZ_GAME_EVENT(ScriptWarning, 28);
};
struct StatementTraced {
  std::string unit;
  std::string statement;
  ZIZ_GAME_EVENT(StatementTraced, 29);
};
struct ScriptPrinted {
  std::string unit;
  std::string text;
  ZIZ_GAME_EVENT(ScriptPrinted, 30);
};
// A variable read, or a typed write, of a variable the target's script does
// not declare.
struct ScriptVariableNote {
  std::string unit;
  std::string owner;
  std::uint16_t index = 0;
  ZIZ_GAME_EVENT(ScriptVariableNote, 31);
};
struct PackageEvaluated {
  std::uint32_t first = 0;  // as the caller passed them
  std::uint32_t second = 0;
  FormId actor = 0;
  ZIZ_GAME_EVENT(PackageEvaluated, 32);
};
struct ReferenceCreated {
  std::uint64_t first = 0;
  FormId reference = 0;
  FormId base = 0;
  std::uint64_t second = 0;
  std::uint32_t third = 0;
  ZIZ_GAME_EVENT(ReferenceCreated, 33);
};

// ---- magic, items and needs ---------------------------------------------------------

struct MagicEffectApplied {
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;  // the magic item or ingestible
  FormId effect = 0;  // the magic effect
  ZIZ_GAME_EVENT(MagicEffectApplied, 34);
};
struct ActiveEffectEnded {
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  ZIZ_GAME_EVENT(ActiveEffectEnded, 35);
};
// A magic item met its own effect still running: the duration grew instead.
struct ActiveEffectExtended {
  double duration = 0;  // the new one
  std::uint32_t effect_id = 0;
  FormId target = 0;
  FormId source = 0;
  ZIZ_GAME_EVENT(ActiveEffectExtended, 36);
};
struct ItemConsumed {
  double skill_factor = 0;
  FormId user = 0;
  FormId item = 0;
  ZIZ_GAME_EVENT(ItemConsumed, 37);
};
struct BookRead {
  std::vector<FormId> perks;  // that changed the gain
  double points = 0;
  double skill_after = 0;
  FormId reader = 0;
  FormId book = 0;
  std::uint16_t skill = 0;  // actor-value code
  ZIZ_GAME_EVENT(BookRead, 38);
};
struct AddictionStarted {
  FormId user = 0;
  FormId item = 0;
  FormId withdrawal = 0;  // the addiction spell
  ZIZ_GAME_EVENT(AddictionStarted, 39);
};
struct AddictionCured {
  FormId actor = 0;
  FormId addiction = 0;  // the spell removed
  ZIZ_GAME_EVENT(AddictionCured, 40);
};
struct NeedsAdvanced {
  double hours = 0;  // as requested
  double seconds = 0;
  bool sleeping = false;
  ZIZ_GAME_EVENT(NeedsAdvanced, 41);
};
struct NeedStageChanged {
  std::optional<FormId> stage;
  std::optional<FormId> spell;
  double value = 0;
  FormId actor = 0;
  std::uint16_t actor_value = 0;
  ZIZ_GAME_EVENT(NeedStageChanged, 42);
};
struct MenuOpened {
  std::uint16_t menu = 0;
  ZIZ_GAME_EVENT(MenuOpened, 43);
};
struct MenuClosed {
  std::uint16_t menu = 0;
  ZIZ_GAME_EVENT(MenuClosed, 44);
};

// ---- dialogue -------------------------------------------------------------------------

struct InfoSaid {
  std::optional<FormId> listener;
  double seconds = 0;
  FormId speaker = 0;
  FormId topic = 0;
  FormId info = 0;
  ZIZ_GAME_EVENT(InfoSaid, 45);
};
// A spoken line was cut.
struct ConversationDropped {
  FormId speaker = 0;
  FormId info = 0;
  bool flag = false;
  ZIZ_GAME_EVENT(ConversationDropped, 46);
};
struct NoLineForTopic {
  FormId speaker = 0;
  FormId topic = 0;
  ZIZ_GAME_EVENT(NoLineForTopic, 47);
};
struct ConversationStarted {
  FormId speaker = 0;  // the voicing actor
  FormId topic = 0;
  ZIZ_GAME_EVENT(ConversationStarted, 48);
};
struct ResponseSaid {
  std::uint64_t length = 0;  // of the text
  double seconds = 0;
  FormId speaker = 0;
  FormId info = 0;
  std::uint8_t response = 0;  // its number
  std::uint8_t emotion = 0;   // its emotion type
  ZIZ_GAME_EVENT(ResponseSaid, 49);
};
struct Reserved50 {
  ZIZ_GAME_EVENT(Reserved50, 50);
};
struct Reserved51 {
  ZIZ_GAME_EVENT(Reserved51, 51);
};
struct TopicAdded {
  std::optional<FormId> speaker;
  FormId topic = 0;
  ZIZ_GAME_EVENT(TopicAdded, 52);
};
struct ActorLeftConversation {
  std::string reason;  // "left"
  FormId speaker = 0;
  std::uint32_t lines = 0;  // the conversation's line count
  ZIZ_GAME_EVENT(ActorLeftConversation, 53);
};
struct GreetingChosen {
  FormId speaker = 0;
  FormId listener = 0;
  FormId topic = 0;
  ZIZ_GAME_EVENT(GreetingChosen, 54);
};
struct ConversationEnded {
  std::string reason;  // "cut"
  FormId speaker = 0;
  FormId target = 0;
  std::uint32_t step = 0;
  ZIZ_GAME_EVENT(ConversationEnded, 55);
};

// ---- animation, sound and visuals -----------------------------------------------------

struct IdleRequested {
  FormId actor = 0;
  FormId idle = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(IdleRequested, 56);
};
struct SoundPlayed {
  std::optional<FormId> emitter;
  FormId sound = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(SoundPlayed, 57);
};
struct MusicPlayed {
  FormId music = 0;
  ZIZ_GAME_EVENT(MusicPlayed, 58);
};
struct AnimGroupPlayed {
  std::string group;
  FormId actor = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(AnimGroupPlayed, 59);
};
struct IdleRefused {
  std::string reason;  // "not an idle animation" or "names no animation file"
  FormId actor = 0;
  FormId idle = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(IdleRefused, 60);
};
struct ImageSpaceModifierApplied {
  FormId modifier = 0;
  ZIZ_GAME_EVENT(ImageSpaceModifierApplied, 61);
};
struct ImageSpaceModifierRemoved {
  FormId modifier = 0;
  std::uint8_t flag = 0;
  ZIZ_GAME_EVENT(ImageSpaceModifierRemoved, 62);
};

// ---- reputation and reactions -----------------------------------------------------------

struct ReputationChanged {
  std::uint8_t axis = 0;  // 0 or 1
  double value = 0;       // the new one
  FormId reputation = 0;
  ZIZ_GAME_EVENT(ReputationChanged, 63);
};
struct ReactionTopicSaid {
  std::string reaction;  // its name: "Hit", "Death", ...
  FormId actor = 0;
  ZIZ_GAME_EVENT(ReactionTopicSaid, 64);
};
struct Reserved65 {
  ZIZ_GAME_EVENT(Reserved65, 65);
};

#undef ZIZ_GAME_EVENT

}  // namespace event

struct GameEvent {
  using V = std::variant<
      event::QuestStarted, event::QuestStopped, event::QuestCompleted, event::QuestFinished, event::QuestStageSet,
      event::QuestStageRefused, event::ObjectiveDisplayed, event::ObjectiveCompleted, event::ScriptVariableSet,
      event::GlobalSet, event::ReferenceEnabled, event::ReferenceDisabled, event::ScaleChanged, event::ItemsAdded,
      event::ItemsRemoved, event::MessageShown, event::NotificationShown, event::ReferenceMoved,
      event::ReferenceActivated, event::ActivationScheduled, event::ScriptBlockRun, event::ResultScriptRun,
      event::RecordedCall, event::FunctionUnhandled, event::FunctionFailed, event::ArgumentMismatch,
      event::AssaultAlarm, event::ScriptFailure, event::ScriptWarning, event::StatementTraced,
      event::ScriptPrinted, event::ScriptVariableNote, event::PackageEvaluated, event::ReferenceCreated,
      event::MagicEffectApplied, event::ActiveEffectEnded, event::ActiveEffectExtended, event::ItemConsumed,
      event::BookRead, event::AddictionStarted, event::AddictionCured, event::NeedsAdvanced,
      event::NeedStageChanged, event::MenuOpened, event::MenuClosed, event::InfoSaid, event::ConversationDropped,
      event::NoLineForTopic, event::ConversationStarted, event::ResponseSaid, event::Reserved50,
      event::Reserved51, event::TopicAdded, event::ActorLeftConversation, event::GreetingChosen,
      event::ConversationEnded, event::IdleRequested, event::SoundPlayed, event::MusicPlayed,
      event::AnimGroupPlayed, event::IdleRefused, event::ImageSpaceModifierApplied,
      event::ImageSpaceModifierRemoved, event::ReputationChanged, event::ReactionTopicSaid, event::Reserved65>;
  static constexpr std::size_t KINDS = 66;
  V v;

  template <class E>
    requires requires { E::CODE; }
  GameEvent(E e) : v(std::in_place_type<E>, std::move(e)) {}  // NOLINT: every variant is an event

  // Copying, moving, destroying and comparing visit all the kinds: made once
  // (events.cpp), not in every file that records an event.
  GameEvent(const GameEvent&);
  GameEvent(GameEvent&&) noexcept;
  GameEvent& operator=(const GameEvent&);
  GameEvent& operator=(GameEvent&&) noexcept;
  ~GameEvent();

  std::uint32_t code() const { return static_cast<std::uint32_t>(v.index()); }
  template <class E>
  const E* as() const { return std::get_if<E>(&v); }
  friend bool operator==(const GameEvent&, const GameEvent&);
};

// One entry of the log: the event and the game's tick when it was recorded.
struct LoggedEvent {
  GameEvent event;
  std::uint64_t stamp = 0;
  friend bool operator==(const LoggedEvent&, const LoggedEvent&) = default;
};

}  // namespace ziz::game
