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
#include "ziz/game/anim/knvse_ini.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/data/reward_tracker.hpp"
#include "ziz/game/formats/tweaks.hpp"
#include "ziz/game/rules/events.hpp"
#include "ziz/game/runs/handlers.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/lambdas.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/items.hpp"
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
}

namespace ziz::game {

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

// A temporary copy of a reference; it lasts only as long as the game that
// made it, and saving drops it.
struct TempRefCopy {
  friend bool operator==(const TempRefCopy&, const TempRefCopy&) = default;
};

// A temporary copy of a combat style: its fields and flags.
struct CombatStyleCopy {
  std::array<double, 64> fields{};
  std::uint64_t flags = 0;
  friend bool operator==(const CombatStyleCopy&, const CombatStyleCopy&) = default;
};

// One actor's awareness as the game keeps it: the saved record and the
// scripted combat targets, which are saved apart as `scripted_combat`.
struct Awareness : AwarenessEntry {
  FormSet scripted_targets;
  friend bool operator==(const Awareness&, const Awareness&) = default;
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

// An encounter zone's owner and reset switch as scripts set them. A byte
// of 2 in `never_resets` leaves the zone's own switch.
struct ZoneOverride {
  std::uint8_t owner_set = 0;
  FormId owner = 0;  // 0: no owner
  std::uint8_t never_resets = 2;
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

// The live world and the tables about references, cells and forms.
struct GameWorld {
  sim::World sim;

  std::map<FormId, FormList> form_lists;  // changed at run time
  FormSet loaded_cells;
  FormSet moved;  // references moved at run time
  FormChanges forms;
  std::map<FormId, bool> door_open_seen;
  std::map<FormId, FadeMove> fade_moves;
  std::map<FormId, double> fading_out;  // reference -> deadline in seconds of the game clock
  NavSwitches nav_switches;
  std::map<FormId, ObjectGroup> object_groups;
  std::map<FormId, std::string> securitron_faces;
  std::map<FormId, bool> script_worn;

  // Forms instanced or copied at run time.
  std::map<FormId, FormInstance> form_instances;
  HashMap<FormId, FormId> instance_parents;  // the temporary-clone map
  HashMap<FormId, std::string> instance_edids;
  std::uint32_t instance_counter = 0;  // highest N of an editor id "Inst" N
  HashMap<FormId, std::string> name_edits;  // names given at run time
  std::map<FormId, SceneDescriptor> retired_scene_bases;
  std::uint32_t clone_sequence_floor = 0;  // the clone sequence counter
  std::map<FormId, TempRefCopy> temp_ref_copies;
  std::map<FormId, snap::PerkData> perk_edits;  // perks edited or made during play
  HashMap<FormId, std::optional<FormId>> owner_overrides;  // reference or cell -> owner
  HashMap<FormId, std::optional<FormId>> script_overrides;  // form -> script
  HashMap<FormId, snap::CombatStyleData> combat_style_edits;
  HashMap<FormId, CombatStyleCopy> combat_style_copies;
  // Record fields edited at run time, read before the game data.
  FieldEdits field_edits;
  // Records created or edited at run time and per-form overrides, keyed by
  // the id that was edited; each is asked before the game data.
  HashMap<FormId, snap::PackageData> package_edits;
  HashMap<FormId, FormId> linked_ref_overrides;  // 0: linked to nothing
  HashMap<FormId, snap::DestructionData> destruction_edits;
  HashMap<FormId, std::optional<FormId>> water_effect_overrides;  // water type -> spell
  HashMap<FormId, TeleportOverride> teleport_overrides;           // by door reference
  HashMap<FormId, ZoneOverride> zone_overrides;
  std::map<FormId, bool> playable;  // forms made playable or not at run time
  FormSet power_armor;              // armour whose edited general flags mark power armour
  // (owner, item) pairs; pair n is the reference TEMP_INVENTORY_REF_FIRST + n.
  std::vector<std::pair<FormId, FormId>> temp_inventory_refs;
  std::set<FormId> anim_refresh;  // references whose animation data scripts asked to refresh

  LockState locks;
  std::map<FormId, TerminalState> terminals;
  std::map<FormId, TerminalLock> terminal_locks;
  FormSet terminal_retries;
  bool pipboy_radio_on = false;
  std::optional<FormId> pipboy_station;
  std::map<FormId, FormId> npc_radios;
  std::optional<FormId> weather_shown;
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
  std::vector<std::uint32_t> pending_onload;   // no repeats
  std::vector<std::uint32_t> restored_onload;
  std::map<FormId, FormId> furniture_users;    // actor -> furniture

  std::uint64_t frame = 0;
  double time = 0;  // game time in seconds
  std::uint64_t tick = 0;
  bool loading = false;
};

// Script instances, lambdas and the machinery of script runs.
struct GameScripts {
  std::map<InstanceOwner, ScriptInstance> instances;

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

  std::vector<EventHandler> event_handlers;
  std::uint64_t event_handler_serial = 0;
  std::vector<JipHandler> jip_handlers;
  std::uint64_t jip_serial = 0;
  std::vector<JgHandler> jg_handlers;
  std::vector<FormEventHandler> form_event_handlers;  // in registration order

