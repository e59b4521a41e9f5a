#pragma once
// The live state of one game. `Game` owns everything the simulation changes;
// every game-logic operation borrows it for one call. It is made only by
// `new_game` (new_game.hpp).
//
// The game is composed of sub-states by concern (world, scripts, quests,
// actors, player, dialogue, effects, extender, UI). Each field keeps the
// name the game's rules give it, and the saved fields the name of their
// key in the saved state, so `game.quests`, `game.player` or `game.sim`
// reach them directly; a module that only needs one concern can take its
// sub-state alone.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/uint128.hpp"
#include "ziz/game/state/anim_group_requests.hpp"
#include "ziz/game/state/anim_state.hpp"
#include "ziz/game/state/clone_map.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/door_routes.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game_events.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/knvse_ini_settings.hpp"
#include "ziz/game/state/lambdas.hpp"
#include "ziz/game/state/mod_file_state.hpp"
#include "ziz/game/state/module_store.hpp"
#include "ziz/game/state/nif_block_tree.hpp"
#include "ziz/game/state/nif_tree.hpp"
#include "ziz/game/state/objective_targets.hpp"
#include "ziz/game/state/pending_idles.hpp"
#include "ziz/game/state/records.hpp"
#include "ziz/game/state/ref_lists.hpp"
#include "ziz/game/state/reward_tracker.hpp"
#include "ziz/game/state/run_machinery.hpp"
#include "ziz/game/state/showoff_state.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/game/state/sound_instances.hpp"
#include "ziz/game/state/tweaks_settings.hpp"
#include "ziz/game/state/world_to_screen.hpp"
#include "ziz/game/state/ysi_rules.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/gamedata/perks.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::snap {
struct GameData;
}
namespace ziz::ui {
struct Ui;
}
namespace ziz::game {
struct KarmaTitles;
struct FactionCaches;
struct DialogueEditOverlay;
struct CoopUniques;
}

namespace ziz::game {

// The requests and events the game leaves for its host and nothing in the
// game reads back keep only the latest LATEST_KEPT, oldest going first: a
// script that makes one each frame must not grow them for good.
inline constexpr std::size_t LATEST_KEPT = 64;
template <class T>
void keep_latest(std::vector<T>& list, T item) {
  if (list.size() >= LATEST_KEPT) list.erase(list.begin(), list.end() - (LATEST_KEPT - 1));
  list.push_back(std::move(item));
}

// ToggleImmortalMode's byte, which the hits, the damage kills and
// DamageActorValue read. The toggle stores any byte and answers it back;
// only Immortal and Invulnerable are modes, every other byte counts as off.
enum class ImmortalMode : std::uint8_t {
  Off = 0,
  Immortal = 1,      // the player's Health does not drop below 1
  Invulnerable = 2,  // the player loses no Health
};

// The mode a stored byte puts in force.
constexpr ImmortalMode immortal_mode_in_force(ImmortalMode stored) {
  return stored == ImmortalMode::Immortal || stored == ImmortalMode::Invulnerable ? stored : ImmortalMode::Off;
}

// ---- run settings ------------------------------------------------------------

// What the program that builds a game sets for it; `new_game` copies it.
struct GameConfig {
  // Only its presence matters: package changes carry out their follow-up
  // steps at once.
  std::optional<std::uint64_t> package_updates;
  double frame_seconds = 1.0 / 60.0;  // one simulated frame
  std::uint64_t seed = 0;             // of the game's random generators
  std::uint64_t step_limit = 100000;  // statements, loop rounds and calls of one script run
  bool stop_on_error = false;
  bool trace_var_writes = false;
  bool message_boxes = true;
  bool notify_single_button = false;  // with message boxes: fewer than two buttons notify
  bool print_prefix = false;  // printed lines of a plugin's script begin "[<plugin>] "

