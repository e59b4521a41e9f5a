#pragma once
// What the later JohnnyGuitar command modules leave in the running game for
// the engine that presents it: the custom map marker and tuned radios, sounds
// played from file paths with their fade and stop requests, audio-marker
// overrides, terminal menu refreshes, movement requests, path requests, the
// highlight, the barber request, the scope model and the face refreshes.
// Nothing here is saved with the game; the queues only grow.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/game/data/terminal_menus.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// ---- registrations, map marker, radio ----------------------------------------

struct CustomMapMarker {
  FormId space = 0;  // the worldspace, or the interior cell
  double x = 0, y = 0, z = 0;
  friend bool operator==(const CustomMapMarker&, const CustomMapMarker&) = default;
};

struct Jg8State {
  std::optional<CustomMapMarker> custom_map_marker;
  std::map<FormId, FormId> tuned_radio_refs;  // reference -> station
  bool sleep_menu_is_sleep = false;           // set by the presenting engine
};

// ---- sounds from paths, markers, terminals, movement ---------------------------

// A sound played from a Data path stands in for a sound form under the id
// 0xFFF00000 + its index.
struct PathSound {
  std::string path;  // lower case, '\' separators, below Data
  bool positional = false;
  FormId source = 0;
  std::uint32_t id = 0;
  bool path_flag = false;
  bool from_file = false;
  friend bool operator==(const PathSound&, const PathSound&) = default;
};
inline constexpr std::size_t PATH_SOUNDS_MAX = 4096;
inline constexpr std::uint32_t PATH_SOUND_BASE = 0xFFF00000;

struct PathSoundRegistration {
  std::string path;
  std::uint32_t id = 0;
  bool path_flag = false;
  friend bool operator==(const PathSoundRegistration&, const PathSoundRegistration&) = default;
};

struct AudioMarkerProps {
  bool has_controller = false;
  FormId controller = 0;
  std::array<float, 3> property{};
  friend bool operator==(const AudioMarkerProps&, const AudioMarkerProps&) = default;
};

struct JgHolotapeRequest {
  std::uint32_t kind = 0;  // 0 play the note, 1 stop
  FormId note = 0;
  friend bool operator==(const JgHolotapeRequest&, const JgHolotapeRequest&) = default;
};

struct JgVelocityRequest {
  FormId ref = 0;
  float x = 0, y = 0, z = 0;
  friend bool operator==(const JgVelocityRequest&, const JgVelocityRequest&) = default;
};
inline constexpr std::size_t MOVEMENT_QUEUE_MAX = 256;

struct Jg9State {
  std::vector<PathSound> path_sounds;
  std::vector<PathSoundRegistration> path_sound_registrations;
  std::vector<std::pair<std::uint32_t, float>> fade_in_requests;   // instance serial, seconds
  std::vector<std::pair<std::uint32_t, float>> fade_out_requests;  // sound id, seconds
  std::vector<JgHolotapeRequest> holotape_requests;
  std::vector<FormId> jump_requests;
  std::vector<JgVelocityRequest> velocity_requests;
  std::optional<std::uint32_t> player_movement_flags;
  bool auto_move = false;
  std::map<FormId, AudioMarkerProps> audio_marker_base;  // filled by the presenting engine
  std::map<FormId, AudioMarkerProps> audio_marker_overrides;
  bool audio_markers_changed = false;
  std::optional<FormId> current_audio_marker;
  bool terminal_menu_refresh = false;
  // Read only: the presenting engine fills them.
  std::map<FormId, float> run_speeds;
  std::map<FormId, float> calculated_spreads;
  float grenade_hold_time = 0;
  std::optional<std::array<std::array<float, 3>, 10>> sky_colors;  // 0-255 per component
  std::array<std::optional<std::uint8_t>, 2> compass_hostile_direction;
};

// ---- paths, navmesh, highlights, menus, weapons, face-gen ------------------------

struct JgPathRequest {
  std::uint32_t kind = 0;    // 0 a point, 1 a reference
  std::uint32_t target = 0;  // a point: the bits of x as f32; else the reference
  float y = 0, z = 0;
  std::uint32_t has_extra = 0;
  float extra = 0;
  FormId actor = 0;
  float distance = 0;
  std::uint8_t flag = 0;
  friend bool operator==(const JgPathRequest&, const JgPathRequest&) = default;
};

struct JgLandRemap {
  FormId worldspace = 0;
  std::int32_t x = 0, y = 0;
  friend bool operator==(const JgLandRemap&, const JgLandRemap&) = default;
};

struct JgCasingEjection {
  FormId actor = 0;
  std::optional<std::string> first, second;
  friend bool operator==(const JgCasingEjection&, const JgCasingEjection&) = default;
};

struct JgHighlight {
  FormId ref = 0;
  std::int64_t body_part = -1;  // 0 to 14, -1 the whole body
  friend bool operator==(const JgHighlight&, const JgHighlight&) = default;
};

struct JgBarberRequest {
  std::uint8_t mode = 0;
  FormId target = 0;
  friend bool operator==(const JgBarberRequest&, const JgBarberRequest&) = default;
};

struct JgSplatterTextures {
  std::string first, second, third;
  bool flag = false;
  friend bool operator==(const JgSplatterTextures&, const JgSplatterTextures&) = default;
};

struct Jg10State {
  std::vector<JgPathRequest> path_requests;  // at most one per actor
  std::set<FormId> navmesh_obstacles;
  std::map<FormId, JgLandRemap> land_remaps;
  HashMap<FormId, FormId> land_textures_under_feet;
  std::optional<JgHighlight> highlighted_ref;
  std::vector<JgCasingEjection> casing_ejections;
  std::vector<FormId> idle_refreshes;
  std::vector<std::pair<FormId, std::uint8_t>> appearance_refreshes;
  std::optional<JgBarberRequest> barber_request;
  std::uint64_t repair_menu_updates = 0;
  std::string scope_ui_model;
  bool scope_ui_model_shown = false;
  std::uint8_t muzzle_flash_lights = 0;
  // Actors other than the player: (actor, weapon) -> poison. The player's
  // are saved with the player.
  std::map<std::pair<FormId, FormId>, FormId> weapon_poisons;
  std::optional<JgSplatterTextures> splatter_textures;
};

struct JgLiveState {
  Jg8State jg8;
  Jg9State jg9;
  Jg10State jg10;
};

// The module's state in a game, made on first use.
JgLiveState& jg_live_state(Game& game);

}  // namespace ziz::game
