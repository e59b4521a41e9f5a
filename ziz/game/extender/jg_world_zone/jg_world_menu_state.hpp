#pragma once
// What three JohnnyGuitar command modules keep for the running game only:
// edited camera shots and alternate-texture lists (entry 27), the
// lighting-template cells, activation prompts and removed primitives
// (entry 28), and the interface requests, queues and switches that a
// front end would read (entry 29). None of it is saved.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// One entry of a model's alternate-texture list.
struct AltTexture {
  std::string shape_name;  // empty when a command added the entry
  FormId texture_set = 0;  // a TXST, never 0
  std::int32_t shape_index = 0;
  friend bool operator==(const AltTexture&, const AltTexture&) = default;
};

struct JgWorldZoneState {
  // A shot's edited copy, made from the game data on its first change.
  HashMap<FormId, snap::CameraShot> camera_shot_edits;
  // The last whole value set for the action, location and target traits,
  // in range or not.
  std::map<std::pair<FormId, std::int64_t>, std::int64_t> camera_shot_trait_values;
  // (form, subrecord tag) -> the whole list that replaces the record's.
  std::map<std::pair<FormId, std::string>, std::vector<AltTexture>> alt_texture_edits;
};

struct JgActorCellState {
  std::map<FormId, FormId> lighting_template_cells;  // template -> cell
  std::map<FormId, std::string> activation_prompt_overrides;
  std::set<FormId> removed_primitives;
  std::set<FormId> jg_armed_mines;  // nothing arms a mine yet
};

// A request to the front end: 0 leave the game, 1 roll the credits, 2 stop
// the VATS camera, 3 camera shake (a power, b seconds), 4 HUD shudder.
struct UiRequest {
  std::uint64_t kind = 0;
  double a = 0;
  double b = 0;
  friend bool operator==(const UiRequest&, const UiRequest&) = default;
};

struct CinematicText {
  std::string text1;
  std::string text2;
  std::optional<std::string> text3;
  std::int64_t mode = 0;
  std::int64_t number5 = 0;
  std::optional<std::int64_t> number6;
  std::optional<std::int64_t> number7;
  friend bool operator==(const CinematicText&, const CinematicText&) = default;
};

struct ObjectiveText {
  std::string text;
  bool flag1 = false;
  bool flag2 = false;
  friend bool operator==(const ObjectiveText&, const ObjectiveText&) = default;
};

struct YieldTimer {
  double seconds = 0;
  double started = 0;  // the elapsed-seconds clock when set
  friend bool operator==(const YieldTimer&, const YieldTimer&) = default;
};

struct JgMenuMiscState {
  std::vector<UiRequest> ui_requests;
  std::deque<CinematicText> cinematic_text_queue;
  std::vector<ObjectiveText> objective_text_queue;
  std::map<std::uint32_t, std::string> custom_map_marker_icons;  // marker -> icon path
  std::map<std::pair<std::uint32_t, std::uint8_t>, std::string> reputation_change_icons;  // (reputation, slot 1-4)
  std::map<std::pair<std::uint32_t, std::optional<std::uint32_t>>, std::uint8_t> hidden_barter_items;
  std::map<std::uint8_t, std::uint32_t> ui_update_sounds;  // slot 1-4 -> sound
  std::set<std::uint8_t> save_disabling_plugins;            // load-order indexes
  std::optional<std::uint32_t> hud_visibility_flags;
  std::optional<std::uint32_t> quest_pushed_to_top;
  std::optional<YieldTimer> yield_timer;
  std::optional<std::int64_t> nilod_level;
  double viewmodel_clip_distance = 0;
  bool level_up_menu_disabled = false;
  bool menu_arrow_keys_disabled = false;
  std::array<bool, 3> pipboy_lights{};
};

struct JgWorldMenuState {
  JgWorldZoneState world_zone;  // entry 27
  JgActorCellState actor_cell;  // entry 28
  JgMenuMiscState menu_misc;    // entry 29
};

// The module's state in a game, made on first use.
JgWorldMenuState& jg_world_menu_state(Game& game);

}  // namespace ziz::game