  // The game a PC save is converted into, and the one that loads the
  // converted state back to prove it holds together.
  static GameConfig conversion() { return GameConfig{}; }
  static GameConfig verification() {
    GameConfig c;
    c.frame_seconds = 1.0 / 30.0;
    return c;
  }
  friend bool operator==(const GameConfig&, const GameConfig&) = default;
};

// Id ranges of what a game makes at run time.
inline constexpr FormId RUNTIME_SCRIPT_FIRST = 0xFE200000;
inline constexpr FormId TEMP_INVENTORY_REF_FIRST = 0xFE400000;
inline constexpr std::uint32_t TEMP_INVENTORY_REF_SLOTS = 0x3E0000;
inline constexpr FormId PLAYER_REF = 0x14;
inline constexpr FormId PLAYER_BASE = 7;

// ---- sub-states -----------------------------------------------------------------

// A variable that keeps one binding position for the game's life: a global
// (kind -1, its form in `id`) or a variable of an owner's script instance
// (the owner's kind and ids).
struct VarBinding {
  std::int32_t kind = -1;
  std::uint32_t id = 0;
  std::uint32_t second = 0;
  std::uint16_t index = 0;
  friend bool operator==(const VarBinding&, const VarBinding&) = default;
};

// The script unit that called the extender's dispatcher last.
struct CallingSource {
  std::optional<std::string> name;  // the unit's name in lower case; none for the console
  std::optional<FormId> owner;      // the unit's owning reference
  friend bool operator==(const CallingSource&, const CallingSource&) = default;
};

// A model attached to, or a node inserted into, a reference's loaded model
// at run time, as the extender's runtime-node commands keep them.
struct RuntimeNode {
  std::string text;    // "block|model path", perhaps "*suffix*"; or "...|^^block"
  std::string source;  // the calling script's source name
  std::uint8_t kind = 0;  // 0 an inserted node, 1 an attached model
  friend bool operator==(const RuntimeNode&, const RuntimeNode&) = default;
};

// Calls and time spent per extender command, by lower-case name.
struct CommandProfileEntry {
  std::uint64_t count = 0;
  Uint128 micros;
  friend bool operator==(const CommandProfileEntry&, const CommandProfileEntry&) = default;
};
using CommandProfile = HashMap<std::string, CommandProfileEntry>;

// The answers that plugin queries (IsPluginInstalled, GetModIndex ...) gave,
// by command, argument and asking unit.
struct RecordedCall {
  std::string command;
  std::string argument;
  std::string label;
  std::optional<std::string> source;  // the unit's lower-case name; none for the console
  friend auto operator<=>(const RecordedCall&, const RecordedCall&) = default;
};
using CallRecorder = std::map<RecordedCall, double>;

// The text of a script compiled at run time, kept for diagnostics.
struct RetainedSource {
  std::optional<std::string> file;
  std::string text;
  friend bool operator==(const RetainedSource&, const RetainedSource&) = default;
};

// The last hit an actor took, as the hit functions of scripts read it.
struct LastHit {
  std::optional<FormId> attacker;
  std::optional<FormId> weapon;
  std::optional<FormId> projectile;
  std::optional<std::array<float, 3>> first_point;
  std::optional<std::array<float, 3>> second_point;
  double health = 0;
  double limb = 0;
  double fatigue = 0;
  double base_weapon = 0;
  std::uint32_t body_part = 0;
  std::uint16_t flags = 0;
  friend bool operator==(const LastHit&, const LastHit&) = default;
};

// The damage a player did to a victim, and when it last hit it.
struct RecentHit {
  double damage = 0;
  double time = 0;  // game seconds clock
  friend bool operator==(const RecentHit&, const RecentHit&) = default;
};

// A hit by a co-op guest, for the guest's session to replay.
struct CoopHitRecord {
  std::optional<FormId> weapon;
  std::optional<std::uint32_t> location;  // 1 head ... 6 right leg
  double damage = 0;
  FormId attacker = 0;
  FormId target = 0;
  bool critical = false;
  bool crippled = false;
  friend bool operator==(const CoopHitRecord&, const CoopHitRecord&) = default;
};

// What a kill owes a co-op guest.
struct CoopRewardRecord {
  std::vector<std::pair<FormId, double>> reputation_changes;  // reputation, change
  std::optional<FormId> victim_base;
  double experience = 0;
  double karma_change = 0;
  FormId guest = 0;
  FormId victim = 0;
  bool victim_is_npc = false;
  bool killer = false;
  friend bool operator==(const CoopRewardRecord&, const CoopRewardRecord&) = default;
};

// A notice of an effect on an actor for the HUD (kind 3: paralysed).
struct EffectNotice {
  std::uint32_t kind = 0;
  FormId actor = 0;
  friend bool operator==(const EffectNotice&, const EffectNotice&) = default;
};

// The combat-dialogue game settings, read once per game.
struct CombatDialogueSettings {
  double attack_min_elapsed = 5.0;
  double attack_max_elapsed = 30.0;
  double hit_threshold = 0.01;
  double hit_chance = 0.01;
  double attack_chance = 0.01;
  friend bool operator==(const CombatDialogueSettings&, const CombatDialogueSettings&) = default;
};

// A detection line said lately, kept so that the same group of lines is
// not said again nearby too soon.
struct RecentLine {
  std::string group;
  double time = 0;  // game seconds
  FormId speaker = 0;
  float x = 0, y = 0, z = 0;
  friend bool operator==(const RecentLine&, const RecentLine&) = default;
};

// A temporary copy of a reference; it lasts only as long as the game that
// made it, and saving drops it.
struct TempRefCopy {
  friend bool operator==(const TempRefCopy&, const TempRefCopy&) = default;
};

// A temporary copy of a combat style: its fields and flags.
// A model file of a creature and whether it is shown.
struct CreatureModel {
  std::string path;
  bool enabled = true;
  friend bool operator==(const CreatureModel&, const CreatureModel&) = default;
};

// The effects scripts added to one magic item: those put in front, and
// those put at the end, each in the order they were added.
struct AddedEffectLists {
  std::vector<snap::EffectItem> front;
  std::vector<snap::EffectItem> end;
  friend bool operator==(const AddedEffectLists&, const AddedEffectLists&) = default;
};

struct CombatStyleCopy {
  std::array<double, 64> fields{};
  std::uint64_t flags = 0;
  friend bool operator==(const CombatStyleCopy&, const CombatStyleCopy&) = default;
};

// One actor's awareness as the game keeps it: the saved record and the
// scripted combat targets, which are saved apart as `scripted_combat`.
struct Awareness : AwarenessEntry {
  FormSet scripted_targets;
  FormSet foes;  // every target combat was started against; not saved
  friend bool operator==(const Awareness&, const Awareness&) = default;
};

// A message as the recorder keeps it: its text, icon and display time.
struct ShownMessage {
  std::string text;
  std::string icon;
  double seconds = 0;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

// An area effect that fades over its duration.
struct TimedAreaEvent {
  double elapsed = 0;  // seconds
  FormId location = 0;
  float x = 0;
  float y = 0;
  float z = 0;
  float strength = 0;
  float radius = 0;
  float duration = 0;  // seconds
  friend bool operator==(const TimedAreaEvent&, const TimedAreaEvent&) = default;
};

// A door's teleport destination set at run time: the destination door, its
// position and the rotation about z.
struct TeleportOverride {
  FormId door = 0;
  float x = 0;
  float y = 0;
  float z = 0;
  float rot_z = 0;
  friend bool operator==(const TeleportOverride&, const TeleportOverride&) = default;
};

// An encounter zone's owner, reset switch and flag bits as scripts set
// them. A byte of 2 in `never_resets` leaves the zone's own switch; the
// DATA flag bits in `flag_mask` read from `flag_values` instead.
struct ZoneOverride {
  std::uint8_t owner_set = 0;
  FormId owner = 0;  // 0: no owner
  std::uint8_t never_resets = 2;
  std::uint8_t flag_mask = 0;
  std::uint8_t flag_values = 0;
  friend bool operator==(const ZoneOverride&, const ZoneOverride&) = default;
};

// A cursor trait of the SUP plugin: a plain value, or a gradual change from
// `from` to `to` that is evaluated against the game clock when read.
struct CursorTrait {
  enum class Mode : std::uint8_t { Plain, Gradual };
  Mode mode = Mode::Plain;
  double from = 0;
  double to = 0;
  double duration = 0;  // seconds
  std::uint8_t shape = 0;  // 0 to 3
  double start = 0;     // seconds of the game clock
  double value = 0;
  friend bool operator==(const CursorTrait&, const CursorTrait&) = default;
};

// A weather set by SetWeather (not forced) or ForceWeather (forced).
struct WeatherOverride {
  FormId weather = 0;
  bool forced = false;
  bool flag = false;  // the second argument's truth
  friend bool operator==(const WeatherOverride&, const WeatherOverride&) = default;
};

// The menu-clock timer of a script instance: the latest frame stamped and
// the one before it.
struct ScriptTimer {
  double latest = 0;
  std::optional<double> earlier;
  friend bool operator==(const ScriptTimer&, const ScriptTimer&) = default;
};

// What the player is doing while time passes.
struct RestState {
  enum class Kind : std::uint8_t { Waiting, Sleeping };
  std::uint32_t hours = 0;
  Kind kind = Kind::Waiting;
  friend bool operator==(const RestState&, const RestState&) = default;
};

// A request to the part of the host that shows the sleep and wait menu.
struct RestRequest {
  enum class Kind : std::uint8_t { OpenMenu, SetSleepHours, WakeUp };
  Kind kind = Kind::OpenMenu;
  bool sleep = false;        // OpenMenu: sleep, else wait
  bool second_flag = false;  // OpenMenu
  std::uint32_t hours = 0;   // SetSleepHours
  friend bool operator==(const RestRequest&, const RestRequest&) = default;
};

// The S.P.E.C.I.A.L. points the character menu is to hand out: kind 0 adds
// points, kind 1 sets them.
struct SpecialPointsRequest {
  std::uint32_t kind = 0;
  std::int32_t points = 0;
  friend bool operator==(const SpecialPointsRequest&, const SpecialPointsRequest&) = default;
};

// The player's VATS targeting as a saved game restores it.
struct VatsState {
  struct Outcome {
    std::uint8_t flag = 0;
    std::array<std::uint8_t, 4> flags{};
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  double measure = 0;
  double target_height = 0;
  FormId subject = 0;
  FormId target = 0;
  std::optional<std::uint16_t> target_part;
  std::uint8_t success = 0;
  std::optional<Outcome> outcome;
  friend bool operator==(const VatsState&, const VatsState&) = default;
};

// What the camera functions leave for the host to apply.
struct CameraState {
  bool hud_hidden = false;
  bool fly_camera = false;
  std::vector<std::int32_t> fly_camera_args;
  std::array<double, 5> fly_camera_pose{};  // x, y, z, pitch and heading in degrees
  std::optional<float> ufo_speed_mult;
  std::array<std::optional<float>, 2> fov{};            // the current copy
  std::array<std::optional<float>, 2> fov_requested{};  // always set alike
  friend bool operator==(const CameraState&, const CameraState&) = default;
};

// The crime log's entries: karma changes and crimes.
struct KarmaChange {
  std::string reason;
  double delta = 0;
  double karma = 0;  // the new karma
  friend bool operator==(const KarmaChange&, const KarmaChange&) = default;
};
enum class CrimeKind : std::uint8_t { Theft = 0, Trespass = 2, Assault = 3, Murder = 4 };
struct CrimeRecord {
  std::vector<FormId> witnesses;
  std::vector<FormId> alarmed;  // the witnesses alarmed by this crime
  std::optional<FormId> victim;
  CrimeKind kind = CrimeKind::Theft;
  friend bool operator==(const CrimeRecord&, const CrimeRecord&) = default;
};
struct FactionMadeEnemy {
  FormId faction = 0;
  friend bool operator==(const FactionMadeEnemy&, const FactionMadeEnemy&) = default;
};
struct FactionEnmityExpired {
  double elapsed_days = 0;
  FormId faction = 0;
  friend bool operator==(const FactionEnmityExpired&, const FactionEnmityExpired&) = default;
};
struct AlarmExpired {
  double elapsed_days = 0;
  FormId actor = 0;
  friend bool operator==(const AlarmExpired&, const AlarmExpired&) = default;
};
struct DoorEntry {
  FormId door = 0;
  FormId cell = 0;
  friend bool operator==(const DoorEntry&, const DoorEntry&) = default;
};
struct ReputationChange {
  double before = 0;
  double after = 0;
  FormId reputation = 0;
  friend bool operator==(const ReputationChange&, const ReputationChange&) = default;
};
using CrimeLogEntry = std::variant<CrimeRecord, KarmaChange, FactionMadeEnemy, FactionEnmityExpired, AlarmExpired,
                                   DoorEntry, ReputationChange>;

struct TrespassWarning {
  std::uint32_t count = 0;
  friend bool operator==(const TrespassWarning&, const TrespassWarning&) = default;
};

// A sound the game recorded as played.
struct SoundRequest {
  std::optional<FormId> emitter;
  std::optional<std::array<float, 3>> position;
  FormId sound = 0;
  std::uint32_t instance = 0;  // filled in when it plays
  bool flag = false;
  friend bool operator==(const SoundRequest&, const SoundRequest&) = default;
};

// A request the console leaves for the host that runs the game.
struct HostRequest {
  enum class Kind : std::uint8_t {
    Pick, Quit, CloseMenus, Save, Load, LockpickMenu, LocationMarker, ClearMarkers, FirstPerson, SetVelocity, MoveTo,
  };
  Kind kind = Kind::Quit;
  FormId ref = 0;       // Pick, SetVelocity
  std::string name;     // Save, Load, LocationMarker; MoveTo: the label
  std::uint8_t level = 0;  // LockpickMenu: 0 Very Easy to 4 Very Hard; LocationMarker: the colour
  std::array<float, 3> pos{};  // LocationMarker, MoveTo
  char axis = 'X';      // SetVelocity
  float speed = 0;      // SetVelocity: units per second
  std::optional<FormId> worldspace;  // MoveTo: none for an interior
  FormId cell = 0;      // MoveTo
  float heading = 0;    // MoveTo: degrees
  friend bool operator==(const HostRequest&, const HostRequest&) = default;
};

// An actor's face as the console's MFG command sets it.
struct FaceState {
  std::map<std::uint8_t, float> phonemes;   // 0 to 15
  std::map<std::uint8_t, float> modifiers;  // 0 to 16
  bool expression_on = false;
  std::uint8_t expression = 0;  // 0 to 14
  float expression_intensity = 0;
  bool empty() const { return phonemes.empty() && modifiers.empty() && !expression_on && expression == 0 && expression_intensity == 0; }
  friend bool operator==(const FaceState&, const FaceState&) = default;
};

// A splatter of blood or dirt on the screen.
struct ScreenSplatter {
  std::optional<float> duration;  // seconds
  std::uint32_t amount = 0;
  float factor_a = 1;
  float factor_b = 1;
  friend bool operator==(const ScreenSplatter&, const ScreenSplatter&) = default;
};

// Magic-shader visuals shown on references.
struct ShaderVisual {
  bool timed = false;
  double duration = 0;
  std::uint64_t sequence = 0;
  FormId target = 0;
  FormId shader = 0;
  friend bool operator==(const ShaderVisual&, const ShaderVisual&) = default;
};
struct ShaderFamilyRecord {
  FormId target = 0;
  FormId neutral = 0;  // the neutral shader of the family on the target
  FormId shader = 0;   // the family shader it stands for
  std::uint8_t family = 0;
  friend bool operator==(const ShaderFamilyRecord&, const ShaderFamilyRecord&) = default;
};
struct ShaderVisuals {
  std::vector<ShaderVisual> active;
  std::vector<ShaderFamilyRecord> families;
  std::uint64_t sequence = 0;
  std::uint64_t changes = 0;
  friend bool operator==(const ShaderVisuals&, const ShaderVisuals&) = default;
};

// What a script handed a menu before it opens.
struct BarterRequest {
  FormId merchant = 0;
  std::int32_t price_modifier = 0;
  friend bool operator==(const BarterRequest&, const BarterRequest&) = default;
};
struct RecipeMenuRequest {
  std::optional<FormId> reference;
  FormId category = 0;
  friend bool operator==(const RecipeMenuRequest&, const RecipeMenuRequest&) = default;
};
struct CaravanRequest {
  FormId opponent = 0;
  FormId deck = 0;
  std::int32_t number = 0;
  float fraction = 0.25f;
  friend bool operator==(const CaravanRequest&, const CaravanRequest&) = default;
};
struct CasinoRequest {
  std::optional<FormId> caller;
  FormId casino = 0;
  std::uint32_t min_bet = 1;
  std::uint32_t max_bet = 0;
  std::uint32_t extra = 0;
  friend bool operator==(const CasinoRequest&, const CasinoRequest&) = default;
};
struct VideoRequest {
  std::string path;  // under the Data folder
  std::array<bool, 4> flags{};
  friend bool operator==(const VideoRequest&, const VideoRequest&) = default;
};

// The per-actor animation state scripts ask about.
struct AnimationState {
  std::optional<std::string> current;  // the current animation group's name
  std::optional<std::string> sequence_path;  // the ".kf" sequence it plays now
  bool flag_a = false;
  bool flag_b = false;
  bool flag_c = false;  // IsPlayerActionActive
  bool force_hit_reaction = false;
  std::int8_t action = -1;  // none
  double start_time = 0;    // the game clock when the action last changed
  // The movement animation's name and the movement kind (0 standing), as
  // the presentation side tells them; nothing in the game sets them.
  std::optional<std::string> movement;
  std::uint8_t movement_kind = 0;
  friend bool operator==(const AnimationState&, const AnimationState&) = default;
};

// One reset of a cell as it attached: the actors that respawned, the
// references the world reset, and the hours the cell had been detached
// (0 when unknown).
struct CellReset {
  std::vector<FormId> actors;
  std::vector<FormId> references;
  double hours = 0;
  FormId cell = 0;
  friend bool operator==(const CellReset&, const CellReset&) = default;
};

// A request for the front end; kind 2 follows a move of the player.
struct FrontEndRequest {
  std::uint16_t kind = 0;
  friend bool operator==(const FrontEndRequest&, const FrontEndRequest&) = default;
};

// A destructible object's move from one destruction stage to another, for
// the host to show: what the passed stages explode, scatter and look like.
struct DestructionChange {
  FormId reference = 0;
  std::int32_t old_stage = -1;
  std::int32_t new_stage = -1;
  std::vector<FormId> explosions;
  std::vector<std::pair<FormId, std::int32_t>> debris;
  std::optional<std::string> model;
  std::optional<std::uint8_t> model_damage_stage;
  bool destroyed = false;
  bool disabled = false;
  friend bool operator==(const DestructionChange&, const DestructionChange&) = default;
};

// What the crosshair's ray meets: kinds 0 and 2 hit nothing placeable.
struct Crosshair {
  std::uint32_t kind = 0;
  float hit_distance = 0;
  std::array<float, 3> origin{};
  std::array<float, 3> direction{};
  friend bool operator==(const Crosshair&, const Crosshair&) = default;
};

// The live world and the tables about references, cells and forms.
struct GameWorld {
  sim::World sim;

