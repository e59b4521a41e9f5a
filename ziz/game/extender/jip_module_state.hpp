#pragma once
// What the JIP LN modules of the interface, actors, world, projectiles,
// companions, item references and the emulated pad keep between calls.
// None of it is saved: a new or loaded game starts with it empty.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "ziz/game/extender/controller_input/pad_state.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct JipModuleState {
  PadState pad;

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
