#pragma once
// The settings the first iteration module's commands record: per-actor
// behaviour switches, key locks, the radio queue, the dialogue camera and
// view, menu tile watchers and texture overrides, eye meshes. The camera,
// radio, menus and input read them; none is saved.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::size_t RADIO_QUEUE_LIMIT = 8;
inline constexpr std::size_t TILE_WATCHER_LIMIT = 48;
inline constexpr std::size_t DIALOGUE_CAMERA_ANGLES = 12;

struct CameraAngleOverride {
  std::int64_t enabled = 0;
  double x = 0, y = 0, z = 0;
  friend bool operator==(const CameraAngleOverride&, const CameraAngleOverride&) = default;
};

struct DialogueCameraDolly {
  double a = 0, b = 0;
  bool on = true;
  friend bool operator==(const DialogueCameraDolly&, const DialogueCameraDolly&) = default;
};

// The radio track playing now, as the radio playback records it: its file
// and, when it has one, its track form.
struct PlayingRadioTrack {
  std::string file_name;
  std::optional<FormId> track;
  friend bool operator==(const PlayingRadioTrack&, const PlayingRadioTrack&) = default;
};

// A watched trait: its key "tile path/trait" and the value it had when the
// watch began (none: the trait did not exist then).
struct TileWatcher {
  std::string key;
  std::variant<std::monostate, double, std::string> value;
  std::uint32_t id = 0;
  friend bool operator==(const TileWatcher&, const TileWatcher&) = default;
};

struct Itr1State {
  std::map<FormId, bool> forced_crouch;
  std::set<FormId> crouch_disabled;
  std::set<FormId> no_weapon_search;
  std::set<FormId> prevent_weapon_switch;
  std::set<FormId> on_contact_watch;

  std::deque<std::string> radio_queue;
  std::optional<std::string> requested_radio_file;
  std::uint32_t radio_track_changes = 0;
  bool radio_queue_loop = false;
  // Set by the radio playback; nothing in this library plays the radio.
  std::optional<PlayingRadioTrack> playing_radio_track;

  CameraAngleOverride camera_angle_override;
  std::optional<std::array<double, 4>> weapon_emissive_color;
  std::uint8_t dialogue_camera_mode = 0;
  std::optional<bool> dialogue_camera_enabled;
  std::uint8_t dialogue_camera_fixed_angle = 0;
  std::array<bool, DIALOGUE_CAMERA_ANGLES> dialogue_camera_angles_enabled{true, true, true, true, true, true,
                                                                          true, true, true, true, true, true};
  std::optional<std::uint8_t> dialogue_camera_angle;
  DialogueCameraDolly dialogue_camera_dolly;
  double dialogue_camera_shake = 3.0;
  std::optional<bool> aim_zoom_first_person_only;

  std::vector<TileWatcher> tile_watchers;
  std::uint32_t last_watcher_id = 0;
  std::map<ui::TileId, std::string> ui_alpha_maps;
  std::map<ui::TileId, std::pair<double, double>> ui_tex_offsets;
  std::uint64_t ui_texture_edits = 0;

  std::map<FormId, std::pair<std::string, std::string>> eye_mesh_overrides;  // eyes -> (mesh, second)
};

// The module's state in a game, made on first use.
Itr1State& itr1_state(Game& game);

}  // namespace ziz::game