  std::map<FormId, FormList> form_lists;  // changed at run time
  // Form lists the extender's list commands edited: each copy replaces the list's members.
  HashMap<FormId, FormList> form_list_copies;
  FormSet loaded_cells;
  FormSet moved;  // references moved at run time
  FormSet moved_non_actors;  // moved references whose base is no actor
  // Persistence set for a reference at run time, before its record's own.
  HashMap<FormId, bool> persistence_overrides;
  FormChanges forms;
  std::map<FormId, bool> door_open_seen;
  std::map<FormId, FadeMove> fade_moves;
  // MoveToMarkerWithFade's fades the presentation side starts: (reference, flag byte 0).
  std::vector<std::pair<FormId, std::uint8_t>> fade_starts;
  // The angle a reference had on an axis before its first SetAngle there,
  // in degrees; GetAngle answers it from then on. Not saved.
  std::map<std::pair<FormId, std::uint8_t>, double> angle_memory;
  std::map<FormId, std::pair<std::uint8_t, double>> rotations;  // Rotate: axis, degrees per second
  FormSet tracked_refs;                         // references whose position the front end follows
  std::map<FormId, Vec3> tracked_positions;     // their last position a script set
  // Requests for the front end, each starting with its 16-bit kind; filled
  // only while the queue exists, never beyond 256.
  std::optional<std::vector<FrontEndRequest>> front_end_requests;
  std::map<FormId, double> fading_out;  // reference -> deadline in seconds of the game clock
  // References whose OnEnable or OnDisable event is being dispatched.
  HashSet<FormId> enable_event_guard;
  NavSwitches nav_switches;
  std::map<FormId, ObjectGroup> object_groups;
  // The entry of `object_groups` that a request of another name replaced,
  // the latest requests (at most 256, oldest first), and the action log
  // when the game carries one (at most 256 entries). None is saved.
  HashMap<FormId, ObjectGroup> previous_object_anim_groups;
  std::vector<AnimGroupRequest> group_request_history;
  std::optional<std::vector<ActionLogEntry>> action_log;
  std::map<FormId, std::string> securitron_faces;
  std::map<FormId, bool> script_worn;

  // Forms instanced or copied at run time.
  std::map<FormId, FormInstance> form_instances;
  CloneMap instance_parents;  // the temporary-clone map
  // The editor ids forms took while the game runs: an instance's "Inst" N,
  // a name SetEditorID gave. Read before the game data's editor ids; not
  // saved, the instances' own come back with them.
  HashMap<FormId, std::string> runtime_editor_ids;
  std::uint32_t instance_counter = 0;  // highest N of an editor id "Inst" N
  HashMap<FormId, std::string> name_edits;  // names given at run time
  std::map<FormId, SceneDescriptor> retired_scene_bases;
  std::uint32_t clone_sequence_floor = 0;  // the clone sequence counter
  std::map<FormId, TempRefCopy> temp_ref_copies;
  std::map<FormId, snap::PerkData> perk_edits;  // perks edited or made during play
  HashMap<FormId, std::optional<FormId>> owner_overrides;  // reference or cell -> owner
  HashMap<FormId, std::uint32_t> owning_rank_overrides;    // reference -> the faction rank its owner requires
  std::optional<FormId> entered_cell;  // the cell the player last entered through a door that lets him in
  HashMap<FormId, std::optional<FormId>> script_overrides;  // form -> script
  HashMap<FormId, snap::CombatStyleData> combat_style_edits;
  HashMap<FormId, CombatStyleCopy> combat_style_copies;
  // Record fields edited at run time, read before the game data.
  FieldEdits field_edits;
  // Lists scripts rewrote, read instead of the record's: a land texture's
  // grasses, a creature's model files (each with the switch that
  // ToggleCreatureModel flips).
  std::map<FormId, std::vector<FormId>> grass_overrides;
  std::map<FormId, std::vector<CreatureModel>> creature_model_overrides;
  // Quest flags written by SetQuestFlag, read before the quest record's;
  // the shown flag on its own. Not saved.
  HashMap<FormId, std::uint8_t> quest_flag_overrides;
  HashMap<FormId, bool> quest_shown_overrides;
  // Lists and names scripts set, read before the records': a form's spell
  // list, a cell's regions, a quest objective's targets, the names of map
  // markers and of regions on the map, keywords (lower case), and whether
  // a form counts as an
  // internal marker. Further cells the game keeps buffered besides the
  // loaded ones, and the StopSound requests (sound, the sound counter).
  HashMap<FormId, std::vector<FormId>> spell_list_overrides;
  HashMap<FormId, std::vector<FormId>> cell_region_overrides;
  std::map<std::pair<FormId, std::int32_t>, ObjectiveTargetList> objective_targets;
  HashMap<FormId, std::string> map_marker_names;
  HashMap<FormId, std::string> region_map_name_edits;
  HashMap<FormId, std::set<std::string>> form_keywords;
  std::map<FormId, bool> internal_marker_overrides;
  FormSet buffered_cell_ids;
  std::vector<std::pair<FormId, std::uint32_t>> sound_stop_requests;
  // Records created or edited at run time and per-form overrides, keyed by
  // the id that was edited; each is asked before the game data.
  HashMap<FormId, snap::PackageData> package_edits;
  HashMap<FormId, FormId> linked_ref_overrides;  // 0: linked to nothing
  HashMap<FormId, snap::DestructionData> destruction_edits;
  HashMap<FormId, std::optional<FormId>> water_effect_overrides;  // water type -> spell
  HashMap<FormId, TeleportOverride> teleport_overrides;           // by door reference
  HashMap<FormId, ZoneOverride> zone_overrides;
  std::map<FormId, bool> playable;  // forms made playable or not at run time
  HashMap<FormId, std::uint32_t> form_flag_overrides;  // record flags SetFlagsLow and SetFlagsHigh wrote
  std::map<FormId, std::uint32_t> model_reloads;        // reference -> slots whose models are to be reloaded
  FormSet power_armor;              // armour whose edited general flags mark power armour
  // (owner, item) pairs; pair n is the reference TEMP_INVENTORY_REF_FIRST + n.
  TempInventoryRefs temp_inventory_refs;
  FormSet typeless_ids;                  // ids that name no record type
  // (faction, rank, female) -> the title scripts gave that rank
  std::map<std::tuple<FormId, std::int64_t, bool>, std::string> rank_titles;
  HashSet<FormId> unique_items;  // items ToggleItemUnique marked
  // Light radii scripts set per reference, and references scripts made
  // radius sources of their own, with their strength.
  HashMap<FormId, float> radius_overrides;
  HashMap<FormId, float> radius_sources;
  // Copies of recipes, casinos and challenges that scripts edited, read
  // before the game data's records; recipe skill levels as scripts set them.
  HashMap<FormId, snap::RecipeData> recipe_edits;
  HashMap<FormId, std::uint32_t> recipe_skill_levels;
  HashMap<FormId, snap::CasinoData> casino_edits;
  HashMap<FormId, snap::ChallengeData> challenge_edits;
  // An actor base's AI service flags and aggro radius as scripts set them.
  HashMap<FormId, std::uint32_t> service_flag_overrides;
  HashMap<FormId, std::uint32_t> aggro_radius_overrides;
  HashMap<FormId, float> radiation_overrides;  // reference -> its radiation
  std::set<FormId> anim_refresh;  // references whose animation data scripts asked to refresh