  // Runs scripts for the core; none in a game that runs no scripts.
  std::unique_ptr<RunMachinery> runs;
};

struct GameQuests {
  std::map<FormId, QuestProgress> quests;
  std::optional<FormId> active_quest;
  std::uint64_t active_quest_changes = 0;
  std::int32_t current_objective = 0;  // of the active quest, the one the player follows
  std::uint32_t stage_depth = 0;  // quest stages being set inside one another's result scripts
};

// The crime log's entries: karma changes and crimes.
struct KarmaChange {
  std::string reason;
  double delta = 0;
  double karma = 0;  // the new karma
  friend bool operator==(const KarmaChange&, const KarmaChange&) = default;
};
struct CrimeRecord {
  std::vector<FormId> witnesses;
  std::vector<FormId> alarmed;
  std::optional<FormId> actor;
  std::uint8_t kind = 0;  // 0 theft, 2 trespass, 3 assault
  friend bool operator==(const CrimeRecord&, const CrimeRecord&) = default;
};
using CrimeLogEntry = std::variant<KarmaChange, CrimeRecord>;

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
struct GameActors {
  std::map<FormId, ActorEntry> extra;  // the actors map
  // While change tracking is on, every actor whose entry changes, added
  // before the change.
  std::optional<FormSet> touched_actors;
  std::map<FormId, std::uint32_t> base_flags_overrides;  // actor base -> ACBS flags word
  std::map<FormId, FormId> race_overrides;               // reference -> race
  // Actors whose appearance changed, with a flag byte, in call order.
  std::vector<std::pair<FormId, std::uint8_t>> appearance_changes;
  // Activating actor -> (what it activated last, the game clock then); not saved.
  std::map<FormId, std::pair<std::int32_t, double>> last_activations;
  // Actor -> seven movement flag bytes (byte 2: sneaking), and the movement
  // flag byte kept beside them.
  std::map<FormId, std::array<std::uint8_t, 7>> movement_states;
  std::uint8_t movement_flag = 0;
  std::map<FormId, Awareness> awareness;
  // Targets an extender command forces on actors in combat, actor -> target.
  std::map<FormId, FormId> forced_combat_targets;
  FormSet fighting;
  FormPairSet forced_combat;
  std::map<FormPair, Grudge> grudges;
  std::map<FormId, double> forgiven;
  // (victim, attacker) -> the game seconds clock at each hit.
  std::map<FormPair, std::vector<double>> hit_log;
  std::uint8_t difficulty = 2;  // 0 very easy to 4 very hard, 5 custom
  // Damage dealt by the player, damage taken by the player, experience.
  std::array<double, 3> custom_difficulty{1.0, 1.0, 1.0};
  bool god_mode = false;  // the console's ToggleGodMode
  std::vector<CrimeLogEntry> crime_log;
  // Filled by the first crime rule that needs it, never refreshed; not saved.
  std::optional<CrimeSettings> crime_settings_cache;
};

struct PendingNotice {
  std::uint32_t variant = 0;  // 4: the player lost an undated faction flag
  FormId form = 0;
  friend bool operator==(const PendingNotice&, const PendingNotice&) = default;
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
  std::vector<FormId> completing_challenges;  // whose completion is being carried out
  // Run-time replacements of the need stages' thresholds and spells.
  HashMap<FormId, std::uint32_t> stage_threshold_overrides;  // stage form -> threshold
  std::map<FormId, std::optional<FormId>> stage_spell_overrides;        // stage form -> spell, or none
  RewardTracker rewards;
  // The co-op line sets' doctor scripts, found in the game data when first asked for; not saved.
  std::optional<FormSet> coop_doctor_scripts;
  bool first_person = false;  // the player's view, as IsPC1stPerson reads it
};

struct GameDialogue {
  std::vector<SpeechLine> speech;
  FormPairSet said;
  HashMap<std::uint32_t, std::uint32_t> said_counts;  // second id of `said` -> pairs
  std::map<FormId, std::map<FormId, double>> said_day;
  std::optional<DialogueState> dialogue;
  std::vector<FormPair> say_to_unsaid;
};

struct GameEffects {
  std::vector<ActiveEffect> effects;
  std::uint32_t next_effect = 1;
  // Magic-effect fields set at run time: the flags byte, and the script of
  // a script effect.
  HashMap<FormId, std::uint8_t> effect_flag_overrides;
  HashMap<FormId, FormId> effect_script_overrides;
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
  std::unique_ptr<const KarmaTitles> karma_titles;        // built on first use
};

// Menus, messages and the menu tile tree.
struct GameUi {
  std::optional<std::uint16_t> menu;
  std::optional<std::uint16_t> menu_under;
  std::optional<MessageBoxState> message_box;
  std::vector<std::uint32_t> boxes;  // message ids of the boxes shown, in order
  std::vector<QueuedMessageBox> queued;
  std::uint64_t message_serial = 0;  // the last serial a queued box took
  std::vector<std::uint32_t> notifications;
  std::vector<std::uint32_t> tutorial;
  std::unique_ptr<ui::Ui> ui;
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
              GameUi {
  const snap::GameData& data;  // borrowed for the game's whole life
  GameConfig config;
  ChaCha8 rng;       // script randomness, dialogue choices, item effects
  ChaCha8 anim_rng;  // the animation-override choices alone
  std::vector<LoggedEvent> event_log;

  // Only `new_game` makes a game; this gives every field its empty value.
  Game(const snap::GameData& data, sim::World world, const GameConfig& config);
  Game(Game&&) noexcept;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  Game& operator=(Game&&) = delete;
  ~Game();
};

}  // namespace ziz::game
