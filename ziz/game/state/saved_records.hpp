#pragma once
// The nested records of the saved game state: script owners and instances,
// lambdas, quests, form changes, messages and speech, effects, awareness,
// the co-op partners and the smaller per-key records. The live game keeps
// most of them in the same form (see game.hpp). Fields are named after
// their keys and declared in the order in which the state writes them.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ziz/game/ir/types.hpp"
#include "ziz/game/state/actor_entry.hpp"
#include "ziz/game/state/saved_player.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::game {

using script::ScriptValue;
using Signature = std::array<std::uint8_t, 4>;
using Vec3 = std::array<float, 3>;
using FormPair = std::pair<FormId, FormId>;
using FormPairSet = std::set<FormPair>;

// ---- script owners, instances and lambdas ------------------------------------

// What a script instance (or a lambda) belongs to. Kinds are numbered as the
// game numbers variable owners, which is also the order saved owners keep:
// by kind (reference, quest, item, effect, challenge), then by their ids (an
// item by holder, then item).
enum class OwnerKind : std::uint32_t { Ref = 0, Quest = 1, Item = 2, Effect = 3, Challenge = 4 };

struct InstanceOwner {
  OwnerKind kind = OwnerKind::Ref;
  std::uint32_t id = 0;    // the reference, challenge, holder, effect id or quest
  std::uint32_t item = 0;  // the held item; 0 for every other kind

  static InstanceOwner ref(FormId reference) { return {OwnerKind::Ref, reference, 0}; }
  static InstanceOwner challenge(FormId challenge) { return {OwnerKind::Challenge, challenge, 0}; }
  static InstanceOwner held_item(FormId holder, FormId item) { return {OwnerKind::Item, holder, item}; }
  static InstanceOwner effect(std::uint32_t effect_id) { return {OwnerKind::Effect, effect_id, 0}; }
  static InstanceOwner quest(FormId quest) { return {OwnerKind::Quest, quest, 0}; }

  FormId reference() const { return id; }
  FormId holder() const { return id; }

  friend bool operator==(const InstanceOwner&, const InstanceOwner&) = default;
  friend auto operator<=>(const InstanceOwner&, const InstanceOwner&) = default;
};

// The stored value of a script variable: a number or a reference.
using ScriptVarValue = script::Value;

struct ScriptInstance {
  std::optional<FormId> script;
  std::map<std::uint16_t, ScriptVarValue> vars;  // by variable index
  std::optional<double> run_last;                // game time of the last run
  std::optional<double> run_prev;                // and of the run before
  friend bool operator==(const ScriptInstance&, const ScriptInstance&) = default;
};

struct SavedLambda {
  std::optional<std::uint32_t> handle;  // always present when saved
  std::string unit;                     // the script unit that created it
  XExpr lambda;
  std::optional<InstanceOwner> inst;    // the owner of the run that created it
  friend bool operator==(const SavedLambda&, const SavedLambda&) = default;
};

// ---- extender state ------------------------------------------------------------

// The saved part of the extender's array store.
struct ExtenderState {
  std::map<std::uint32_t, std::string> strings;
  std::map<std::uint32_t, script::ArrayEntry> arrays;
  std::uint32_t next = 0;
  script::JipStore jip;  // without its cursors
  friend bool operator==(const ExtenderState&, const ExtenderState&) = default;
};

// One per-reference extender variable: its name as stored and its value,
// under the key that looks it up.
template <class T>
struct NxVar {
  std::string key;
  T value{};
  friend bool operator==(const NxVar&, const NxVar&) = default;
};

struct NxVars {
  std::map<std::string, NxVar<double>> fl;
  std::map<std::string, NxVar<FormId>> fo;
  std::map<std::string, NxVar<std::string>> st;
  friend bool operator==(const NxVars&, const NxVars&) = default;
};

// JIP LN variables added to forms and the extra values stored per form.
struct Jip10State {
  std::map<FormId, std::vector<std::string>> added_vars;
  std::map<FormId, std::map<std::uint8_t, std::map<std::uint8_t, ScriptValue>>> extra;
  friend bool operator==(const Jip10State&, const Jip10State&) = default;
};
using Jip10Vars = Jip10State;

// ---- clones and form instances ---------------------------------------------------

// Where a cloned base comes from.
struct SceneDescriptor {
  FormId original = 0;
  Signature kind{};  // the record type of `original`; all 0 when unknown
  std::optional<std::string> model_override;
  friend bool operator==(const SceneDescriptor&, const SceneDescriptor&) = default;
};