  LockState locks;
  std::map<FormId, TerminalState> terminals;
  std::map<FormId, TerminalLock> terminal_locks;
  FormSet terminal_retries;
  bool pipboy_radio_on = false;
  std::optional<FormId> pipboy_station;  // the station PipBoyRadio chose
  std::optional<FormId> radio_station;   // the station playing, set when the game is built
  std::uint32_t radio_commands = 0;
  std::uint32_t radio_station_updates = 0;
  std::map<FormId, FormId> npc_radios;
  std::vector<std::pair<FormId, std::optional<FormId>>> radio_conversations;  // speaker, form
  std::optional<FormId> current_music;
  std::vector<FormId> music_history;  // oldest first, at most 256
  // While present, what several functions did, at most 256 entries of
  // (kind, id).
  std::optional<std::vector<std::pair<std::uint16_t, FormId>>> capture_list;
  std::uint32_t sound_instance_counter = 0;
  SoundInstances sound_instances;
  std::vector<SoundRequest> recent_sounds;  // at most 256, oldest first
  std::optional<std::vector<std::pair<FormId, FormId>>> heard_sounds;  // (sound, emitter), at most 256
  std::optional<FormId> weather_shown;
  // What the weather commands edited: a weather's text, and numeric traits
  // by (form, kind, index); weathers use kind 0 and the indexes 0 to 12.
  HashMap<FormId, std::string> weather_text_edits;
  std::map<std::tuple<FormId, std::uint8_t, std::uint64_t>, double> numeric_trait_edits;
  std::optional<float> weather_percent;      // share of the current weather in a transition
  std::optional<std::uint8_t> weather_class;  // bit 0 pleasant, 1 cloudy, 2 rainy, 3 snow
  bool raining = false;
  // The weather shown before the current one, and the transition's counter
  // and state; the saved state does not keep them.
  std::optional<FormId> previous_weather;
  std::uint32_t weather_counter = 0;
  std::uint8_t weather_state = 0;

  std::vector<PlantedItem> planted;
  std::vector<DueChild> due_children;
  std::vector<QueuedRefEvent> queued_ref_events;
  PendingOnLoad pending_onload;
  FormSet scripted_refs;  // references whose scripts run: moved and created ones, the player too
  Crosshair crosshair;
  std::optional<FormId> crosshair_ref;  // the reference under the crosshair
  std::vector<DestructionChange> destruction_changes;  // for the host; nothing here drains it
  std::vector<FormId> critical_stage_changes;  // entered or left critical stage 2 or 4
  // Map markers as scripts changed them: flags replacing the placed ones, and
  // the flag bits (1 visible, 2 travel, 4 hidden) a script set explicitly.
  HashMap<FormId, std::uint8_t> marker_flag_overrides;
  HashMap<FormId, std::uint8_t> marker_explicit_bits;
  PendingOnLoad restored_onload;
  std::map<FormId, FormId> furniture_users;    // actor -> furniture

  std::optional<WeatherOverride> weather_override;
  bool weather_override_released = false;
  FormSet cells_to_reset;  // interiors ResetInterior marked
  // The cells around the player, those the attach work last processed, and
  // further cells whose surroundings count as attached too.
  FormSet attached_cells;
  FormSet processed_cells;
  FormSet anchor_cells;
  std::optional<FormId> current_worldspace;
  FormSet forced_respawn_cells;  // respawn fully on their next attach
  FormSet respawned_actors;
  std::vector<CellReset> cell_resets;  // in walk order
  FormSet purge_on_unload;  // created references deleted when their cell unloads
  bool suppress_load_blocks = false;  // a change of the loaded cells runs no OnLoad blocks
  std::uint64_t kill_quest_updates = 0;
  std::map<FormId, FormId> name_messages;  // form -> the message whose text names it
  std::optional<FormId> last_exterior_door;
  std::map<FormId, double> swing_traps;  // trap -> game time of its last update
  bool all_visible = false;
  bool no_avoidance = false;
  std::map<FormId, FaceState> face_states;
  // Requests for the renderer.
  std::vector<float> hit_shader_requests;
  std::vector<float> sfx_fade_requests;
  std::vector<ScreenSplatter> screen_splatters;
  float splatter_fade = 0;
  bool splatter_fade_flag = false;
  std::uint64_t splatter_clears = 0;
  FormSet applied_image_modifiers;
  ShaderVisuals shader_visuals;
  std::map<FormId, float> actor_alphas;  // below 1 only
  std::map<std::pair<FormId, std::string>, std::string> texture_swaps;  // (form, texture key) -> path

  std::uint64_t frame = 0;
  double time = 0;  // game time in seconds
  double menu_time = 0;  // the menu clock, running while the base menu is up
  std::optional<double> time_multiplier;  // SetGlobalTimeMultiplier
  bool time_multiplier_flag = false;
  std::uint64_t tick = 0;
  bool loading = false;
  bool time_frozen = false;  // the extender's freeze-time command
  bool menu_hold = false;    // MenuMode counts menu 1007 as open
};

// The one activation that waits to be repeated; handler runs empty it while
// they run and put it back after.
struct PendingActivation {
  static constexpr std::uint8_t EMPTY = 2;
  FormId actor = 0;
  FormId target = 0;
  std::uint8_t state = EMPTY;
  friend bool operator==(const PendingActivation&, const PendingActivation&) = default;
};

// A record waiting to learn whether a result script spent the player's caps.
struct CurrencyWatchRecord {
  std::optional<bool> spent;
  friend bool operator==(const CurrencyWatchRecord&, const CurrencyWatchRecord&) = default;
};

// A script block that waits: the owner's block resumes where it stood once
// the owner has raised the block's event `remaining` more times.
struct SuspendedBlock {
  FormId script = 0;
  std::uint64_t block = 0;  // index among all blocks of the script
  std::uint32_t remaining = 1;
  ResumePath resume;
  friend bool operator==(const SuspendedBlock&, const SuspendedBlock&) = default;
};

// Script instances, lambdas and the machinery of script runs.
struct GameScripts {
  std::map<InstanceOwner, ScriptInstance> instances;

  // Which script blocks may run: scripts that run none, block types that do
  // not run per reference, base form or item (unless the extender forces
  // blocks), and the blocks that wait, per owner.
  FormSet disabled_scripts;
  std::map<FormId, std::set<std::uint16_t>> disabled_blocks;
  bool force_blocks = false;
  std::map<InstanceOwner, SuspendedBlock> suspended_blocks;
  // Present while a script block runs: the handler depth it runs at.
  std::optional<std::uint32_t> running_block;
  // While a script's blocks run: the owner they run for.
  std::optional<InstanceOwner> current_block_owner;
  // While set, result scripts run for no quest tell the pending records
  // whether the player's caps went down in the run.
  bool currency_watch = false;
  std::vector<CurrencyWatchRecord> currency_watch_pending;
  // The script trace: (script label, block index) of blocks that ran, and
  // labels of scripts whose top-level statements ran.
  bool script_trace = false;
  std::set<std::pair<std::string, std::uint64_t>> traced_blocks;
  std::set<std::string> traced_tops;

  std::vector<LambdaEntry> lambdas;
  HashMap<std::uint32_t, std::size_t> lambda_handles;  // handle -> index in `lambdas`
  std::unordered_map<LambdaSite, std::uint32_t, LambdaSiteHash> lambda_sites;
  std::uint32_t next_lambda_handle = LAMBDA_HANDLE_FIRST;

