#pragma once
// What the gap-filler commands keep in the running game beside the record
// edits every module shares: flag words of base effects, the base effects
// swapped into magic items, the actors' seven flag bytes, and the effect
// and weather lists scripts rewrote. None of it is saved with the game.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// One entry of a climate's weather list.
struct ClimateWeather {
  FormId weather = 0;
  std::int32_t chance = 0;
  std::optional<FormId> global;
  friend bool operator==(const ClimateWeather&, const ClimateWeather&) = default;
};

// An actor's movement state as the gap-filler commands read and write it.
inline constexpr std::size_t ACTOR_FLAG_BYTE_COUNT = 7;
using ActorFlagBytes = std::array<std::uint8_t, ACTOR_FLAG_BYTE_COUNT>;

// A push scripts asked of the physics code: where the force comes from and how strong it is.
struct ObjectPush {
  FormId reference = 0;
  std::array<float, 3> from{};
  float force = 0;
  friend bool operator==(const ObjectPush&, const ObjectPush&) = default;
};

// Corner messages waiting to be shown, and when the next one is due (game clock).
struct NotificationQueue {
  std::uint64_t count = 0;
  double due = 0;
  bool paused = false;
  friend bool operator==(const NotificationQueue&, const NotificationQueue&) = default;
};

// The Pip-Boy light; once the game clock has passed `switch_off_at` it goes out.
struct PipBoyLight {
  bool on = false;
  std::optional<double> switch_off_at;
  friend bool operator==(const PipBoyLight&, const PipBoyLight&) = default;
};

// One station of the radio: its reference, the level and active markers the
// radio code keeps, and whether it counts as disabled when the world cannot
// say.
struct RadioStationEntry {
  FormId station = 0;
  std::uint32_t level = 0;
  std::uint8_t active = 0;
  std::uint8_t fallback_disabled = 0;
  friend bool operator==(const RadioStationEntry&, const RadioStationEntry&) = default;
};

// Script text RunScriptSnippet left for the game loop to run after `delay`.
struct ScriptSnippet {
  std::string text;
  std::uint32_t delay = 0;
  FormId reference = 0;
  friend bool operator==(const ScriptSnippet&, const ScriptSnippet&) = default;
};

inline constexpr std::uint8_t NO_ATTACK_STAGE = 255;

struct GapsState {
  std::uint64_t world_edit_counter = 0;  // raised when a worldspace's image space changes
  // Actors: gravity multipliers, the seconds each has been falling (the
  // movement code writes them), the biped slots hidden on every actor, and
  // TogglePlayerSneaking's switch.
  HashMap<FormId, double> gravity_mults;
  HashMap<FormId, float> fall_times;
  std::set<std::uint8_t> hidden_biped_slots;
  bool player_sneak_toggle = false;
  // References: names scripts gave them, those whose activation is switched
  // off, and the mines armed (the explosive code fills that set).
  HashMap<FormId, std::string> ref_names;
  std::set<FormId> interaction_disabled;
  std::set<FormId> armed_mines;
  // References SetPosEx moved: the collision code and the scene graph each
  // take their own copy of the set and empty it.
  std::array<std::set<FormId>, 2> moved_refs;
  std::vector<ObjectPush> push_requests;   // in request order; the physics code consumes them
  std::set<FormId> weapons_with_edited_flags;
  NotificationQueue notifications;
  PipBoyLight pip_boy_light;
  std::map<std::pair<FormId, std::uint32_t>, FormId> effect_bases;  // (magic item, effect index) -> base effect
  HashMap<FormId, std::vector<FormId>> ammo_effect_lists;    // ammunition -> its effects
  HashMap<FormId, std::vector<ClimateWeather>> weather_lists;  // climate -> its weathers
  // Actor -> the stage of the attack it makes (NO_ATTACK_STAGE: none); the
  // attack code fills it.
  std::map<FormId, std::uint8_t> attack_stages;
  // The radio's stations, once the radio code has listed them.
  std::optional<std::vector<RadioStationEntry>> radio_stations;
  std::vector<ScriptSnippet> snippet_queue;  // in request order
};

// The module's state in a game, made on first use.
GapsState& gaps_state(Game& game);

}  // namespace ziz::game