struct FormInstance {
  FormId parent = 0;
  std::string key;
  std::string edid;
  friend bool operator==(const FormInstance&, const FormInstance&) = default;
};

// A numbered, named group of a reference.
using ObjectGroup = std::pair<std::uint16_t, std::string>;

// ---- quests and form changes ------------------------------------------------------

struct ObjectiveState {
  bool displayed = false;
  bool completed = false;
  friend bool operator==(const ObjectiveState&, const ObjectiveState&) = default;
};

struct QuestProgress {
  bool running = false;
  bool completed = false;
  bool failed = false;
  std::set<std::int32_t> stages_done;
  std::map<std::int32_t, ObjectiveState> objectives;
  double since_run = 0;       // game time since the quest script last ran
  double since_menu_run = 0;  // and since it last ran with a menu open
  std::optional<double> delay;
  std::optional<std::int32_t> stage_override;
  std::optional<std::int32_t> current_stage;
  friend bool operator==(const QuestProgress&, const QuestProgress&) = default;
};

using FactionValues = std::map<FormId, std::map<FormId, std::int64_t>>;

// Run-time changes of base forms and cells.
struct FormChanges {
  std::map<FormId, std::vector<std::pair<std::uint16_t, FormId>>> actor_list_additions;
  FactionValues faction_reactions;
  std::map<FormId, bool> essential;
  std::map<FormId, FormId> classes;
  std::map<FormId, FormId> names;
  std::map<FormId, std::string> saved_names;  // SetActorFullName, SetCellFullName
  std::map<FormId, bool> quest_items;
  std::map<FormId, FormId> cell_owners;
  std::map<FormId, bool> public_cells;
  std::map<FormId, std::int32_t> item_values;
  std::map<FormId, FormId> cell_image_spaces;
  FactionValues faction_modifiers;
  std::map<FormId, std::uint16_t> faction_flags;
  FormSet expired_cells;
  FormSet visited_cells;
  FormSet expired_cells_full;
  std::map<FormId, FormId> water_remaps;
  bool lod_apocalypse = false;
  friend bool operator==(const FormChanges&, const FormChanges&) = default;
};
using FormEdits = FormChanges;

// ---- messages, speech and dialogue -------------------------------------------------

struct MessageBoxState {
  FormId message = 0;
  std::uint64_t buttons = 0;
  std::optional<std::int32_t> pressed;
  std::optional<std::string> owner;
  std::vector<std::uint64_t> hidden;
  friend bool operator==(const MessageBoxState&, const MessageBoxState&) = default;
};

struct QueuedMessageBox {
  std::optional<std::uint64_t> buttons;
  std::uint64_t serial = 0;
  friend bool operator==(const QueuedMessageBox&, const QueuedMessageBox&) = default;
};

enum class SpeechLook : std::uint8_t { Nobody, Speaker };

// One line being spoken.
struct SpeechLine {
  FormId speaker = 0;
  std::optional<FormId> target;
  FormId topic = 0;
  FormId info = 0;
  double remaining = 0;  // seconds of the line still to run
  bool say_to = false;
  bool greeting = false;
  bool farewell = false;
  std::optional<std::uint32_t> conversation;
  FormList earlier_topics;
  bool hello = false;
  std::optional<SpeechLook> look;
  bool force_subtitles = false;
  bool two_d = false;
  bool end_ran = false;  // the info's end result script has run
  bool leads_on = false;
  std::optional<FormId> through;
  friend bool operator==(const SpeechLine&, const SpeechLine&) = default;
};

struct DialogueLine {
  FormId topic = 0;
  FormId info = 0;
  std::uint64_t response = 0;
  double remaining = 0;
  friend bool operator==(const DialogueLine&, const DialogueLine&) = default;
};

struct SpeechChallenge {
  FormId form = 0;
  std::optional<std::uint32_t> difficulty;
  std::optional<double> chance;
  std::optional<double> needed;
  std::optional<double> have;
  std::optional<std::uint16_t> skill;
  friend bool operator==(const SpeechChallenge&, const SpeechChallenge&) = default;
};

struct DialogueChoice {
  FormId topic = 0;
  FormId info = 0;
  std::uint64_t chars = 0;
  bool prompt = false;
  bool goodbye = false;
  bool darkened = false;
  std::optional<SpeechChallenge> challenge;
  bool dumb = false;
  friend bool operator==(const DialogueChoice&, const DialogueChoice&) = default;
};