  std::vector<UdfFrame> udf_frames;  // its length is the call depth
  std::uint32_t next_script_id = RUNTIME_SCRIPT_FIRST;
  HashMap<FormId, snap::CompiledScript> compiled_scripts;  // compiled at run time
  std::uint64_t run_steps = 0;  // shared by the runs nested in one outermost run
  std::uintptr_t nest_stack_base = 0;
  std::uint64_t nest_stack_limit = 0x20000;
  std::uint32_t nest_depth = 0;
  std::uint32_t handler_depth = 0;  // at most 255
  std::set<std::pair<std::string, std::string>> reported_errors;  // (label, message)
  std::optional<FormId> running_quest;
  std::optional<std::pair<FormId, std::int32_t>> stage_context;  // quest and stage
  std::optional<FormId> current_ref;  // the event's reference, for extender handlers
  std::optional<FormId> condition_target;
  // (kind, form, index) -> a replacement condition list; kind 1 is a message button.
  std::map<std::tuple<std::uint32_t, FormId, std::uint32_t>, snap::ConditionList> condition_edits;
  std::optional<std::array<float, 8>> condition_floats;
  double effect_elapsed_seconds = 0;  // what ScriptEffectElapsedSeconds reads
  bool self_dispelled = false;  // an effect's script ended its own instance

  HandlerList<EventHandler> event_handlers;  // in registration order
  std::uint64_t event_handler_serial = 0;
  HandlerList<JipHandler> jip_handlers;
  std::uint64_t jip_serial = 0;
  HandlerList<JgHandler> jg_handlers;

  // What the interpreter's host keeps between and across runs.
  std::vector<std::string> console_output;  // printed lines and script errors
  std::set<std::string> debug_set;          // lower-case plugin or unit names
  std::set<std::string> game_loaded_units;     // labels that asked GetGameLoaded
  std::set<std::string> game_restarted_units;  // and GetGameRestarted
  bool stop_requested = false;
  std::optional<std::uint32_t> pending_jump;
  std::optional<std::uint32_t> pending_wait;
  std::vector<VarBinding> var_bindings;  // only appended
  std::set<std::pair<FormId, std::uint16_t>> reported_empty_calls;  // (owner, opcode)
  CallingSource calling_source;
  std::optional<CommandProfile> command_profile;
  std::optional<CallRecorder> call_recorder;
  std::map<FormId, RetainedSource> compile_sources;  // of `compiled_scripts`
  HandlerList<FormEventHandler> form_event_handlers;  // in registration order

  // Script runs under way and what they leave for the outermost one.
  bool last_call_set_value = false;  // the last finished call ended with a value its body set
  std::vector<DeferredDeath> deferred_deaths;
  LocalsMap global_frame;  // the variables of runs in the global frame

  // Run-time compilation: the sources of compiled scripts (an excerpt, or
  // none), console statements compiled once per text, script-runner files
  // by lower-case name, and the compiler's name tables of the game data.
  std::map<FormId, std::optional<std::string>> compiled_sources;
  HashMap<std::string, UnitOutcome> console_sources;  // at most 256
  HashMap<std::string, UnitOutcome> script_runner_units;
  std::shared_ptr<const CompileTables> compile_tables;
  // Condition texts compiled into function scripts, by their exact bytes;
  // none for a text that did not compile. At most 1024 per game.
  HashMap<std::string, std::optional<std::uint32_t>> text_conditions;

  // Event dispatch: the names of the events being raised (innermost last),
  // main-loop callbacks and who registered JIP handlers, by serial.
  std::vector<std::string> current_event_names;
  HandlerList<MainLoopCallback> main_loop_callbacks;
  HashMap<std::uint64_t, SharedRegistration> registration_contexts;

  // JohnnyGuitar handlers of the player's perks, quests and actor values.
  HandlerList<JgHandler> jg_perk_handlers;
  HandlerList<JgHandler> jg_quest_handlers;
  HandlerList<JgActorValueHandler> jg_actor_value_handlers;
  bool actor_value_handlers_running = false;

  // Events raised by game actions.
  HashMap<FormId, std::optional<std::uint64_t>> unholster_guard;  // actor -> expiry tick
  bool pre_activation_guard = false;

  // Tracked changes of the global GameHour.
  bool hour_jump = false;
  float hour_before_jump = 0;
  float tracked_hour = 0;

  // A test's stand-in for the subsystems the core calls through its run
  // seams; none in a real game, whose seams call the subsystems themselves.
  std::unique_ptr<RunMachinery> runs;

