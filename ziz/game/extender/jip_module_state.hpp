#pragma once
// What the JIP LN modules of the interface, actors, world, projectiles,
// companions, item references and the emulated pad keep between calls.
// None of it is saved: a new or loaded game starts with it empty.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ziz/game/extender/controller_input/pad_state.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

// The last SetCursorPos: where, in which units (0 screen, 1 menu, 2 none),
// at which menu counter, and the references of the calling run.
struct CursorRequest {
  double x = 0, y = 0;
  std::uint8_t units = 2;
  std::uint64_t menu_counter = 0;
  std::optional<FormId> self_ref, action_ref, quest;
  friend bool operator==(const CursorRequest&, const CursorRequest&) = default;
};

struct JipModuleState {
  PadState pad;

  // The interface commands: the menu a script asked to open next, the
  // cursor, fonts, system colours and volume changes queued for the
  // interface and the sound output, and switched-off interactions.
  std::optional<std::uint16_t> pending_menu;
  std::optional<std::pair<double, double>> screen_cursor;
  std::optional<std::pair<double, double>> ui_cursor;
  CursorRequest cursor_request;
  std::map<std::int64_t, std::string> font_files;
  std::map<std::int64_t, std::array<std::uint8_t, 3>> system_colors;
  std::vector<std::uint32_t> pending_system_colors;
  std::vector<std::pair<std::uint64_t, float>> pending_volume_changes;
  std::set<std::int32_t> interaction_disabled_types;
  std::optional<FormId> enemy_health_target;

  // The actor module's overrides and the values nothing here fills yet.
  std::map<FormId, std::pair<double, bool>> forced_detection_values;
  std::set<FormId> fall_time_resets;
  std::optional<float> condition_damage_penalty;
  std::optional<float> pending_dive_breath;
  std::optional<std::pair<float, bool>> dive_breath_state;  // breath, settable
  std::map<FormId, double> actor_light_amounts;
  std::map<FormId, bool> armour_penetrated;
  std::map<FormId, FormId> unarmed_effect_overrides;  // NPC base -> effect
  // What the physics and AI would keep, which nothing fills yet: actors'
  // gravity multipliers and fall times, and per actor the GameDaysPassed
  // time until which each target counts as unreachable.
  std::map<FormId, double> gravity_multipliers;
  std::map<FormId, double> fall_times;
  std::map<FormId, std::map<FormId, float>> unreachable_targets;
};

}  // namespace ziz::game