// The conversation in progress.
struct DialogueState {
  FormId actor = 0;
  std::optional<FormId> through;
  std::optional<DialogueLine> line;
  std::vector<DialogueChoice> choices;
  bool topic_list = false;
  std::uint32_t lines = 0;
  std::optional<std::pair<FormId, std::optional<FormId>>> then;
  friend bool operator==(const DialogueState&, const DialogueState&) = default;
};

// ---- effects and combat ------------------------------------------------------------

enum class EffectChangeKind : std::uint8_t { Modifier, Once, PerSecond };

// The actor-value change an effect applies.
struct EffectChange {
  std::uint16_t code = 0;
  EffectChangeKind kind = EffectChangeKind::Modifier;
  double amount = 0;
  bool parts = false;
  std::optional<std::uint16_t> limb;
  double applied = 0;
  bool permanent_pool = false;
  bool suspended = false;
  friend bool operator==(const EffectChange&, const EffectChange&) = default;
};

// One magic effect in force on its target.
struct ActiveEffect {
  std::uint32_t id = 0;  // unique within the list
  FormId target = 0;
  FormId source = 0;  // the spell, ingestible or enchantment
  FormId effect = 0;  // the base effect
  std::uint64_t index = 0;
  std::uint32_t magnitude = 0;
  double duration = 0;
  double elapsed = 0;
  bool permanent = false;
  std::optional<FormId> caster;
  std::optional<FormId> script;
  std::optional<EffectChange> change;
  double usage = 0;
  std::optional<FormId> worn;
  bool inactive = false;
  friend bool operator==(const ActiveEffect&, const ActiveEffect&) = default;
};

// One entry of a leveled list as the game reads it through its edits.
struct LeveledEntry {
  FormId form = 0;
  std::uint16_t level = 0;
  std::uint16_t count = 1;
  std::uint32_t extra = 0;  // 0 for authored entries; the world's copy keeps its own
  friend bool operator==(const LeveledEntry&, const LeveledEntry&) = default;
};

// A leveled list's current contents.
struct LeveledListView {
  std::vector<LeveledEntry> entries;
  std::optional<FormId> chance_none_global;
  std::uint8_t chance_none = 0;
  std::uint8_t flags = 0;  // 0x1 all levels, 0x2 each count, 0x4 use all
  friend bool operator==(const LeveledListView&, const LeveledListView&) = default;
};

struct ImageModifierEntry {
  FormId modifier = 0;
  double elapsed = 0;
  friend bool operator==(const ImageModifierEntry&, const ImageModifierEntry&) = default;
};
using ImageModifierState = ImageModifierEntry;

struct PlantedBlast {
  double damage = 0;
  std::optional<std::uint16_t> resist;  // actor-value code
  std::optional<FormId> enchantment;
  friend bool operator==(const PlantedBlast&, const PlantedBlast&) = default;
};

// An explosive or item planted on an actor.
struct PlantedItem {
  FormId victim = 0;
  FormId item = 0;
  double at = 0;
  PlantedBlast blast;
  FormList seen_by;
  friend bool operator==(const PlantedItem&, const PlantedItem&) = default;
};

struct GrudgeReason {
  enum class Kind : std::uint8_t { Assault, Assist, Aggro };
  Kind kind = Kind::Assault;
  FormId victim = 0;  // Assist only

  static GrudgeReason assault() { return {Kind::Assault, 0}; }
  static GrudgeReason assist(FormId victim) { return {Kind::Assist, victim}; }
  static GrudgeReason aggro() { return {Kind::Aggro, 0}; }
  friend bool operator==(const GrudgeReason& a, const GrudgeReason& b) {
    return a.kind == b.kind && (a.kind != Kind::Assist || a.victim == b.victim);
  }
};

struct Grudge {
  GrudgeReason why;
  double since = 0;
  friend bool operator==(const Grudge&, const Grudge&) = default;
};

struct DueChild {
  double due = 0;
  FormId parent = 0;
  FormId child = 0;
  friend bool operator==(const DueChild&, const DueChild&) = default;
};

// A reference event waiting to be raised: reference, event code, second form.
struct QueuedRefEvent {
  FormId reference = 0;
  std::uint16_t code = 0;
  std::optional<FormId> second;
  friend bool operator==(const QueuedRefEvent&, const QueuedRefEvent&) = default;
};

// ---- awareness ----------------------------------------------------------------------

enum class AwarenessLevel : std::uint8_t { Normal = 0, Alert = 1, Combat = 2, Lost = 3 };
enum class AlarmEvent : std::uint8_t { Bullet, Beam, Explosion, Generic };