  // What the function dispatcher has reported once: (opcode, unit, argument
  // index) mismatches, (opcode, unit) unhandled calls, and (opcode, unit,
  // call text) recorded calls. Not saved.
  std::set<std::tuple<std::uint16_t, std::string, std::uint64_t>> reported_mismatches;
  std::set<std::pair<std::uint16_t, std::string>> reported_unhandled;
  std::set<std::tuple<std::uint16_t, std::string, std::string>> recorded_calls;
  bool scripts_off = false;  // the console's ToggleScripts
  std::map<InstanceOwner, ScriptTimer> menu_timers;  // the game-clock timers are the instances'
  std::optional<std::uint32_t> forced_random_percent;
};

// A co-op guest's own progress of a quest; while the game plays a guest's
// session, script calls read it in place of the host's progress.
struct CoopQuestView {
  std::vector<std::int32_t> stages_done;
  std::int32_t stage = 0;
  bool completed = false;
  friend bool operator==(const CoopQuestView&, const CoopQuestView&) = default;
};

// The event recorder's quest scope: the quest (and its stage) to which the
// notes recorded while a block run is under way are attributed.
struct RecorderQuestScope {
  FormId quest = 0;
  std::uint32_t marker = 0;  // 0 no stage, 1 a stage, 2 no quest
  std::uint32_t stage = 0;
  std::vector<FormId> notes;
  friend bool operator==(const RecorderQuestScope&, const RecorderQuestScope&) = default;
};

// The event recorder's dialogue scope: the notes added while it is open
// belong to the conversation, not to a quest.
struct RecorderDialogueScope {
  std::vector<FormId> notes;
  friend bool operator==(const RecorderDialogueScope&, const RecorderDialogueScope&) = default;
};

// A note the recorder attributed to a quest when its scope closed; the
// notes of one scope share its sequence number. No stage: the quest had
// none when the scope opened.
struct NoteAttribution {
  FormId note = 0;
  FormId quest = 0;
  std::optional<std::uint32_t> stage;
  std::uint64_t sequence = 0;
  friend bool operator==(const NoteAttribution&, const NoteAttribution&) = default;
};


struct GameQuests {
  std::map<FormId, QuestProgress> quests;
  std::map<FormId, CoopQuestView> coop_quest_view;  // quest -> the guest's progress
  std::optional<FormId> active_quest;
  std::uint64_t active_quest_changes = 0;
  std::int32_t current_objective = 0;  // of the active quest, the one the player follows
  std::uint32_t stage_depth = 0;  // quest stages being set inside one another's result scripts
  std::map<std::pair<FormId, std::int32_t>, std::string> objective_texts;  // (quest, objective) -> text
  std::optional<RecorderQuestScope> recorder_quest_scope;  // not saved
  // Whether the recorder attributes notes at all, its dialogue scope, and
  // what it attributed, oldest first; not saved.
  bool recorder_attribution = false;
  std::optional<RecorderDialogueScope> recorder_dialogue_scope;
  std::vector<NoteAttribution> note_attributions;
  std::uint64_t note_attribution_sequence = 0;  // the last sequence number given
  // Forms completed lately (quests), each with the tick it happened at,
  // oldest first; not saved.
  std::vector<std::pair<std::uint64_t, FormId>> recent_events;
};

// The numbers the crime rules judge by, read once per game from the karma
// globals and the crime game settings.
struct CrimeSettings {
  double karma_very_evil = -750;
  double karma_evil = -250;
  double karma_good = 250;
  double karma_very_good = 750;
  double karma_mod_stealing = -5;
  double karma_mod_killing_evil_actor = 100;
  double karma_mod_killing_very_evil_actor = 2;
  double guard_warnings = 2;
  double trespass_warning_timer = 5;
  double cool_down_days = 3;
  friend bool operator==(const CrimeSettings&, const CrimeSettings&) = default;
};

// The per-actor records, awareness and combat.
// A sandman or cannibal act under way: `actor` performs it on `target`
// until `ends` (seconds of the game clock).
enum class PerkActKind : std::uint8_t { Sandman, Cannibal };
struct PerkAct {
  double ends = 0;
  FormId actor = 0;
  FormId target = 0;
  PerkActKind kind = PerkActKind::Sandman;
  friend bool operator==(const PerkAct&, const PerkAct&) = default;
};

// What the embedding host is asked to show, one record per kind; the
// variant's index is the kind byte.
struct DetonatePlacedExplosives {  // kind 0: the explosives `actor` placed go off
  FormId actor = 0;
  friend bool operator==(const DetonatePlacedExplosives&, const DetonatePlacedExplosives&) = default;
};
struct FireWeaponAction {  // kind 1: `actor` fires `weapon`, from the node when found
  FormId actor = 0;
  FormId weapon = 0;
  bool node_found = false;
  std::array<float, 3> node_pos{};
  friend bool operator==(const FireWeaponAction&, const FireWeaponAction&) = default;
};
struct DismemberActor {  // kind 2: `actor` loses `limb`, by `killer` when there is one
  FormId actor = 0;
  std::int32_t limb = 0;
  std::optional<FormId> killer;
  friend bool operator==(const DismemberActor&, const DismemberActor&) = default;
};
struct ExplosionPlaced {  // kind 3: an explosion PlaceAtMe placed, at the placer's position
  FormId explosion = 0;
  std::array<float, 3> pos{};
  std::optional<FormId> source;
  friend bool operator==(const ExplosionPlaced&, const ExplosionPlaced&) = default;
};
using PendingAction = std::variant<DetonatePlacedExplosives, FireWeaponAction, DismemberActor, ExplosionPlaced>;

struct GameActors {
  std::map<FormId, ActorEntry> extra;  // the actors map
  // While change tracking is on, every actor whose entry changes, added
  // before the change.
  std::optional<FormSet> touched_actors;
  // While change tracking of forms is on, every form (a completed quest)
  // that changed; not saved.
  std::optional<FormSet> changed_forms;
  std::map<FormId, std::uint32_t> base_flags_overrides;  // actor base -> ACBS flags word
  std::map<FormId, FormId> race_overrides;               // reference -> race
  // Actors whose appearance changed, with a flag byte, in call order.
  std::vector<std::pair<FormId, std::uint8_t>> appearance_changes;
  // Activating actor -> (what it activated last, the game clock then); not saved.
  std::map<FormId, std::pair<std::int32_t, double>> last_activations;
  // Activation: the activation waiting to be repeated, the actor that last
  // activated each target, the times each target was activated, the actors
  // that activated something (each once), the talk requests of the
  // player's activations, and the factor of the pick-lock experience.
  PendingActivation pending_activation;
  HashMap<FormId, FormId> last_activators;
  std::map<FormId, std::uint32_t> activation_counts;
  std::vector<FormId> activating_actors;
  std::vector<FormId> talk_requests;
  float pick_lock_xp_mult = 1;
  // Actor -> seven movement flag bytes, as the extender's movement commands
  // set them, and the movement flag byte kept beside them.
  static constexpr std::size_t MOVE_CODE = 0;    // how the actor moves
  static constexpr std::size_t MOVE_RUN = 1;     // bit 0: running
  static constexpr std::size_t MOVE_SNEAK = 2;   // non-zero: sneaking
  static constexpr std::size_t MOVE_RUN_B = 3;   // bit 0: running, as the second run flag
  static constexpr std::size_t MOVE_SWIM = 4;    // bit 0: swimming; the byte tells the actor is in water
  static constexpr std::size_t MOVE_IN_AIR = 5;  // the actor is in the air
  static constexpr std::size_t MOVE_TURN = 6;    // the turning code
  std::map<FormId, std::array<std::uint8_t, 7>> movement_states;
  std::uint8_t movement_flag = 0;
  // Actor -> a moving code that stands in for its movement state's.
  std::map<FormId, std::uint8_t> motion_overrides;
  std::optional<FormId> activation_actor;  // the actor of the activation under way
  // The player's grab of a reference, and the water form the player is in.
  struct PlayerGrab {
    bool grabbing = false;
    FormId reference = 0;
    friend bool operator==(const PlayerGrab&, const PlayerGrab&) = default;
  };
  PlayerGrab player_grab;
  std::optional<FormId> player_water;
  bool moving_into_new_space = false;
  FormSet subtitle_actors;  // actors whose subtitles are always shown
  FormSet created_packages;  // ids of the AI packages created at run time
  std::map<FormId, std::vector<FormId>> package_list_overrides;  // actor base -> its packages, from the extender
  std::vector<FormId> package_choosers;  // actors choosing their package now, innermost last
  std::map<FormId, Awareness> awareness;
  // Targets an extender command forces on actors in combat, actor -> target.
  std::map<FormId, FormId> forced_combat_targets;
  FormSet fighting;
  FormPairSet forced_combat;
  // Read from the game settings when combat first starts; not saved.
  std::optional<CombatSettings> combat_settings_cache;
  HashSet<FormId> combat_disabled;  // actors kept out of combat
  FormPairSet attacked_pairs;       // (actor, target): the actor attacked the target
  // (detector, target) -> what the detector knows of the target; not saved.
  std::map<FormPair, DetectionRecord> detections;
  // The push of each knocked-down actor, beside its `knocked_out` record; not saved.
  std::map<FormId, PushImpulse> push_impulses;
  std::map<FormId, FleeState> flee_states;  // an actor flees while it has one
  // What decides whether an actor other than the player sneaks.
  std::map<FormId, bool> sneak_overrides;
  FormSet never_sneak;
  FormSet sneak_in_combat;
  std::map<FormId, UseWeaponOrder> use_weapon_orders;
  std::uint64_t action_serial = 0;  // the serial of the latest order stored
  // (actor, target) -> the state the pair was last put in and when, on the
  // game clock; and two sets of actors that count as in a recent state
  // toward the player whatever the table holds. The AI fills them.
  struct PairState {
    std::int32_t state = 0;
    double time = 0;
    friend bool operator==(const PairState&, const PairState&) = default;
  };
  std::map<FormPair, PairState> pair_states;
  FormSet pair_state_actors;
  FormSet pair_state_late_actors;
  // When each actor's weapon-out flag was last set, on the game clock.
  std::map<FormId, double> weapon_out_times;
  FormSet scripted_weapon_out;  // actors an extender command drew the weapon of
  // Actor -> what it looks at (Look) and the flag it was given.
  struct LookTarget {
    FormId target = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const LookTarget&, const LookTarget&) = default;
  };
  std::map<FormId, LookTarget> look_targets;
  // The actor a game operation runs for, set by the core for the length of
  // that operation and restored after; not saved.
  std::optional<FormId> context_actor;
  // References with the game clock of their last timed mark; nothing in the
  // game library marks any yet. Not saved.
  std::map<FormId, double> timed_refs;
  std::optional<PickpocketSettings> pickpocket_settings_cache;  // read once; not saved
  HashMap<FormId, std::uint32_t> sound_flag_overrides;  // sound form -> flags set by the extender
  std::map<FormPair, Grudge> grudges;
  std::map<FormId, double> forgiven;
  // (victim, attacker) -> the game seconds clock at each hit.
  std::map<FormPair, std::vector<double>> hit_log;
  std::uint8_t difficulty = 2;  // 0 very easy to 4 very hard, 5 custom
  // Damage dealt by the player, damage taken by the player, experience.
  std::array<double, 3> custom_difficulty{1.0, 1.0, 1.0};
  std::map<FormId, AnimationState> animation_states;
  HashMap<FormId, std::pair<std::uint16_t, std::uint8_t>> played_groups;  // group code, mode
  std::vector<FormId> idle_pick_requests;  // each once
  std::vector<PendingIdle> pending_idles;  // the latest 64 accepted idle requests, in order; not saved
  // Detection and hits as the combat functions read them.
  struct DetectionEvent {
    double loudness = 0;
    FormId target = 0;
    std::array<float, 3> pos{};
    std::uint8_t kind = 3;
    friend bool operator==(const DetectionEvent&, const DetectionEvent&) = default;
  };
  std::vector<DetectionEvent> detection_events;  // the latest, see keep_latest
  FormSet attacked;
  std::optional<double> friend_hit_window;           // seconds; 10 when unset
  std::map<FormId, std::optional<double>> alerted_actors;  // actor -> when the alert ends
  std::vector<FormId> opened_teammate_containers;  // the latest, see keep_latest
  // The crime state besides the player's counts.
  std::optional<FormId> last_crime_victim;
  std::vector<CrimeLogEntry> crime_log;
  std::vector<FormId> fixed_witnesses;  // witnesses of every crime, seen or not
  std::map<FormId, TrespassWarning> trespass_warnings;
  std::map<FormId, TrespassWarning> trespass_warnings_built;  // the second map, made with the game
  std::map<FormId, LastHit> last_hits;
  // Players' damage per victim and attacker, until the kill is paid.
  std::map<FormId, std::map<FormId, RecentHit>> recent_hits;
  std::vector<FormId> hit_stack;                // targets of the hits being applied, innermost last
  std::map<FormId, std::uint8_t> health_bands;  // 2: half health said, 4: quarter health said
  std::uint64_t hit_reaction_state = 0;         // the hit lines' generator
  std::set<std::pair<FormId, std::string>> reference_marks;  // (actor, "killable") ...
  // While the flag is on, every change to an actor entry first files the actor.
  bool actor_change_recording = false;
  FormSet changed_actors;
  std::vector<PerkAct> perk_acts;            // the running sandman and cannibal acts
  std::vector<PendingAction> pending_actions;  // for the embedding host; nothing here drains it
  std::vector<CoopHitRecord> coop_hit_records;
  std::vector<CoopRewardRecord> coop_reward_records;
  FormSet coop_conversation;  // actors talking with a co-op player
  bool coop_kill_in_conversation = true;
  std::vector<EffectNotice> effect_notices;
  std::optional<CombatDialogueSettings> combat_dialogue_settings;  // not saved
  std::vector<RecentLine> recent_lines;                            // oldest first; not saved
  // The console toggles that spare the player and switch actors off.
  bool actors_ai_off = false;
  bool detection_off = false;
  bool god_mode = false;  // the console's ToggleGodMode
  // Both modes keep a damage kill from taking the player.
  ImmortalMode immortal_mode = ImmortalMode::Off;
  std::optional<FormId> player_weapon_override;  // the weapon the player's animations take
  // The items a script equipped on the player, with the no-unequip flag it gave.
  std::map<FormId, bool> player_script_equipped;
  // The base an actor value had before the first SetActorValue on it, per
  // (reference, code); written once per pair.
  std::map<std::pair<FormId, std::uint16_t>, double> prior_base_values;
  bool refresh_in_progress = false;  // GetActorValue's refresh of its receiver
  bool refresh_guard = false;        // the refresh of an actor after its equipment changed
  // Faction lists and actor relations computed once; none in a new game.
  std::unique_ptr<FactionCaches> faction_caches;
  // Faction reactions the extender set for this session, by (A << 32 | B).
  HashMap<std::uint64_t, std::int64_t> temp_faction_reactions;
  // Faction ranks of base records changed by the extender.
  std::map<FormPair, std::int8_t> base_faction_ranks;
  // Filled by the first crime rule that needs it, never refreshed; not saved.
  std::optional<CrimeSettings> crime_settings_cache;
  bool actor_refresh_running = false;  // the pass over the world's actors after an object effect changed
};

struct PendingNotice {
  std::uint32_t variant = 0;  // 4: the player lost an undated faction flag
  FormId form = 0;
  friend bool operator==(const PendingNotice&, const PendingNotice&) = default;
};

// A player of a co-op session: its identifier, the questlines it follows
// (a bit for each row of the co-op questline table) and whether it plays.
struct CoopSessionPlayer {
  std::uint64_t id = 0;
  std::uint64_t questlines = 0;
  bool active = false;
  friend bool operator==(const CoopSessionPlayer&, const CoopSessionPlayer&) = default;
};

struct GamePlayer {
  PlayerState player;
  // The second base set of disabled controls and the sets of the per-mod
  // disabling sources, one byte per control; the first base set is the
  // player's own `controls_disabled`.
  std::array<std::uint8_t, 7> controls_disabled_second{};
  std::map<std::string, std::array<std::uint8_t, 7>> controls_disabled_sources;
  std::vector<CoopPartner> coop;  // ordered by slot
  std::map<FormId, std::vector<CoopCheckedItem>> coop_checked;
  CoopPresence coop_presence;
  std::map<FormId, std::vector<std::pair<FormId, std::int32_t>>> coop_checkpoint_gear;
  std::vector<PendingNotice> pending_notices;
  // Requests the character menus read.
  std::optional<std::pair<std::uint64_t, bool>> tag_skill_request;  // count, flag

  std::optional<std::uint32_t> last_sleep_hours;
  std::optional<RestState> rest;
  std::vector<RestRequest> rest_requests;  // the latest, see keep_latest
  std::optional<std::uint64_t> added_tag_skills;  // AddTagSkills' request
  std::optional<SpecialPointsRequest> special_points;
  std::uint8_t vats_mode = 0;  // 4: the player's VATS attack
  std::optional<VatsState> vats;
  HashMap<FormId, FormId> casino_chip_edits;
  std::optional<std::int32_t> pending_level;      // levels gained, the level-up not yet taken
  std::optional<std::uint16_t> level_up_request;  // the level the level-up menu offers
  bool coop_guest = false;  // this game plays a co-op partner's session
  // The co-op story: the player's perk ranks before the story first
  // changed them, and the counter and byte that say whether a script's
  // change belongs to it.
  std::map<FormId, std::uint8_t> coop_story_perk_changes;
  std::map<FormId, std::uint8_t> coop_story_spells;  // spell -> 1 given, 0 taken
  std::uint32_t coop_story_counter = 0;
  std::uint8_t coop_story_byte = 0;
  // Controls a guest's game holds disabled for the host's scenes.
  std::array<bool, 7> coop_held_controls{};
  // While a co-op session's moves are replayed, the player gets no items,
  // achievements or experience from scripts.
  bool coop_replay = false;
  // Quest variables the co-op host shares with a guest: (quest, index).
  std::map<std::pair<FormId, std::uint16_t>, script::Value> coop_quest_vars;
  double player_radiation = 0;  // the player's radiation level
  std::vector<FormId> completing_challenges;  // whose completion is being carried out
  // Run-time replacements of the need stages' thresholds and spells.
  HashMap<FormId, std::uint32_t> stage_threshold_overrides;  // stage form -> threshold
  std::map<FormId, std::optional<FormId>> stage_spell_overrides;        // stage form -> spell, or none
  RewardTracker rewards;
  // The co-op guests' actor references, each with its slot in `coop`.
  std::map<FormId, std::uint8_t> coop_players;
  // The scripts for which a co-op guest counts as the player, found in the
  // game data when first asked for; not saved.
  std::optional<FormSet> coop_player_scripts;
  // The load order's co-op unique quest rewards and companion perks, and
  // the questlines of its quests; each built the first time a co-op game
  // asks for it, not saved.
  std::unique_ptr<const CoopUniques> coop_uniques;
  std::optional<std::map<FormId, std::uint64_t>> coop_questlines;
  // A co-op game's third flag: stage records are kept even while no co-op
  // player is active.
  bool coop_stage_recording = false;
  // The session's co-op players by slot, and for each quest stage set the
  // players that follow none of its quest's questlines.
  std::map<std::uint32_t, CoopSessionPlayer> coop_session_players;
  std::map<FormId, std::map<std::int32_t, std::set<std::uint64_t>>> coop_stage_records;
  std::vector<FormId> notes_added;  // the player's notes in the order added
  bool first_person = false;  // the player's view, as IsPC1stPerson reads it
  double xp_multiplier = 1;  // every experience award but a negative one
  std::optional<double> last_drink_time;  // game clock seconds of the player's last drink from placed water
  std::uint8_t player_aiming = 0;    // the player blocks or aims (isaiming's byte); no view layer sets it yet
  bool player_aiming_alt = false;    // the second aiming flag; nothing sets it yet
};

struct GameDialogue {
  std::vector<SpeechLine> speech;
  FormPairSet said;
  HashMap<std::uint32_t, std::uint32_t> said_counts;  // second id of `said` -> pairs
  std::map<FormId, std::map<FormId, double>> said_day;
  HashMap<FormId, bool> said_overrides;  // info -> whether it counts as said; not saved
  // The INFO and DIAL records scripts edited; none until the first edit; not saved.
  std::shared_ptr<DialogueEditOverlay> dialogue_edits;
  // While one topic's info is chosen: quest -> the results of its conditions.
  std::optional<std::map<FormId, std::vector<ConditionResult>>> quest_condition_cache;
  std::optional<DialogueState> dialogue;
  std::vector<FormPair> say_to_unsaid;
  std::optional<FormId> talking_activator_context;  // the actor of the line being chosen
  FormSet conversation_actors;
  // Conversations with the player started in this game; not saved.
  std::uint32_t conversations_started = 0;
  // StartConversation requests kept while the speaker is far from the
  // player: speaker -> the topic asked for (none: its greeting). Not saved.
  std::map<FormId, std::optional<FormId>> pending_approaches;
  // While a greeting's result script runs: its topic, and whether it is the
  // end script. A StartConversation with the player made meanwhile waits in
  // `deferred_conversation` (speaker, topic). Neither is saved.
  std::optional<std::pair<FormId, bool>> dialogue_result;
  std::optional<std::pair<FormId, std::optional<FormId>>> deferred_conversation;
};

struct GameEffects {
  std::vector<ActiveEffect> effects;
  std::uint32_t next_effect = 1;
  std::map<FormId, std::set<std::uint64_t>> switched_off_effects;  // magic item -> effect indexes
  std::map<FormId, std::uint8_t> leveled_flag_overrides;      // leveled list -> its flags byte
  std::map<FormId, LeveledListView> rewritten_leveled_lists;  // leveled lists commands rewrote whole
  // Magic-effect fields set at run time: the flags word, and the script of
  // a script effect.
  HashMap<FormId, std::uint32_t> effect_flag_overrides;  // the whole flags word
  HashMap<FormId, FormId> effect_script_overrides;
  // Effect edits of magic items, by the item id as the script gave it (a
  // clone's edits are its own); the records stay as authored. Removed
  // effects are positions in the item's authored list. The trait
  // overrides hold the numbers scripts set, unclamped: per authored effect
  // (item, effect, trait), and per added effect (item, list, index), the
  // list being 0 for the front one and 1 for the end one.
  std::map<FormId, AddedEffectLists> added_effects;
  std::map<FormId, std::set<std::uint32_t>> removed_effects;
  std::map<std::tuple<FormId, std::uint32_t, std::uint32_t>, double> base_effect_overrides;
  std::map<std::tuple<FormId, std::uint8_t, std::uint32_t>, std::array<double, 3>> added_effect_overrides;
  std::vector<ImageModifierEntry> image_modifiers;
  double next_effect_tick = 0;  // the game seconds clock of the next once-a-second pass
  std::vector<TimedAreaEvent> timed_area_events;
};

// The extender's stores and the settings of its command modules.
struct GameExtender {
  script::ArrayStore arrays;  // saved as `ext`
  std::map<FormId, NxVars> nx;
  Jip10State jip10;
  HashMap<std::string, double> extra_misc_stats;
  TweaksSettings tweaks;
  std::uint8_t tweaks_emulation = 0;  // 1 while the tweaks plugin is emulated
  // The game's INI settings: "key:section" in lower case -> value text;
  // built from the game data's INI texts the first time it is asked for.
  std::optional<HashMap<std::string, std::string>> ini_settings;
  std::optional<std::pair<double, double>> display_size;  // width and height set at run time
  KnvseIni knvse_settings;
  std::array<float, 6> game_volumes{100, 50, 60, 100, 60, 50};
  bool hud_cursor = false;
  bool vanity_wheel = true;
  bool camera_collision = true;
  std::uint8_t mouse_movement = 3;  // two bits
  std::array<bool, 12> itr_keys{true, true, true, true, true, true,
                                true, true, true, true, true, true};
  std::array<CursorTrait, 6> cursor_traits{};
  std::array<double, 2> cursor_trait_fallbacks{32, 32};  // traits 1 and 2
  ModFileState mod_files;  // the files scripts wrote in this game; not saved
  // Each form's runtime nodes in the order added; not saved.
  HashMap<FormId, std::vector<RuntimeNode>> runtime_nodes;
  // (weapon, sound slot) -> the sound scripts put there, none for silence;
  // not saved.
  std::map<std::pair<FormId, std::uint8_t>, std::optional<FormId>> weapon_sound_overrides;
  std::map<FormId, double> fall_damage_mults;
  std::optional<double> default_fall_damage_mult;
  // Whether NPCs' weapons are given rolled mods; no setting turns it on yet.
  bool npc_weapon_mods_switch = false;
  // The texture filtering level SetMaxAniso chose, for a renderer; not saved.
  std::optional<std::uint16_t> max_anisotropy;