struct AlarmCause {
  enum class Kind : std::uint8_t { Noticed, Event, Hurt, LostTarget, Ally };
  Kind kind = Kind::Noticed;
  AlarmEvent event = AlarmEvent::Bullet;  // Event only

  friend bool operator==(const AlarmCause& a, const AlarmCause& b) {
    return a.kind == b.kind && (a.kind != Kind::Event || a.event == b.event);
  }
};

struct Alarm {
  FormId owner = 0;
  Vec3 at{};
  double size = 0;
  AlarmCause cause;
  double raised = 0;
  double refreshed = 0;
  double expires = 0;
  friend bool operator==(const Alarm&, const Alarm&) = default;
};

enum class DetectionBand : std::uint8_t { Hidden = 0, Noticed = 1, Detected = 2 };

struct DetectionTarget {
  DetectionBand band = DetectionBand::Hidden;
  double value = 0;
  Vec3 at{};
  std::optional<double> detected;
  std::optional<double> hidden_since;
  friend bool operator==(const DetectionTarget&, const DetectionTarget&) = default;
};

// One actor's detection and combat awareness, as saved.
struct AwarenessEntry {
  AwarenessLevel state = AwarenessLevel::Normal;
  double since = 0;
  std::vector<Alarm> alarms;
  std::map<FormId, DetectionTarget> targets;
  std::optional<double> next_idle_bark;
  std::optional<FormId> fighting;
  double fighting_since = 0;
  bool committed = false;
  std::optional<Vec3> at;
  std::map<FormId, double> shared;
  std::optional<double> combat_began;
  bool prefer_player = false;
  std::optional<FormId> rolled_for;
  friend bool operator==(const AwarenessEntry&, const AwarenessEntry&) = default;
};

// ---- locks, terminals, navigation and moves --------------------------------------

struct LockState {
  FormSet broken;
  FormSet retried;
  bool help_shown = false;
  friend bool operator==(const LockState&, const LockState&) = default;
};

enum class TerminalState : std::uint8_t { Hacked, LockedOut };

struct TerminalLock {
  bool locked = false;
  std::int32_t level = 0;
  friend bool operator==(const TerminalLock&, const TerminalLock&) = default;
};

struct NavSwitches {
  std::map<FormId, bool> navmeshes;
  bool all_reachable = false;
  friend bool operator==(const NavSwitches&, const NavSwitches&) = default;
};

// A reference to be moved to a marker, with an offset and a time.
struct FadeMove {
  FormId marker = 0;
  std::array<double, 3> offset{};
  double at = 0;
  friend bool operator==(const FadeMove&, const FadeMove&) = default;
};

// ---- co-op ------------------------------------------------------------------------

// A co-op companion's character.
struct CoopCharacter {
  std::optional<std::string> name;
  std::optional<bool> female;
  std::optional<CharacterLook> look;
  std::optional<FormId> race;
  std::optional<std::int32_t> level;
  double xp = 0;
  std::map<FormId, std::uint8_t> perks;
  FormList perk_order;
  std::set<std::uint16_t> tag_skills;
  std::map<std::uint8_t, std::uint16_t> tag_slots;
  CodeFloatMap skill_points;
  std::map<std::uint16_t, FormId> need_stages;
  CodeFloatMap misc_stats;
  std::map<FormId, std::uint32_t> dead_count;
  FormSet notes;
  bool power_armor = false;
  CaravanState caravan;
  std::uint64_t character_id = 0;
  ClaimsState claims;
  QuestSyncState quest_sync;
  friend bool operator==(const CoopCharacter&, const CoopCharacter&) = default;
};

// One co-op partner: its slot (2 to 4), reference state, entry and character.
struct CoopPartner {
  std::uint8_t slot = 0;
  sim::RefState actor;
  float heading_deg = 0;
  float pitch_deg = 0;
  ActorEntry extra;
  CoopCharacter character;
  std::vector<ActiveEffect> effects;
  friend bool operator==(const CoopPartner&, const CoopPartner&) = default;
};

// An item whose gear check a co-op partner passed: the item, its count and
// its stack's attributes.
struct CoopCheckedItem {
  FormId item = 0;
  std::int32_t count = 0;
  sim::ItemExtra extra;
  friend bool operator==(const CoopCheckedItem&, const CoopCheckedItem&) = default;
};

// Which co-op characters were present at each quest stage.
struct CoopPresence {
  std::map<FormId, std::map<std::int32_t, std::set<std::uint64_t>>> stages;
  friend bool operator==(const CoopPresence&, const CoopPresence&) = default;
};

}  // namespace ziz::game