  // The lutana module's state, none of it saved: the message time scripts
  // chose, terminals and locks the player is locked out of (for a while or
  // for good) by the id the script named, and the password notes that
  // replace the TERM records' own (none: no note).
  std::optional<double> default_message_time;
  std::map<FormId, std::uint8_t> terminal_lockouts;
  std::set<FormId> terminal_permanent_lockouts;
  std::set<FormId> ref_lockouts;
  std::set<FormId> ref_permanent_lockouts;
  std::map<FormId, std::optional<FormId>> terminal_password_notes;

  // The sky's moon as scripts set it, queued 3D work and model stamps of
  // references; for a sky, a loader or the console, none of it saved.
  struct MoonGrowth {
    double a = 1, b = 1, c = 1, d = 0;
    friend bool operator==(const MoonGrowth&, const MoonGrowth&) = default;
  };
  struct MoonShadow {
    double multiplier = 1;
    bool flag = false;
    friend bool operator==(const MoonShadow&, const MoonShadow&) = default;
  };
  struct MoonFade {
    double start = 0;
    double duration = 0;
    bool doom_set = false, doom = false, full = false;  // the targets
    bool switched = false;
    friend bool operator==(const MoonFade&, const MoonFade&) = default;
  };
  std::optional<double> moon_scale;
  std::optional<MoonGrowth> moon_growth;
  MoonShadow moon_shadow;
  bool moon_full = false;
  bool moon_doom = false;
  bool moon_doom_set = false;
  std::optional<MoonFade> moon_fade;
  double moon_angle = 0;  // no sky fills it yet
  std::optional<std::uint64_t> queued_console_command_at;
  std::vector<std::pair<FormId, bool>> deferred_3d_updates;  // at most 4096
  std::vector<FormId> queued_3d_refs;                        // at most 1024
  std::map<FormId, std::string> ref_stamps;                  // lower-case model paths

  // The ShowOff plugin's switches, requests and tables. Scripts set them
  // and read them back; the port's menu and view layer would consume the
  // requests. None is saved: `prior_ownership` only puts the ownership
  // from before a temporary change back into the saved references and cells.
  bool quest_messages_off = false;
  bool pickpocket_equipped_allowed = false;
  bool ammo_regen_frozen = false;
  HashMap<FormId, std::string> hotkey_icon_paths;  // item -> icon path
  std::map<FormId, PriorOwnership> prior_ownership;  // reference or cell
  HandlerList<CornerMessageHandler> corner_message_handlers;  // in registration order
  LevelUpMenu level_up_menu;
  PauseMenuRequest pause_menu_request;
  std::vector<FormId> highlighted_refs;  // each once, in insertion order
  std::optional<FormId> last_highlighted_ref;
  HashMap<FormId, ExplosionRef> explosion_refs;  // nothing here creates an entry
  bool force_draw_hitscan = false;
  std::uint8_t tracer_chance_override = 2;  // 0 off, 1 on, 2 no override
  bool looking_around = false;              // no view layer sets it yet
  std::uint8_t showoff_debug_mode = 0;
  std::optional<AimRay> aim_ray;                  // none until a view layer casts one
  std::optional<double> explosion_hit_damage;     // while an explosion hit is processed
  std::optional<FormId> added_item_ref;           // while the OnAdd handlers of an item run
  // The start, stop and update handlers of the auxiliary timers, in the
  // order of registration; nothing raises a timer's updates yet.
  HandlerList<TimerHandlerEntry> timer_handlers;
  // The auxiliary timers, their start settings, and the lower-cased source
  // name of the script that started each.
  std::map<AuxTimerKey, AuxTimer> aux_timers;
  std::map<AuxTimerKey, AuxTimerSettings> aux_timer_settings;
  std::map<AuxTimerKey, std::string> aux_timer_owners;
  // The barter prices: per side (0 buying, 1 selling) the factor the
  // extender's barter commands set, and the factors the barter menu worked
  // out once it was set up.
  std::array<std::optional<double>, 2> barter_factor_overrides{};
  std::optional<std::array<double, 2>> barter_factors;
  // Live projectiles -> the reference each one struck and stuck in, if any.
  HashMap<FormId, std::optional<FormId>> projectile_impacts;

  // The blocks of references' loaded models and the edits scripts made to
  // them; nothing loads models, so only the edits grow. Not saved.
  NifBlockTree nif_blocks;
  // The camera a renderer reports (none without one) and what scripts asked
  // of it; not saved.
  std::optional<Camera> render_camera;
  CameraOverrides camera_overrides;

  // The ySI sorting tags and icons: what scripts set, then the "menus\ySI"
  // configuration (loaded at the first look-up: the configuration or why it
  // is unavailable) and its rule index, built once after it. Not saved.
  HashMap<FormId, std::string> ysi_tag_overrides;  // an empty text: no tag
  HashMap<std::string, std::string> ysi_icon_overrides_by_tag;
  HashMap<FormId, std::string> ysi_icon_overrides_by_form;
  std::optional<Result<YsiConfig>> ysi_config;
  std::optional<YsiRuleIndex> ysi_rule_index;

  // The load doors of the world data by the place they stand in, built the
  // first time a quest marker needs a route into an interior.
  std::optional<DoorLinks> door_links;
};

// What a menu shows selected: its list index (-1 nothing) and the thing,
// a reference or an inventory entry (container, item).
struct MenuSelection {
  std::int32_t index = -1;
  std::optional<FormId> reference;  // the reference, or the entry's container
  std::optional<FormId> item;       // set for an inventory entry
  friend bool operator==(const MenuSelection&, const MenuSelection&) = default;
};

// Menus, messages and the menu tile tree.
struct GameUi {
  std::optional<std::uint16_t> menu;
  std::optional<std::uint16_t> menu_under;
  double menu_seconds = 0;         // since the open menu last changed
  std::uint64_t menu_counter = 0;  // grows each time a menu opens or closes
  bool menu_flag = false;          // cleared when a menu opens
  std::optional<MessageBoxState> message_box;
  std::vector<std::uint32_t> boxes;  // message ids of the boxes shown, in order
  std::vector<QueuedMessageBox> queued;
  std::uint64_t message_serial = 0;  // the last serial a queued box took
  std::optional<ScriptValue> pending_callback;  // handed over by a JIP LN message box
  std::vector<std::uint32_t> notifications;
  std::vector<std::uint32_t> tutorial;

  // Messages shown through ShowMessage and the host's message box.
  std::uint64_t shown_message_count = 0;
  double message_deadline = 0;  // seconds of the game clock
  bool messages_suppressed = false;
  std::uint8_t message_recording = 0;  // nonzero: shown messages are recorded
  std::vector<ShownMessage> recorded_messages;
  std::unique_ptr<ui::Ui> ui;
  // The codes of the console toggles run, in order, for the embedding host.
  std::vector<std::uint8_t> toggle_requests;
  std::optional<std::uint16_t> base_menu;  // the start menu the game is paused under
  bool menu_mode_4 = false;
  bool vats_menu = false;
  CameraState camera;
  // Requests for the host that runs the game, each counted per call.
  std::uint32_t save_requests = 0;
  std::uint32_t system_save_requests = 0;
  std::uint32_t autosave_requests = 0;
  std::uint32_t exit_requests = 0;
  std::uint64_t pipboy_reset_requests = 0;
  std::uint64_t disable_mines_requests = 0;
  bool terminal_back_request = false;
  bool loading_menu = false;
  std::vector<HostRequest> host_requests;  // the console's, for the host to take
  // Menu parameters scripts leave for the menus.
  std::uint8_t race_menu_mode = 0;  // 0 race and sex, 1 barber, 2 plastic surgeon
  bool gene_projector = false;
  std::uint32_t race_menu_step = 0;
  std::vector<FormId> repair_service_requests;
  std::vector<BarterRequest> barter_requests;
  std::vector<RecipeMenuRequest> recipe_menu_requests;
  std::vector<CaravanRequest> caravan_requests;
  std::vector<CasinoRequest> roulette_requests;
  std::vector<CasinoRequest> blackjack_requests;
  std::vector<CasinoRequest> slot_machine_requests;
  bool casino_flag = false;  // every casino takes bets up to 1000000
  std::vector<VideoRequest> video_requests;
  // The switches that keep ShowMessage from showing anything.
  bool messages_off = false;
  FormSet disabled_messages;
  bool dlc_load_messages_off = false;
  std::map<std::uint16_t, MenuSelection> menu_selections;  // by menu code; not saved
};

// ---- the game --------------------------------------------------------------------

struct Game : GameWorld,
              GameScripts,
              GameQuests,
              GameActors,
              GamePlayer,
              GameDialogue,
              GameEffects,
              GameExtender,
              GameUi,
              GameAnim {
  const snap::GameData& data;  // borrowed for the game's whole life
  GameConfig config;
  ChaCha8 rng;       // script randomness, dialogue choices, item effects
  ChaCha8 anim_rng;  // the animation-override choices alone
  std::vector<LoggedEvent> event_log;
  ModuleStore modules;  // the command modules' own states, by type

  // Only `new_game` makes a game; this gives every field its empty value.
  Game(const snap::GameData& data, sim::World world, const GameConfig& config);
  Game(Game&&) noexcept;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  Game& operator=(Game&&) = delete;
  ~Game();
};

}  // namespace ziz::game
