#pragma once
// Globals and game settings: the world's own value first, then the plugins',
// then (for settings) a small built-in table.

#include <array>
#include <optional>
#include <string_view>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

struct DefaultSetting {
  std::string_view name;
  bool integer;  // else float
  float value;
};

// Used when neither the world nor a plugin defines the name (any ASCII case).
inline constexpr std::array<DefaultSetting, 7> DEFAULT_SETTINGS{{
    {"fCombatEnvironmentBloodChance", false, 0.75f},
    {"iDismemberBloodDecalCount", true, 10},
    {"fGunWobbleChaseDriftTime", false, 0.75f},
    {"fIronSightsFOVTimeChange", false, 0.25f},
    {"FCharacterDefaultTurningSpeed", false, 90.0f},
    {"iAntiCheatDuration", true, 60},
    {"fSeenDataUpdateRadius", false, 1024.0f},
}};

// A global holds a 32-bit float, or a form id stored whole; callers that
// work with floats narrow, which loses nothing for a number.
SimResult<double> global_value(const World& w, FormId id);
// The value as the 32-bit float it was set as, every bit kept: a global can
// hold the 32 bits of a form id, some of which read as a signalling NaN.
SimResult<float> global_value_f32(const World& w, FormId id);
SimResult<void> set_global(World& w, FormId id, float value);
// A reference set to a global keeps every bit of its form id, which a
// 32-bit float would round from 2^24 up.
SimResult<void> set_global_form_id(World& w, FormId id, FormId value);
SimResult<std::pair<FormId, double>> global_value_by_name(const World& w,
                                                          std::string_view editor_id);

const snap::Setting* builtin_game_setting(std::string_view name);
const snap::Setting* game_setting(const World& w, std::string_view name);
std::optional<float> game_setting_f32(const World& w, std::string_view name);
// The numeric setting with an integer setting's value exact, where a 32-bit
// float would round it from 2^24 up; none when undefined or not numeric.
std::optional<double> game_setting_value(const World& w, std::string_view name);
SimResult<void> set_game_setting(World& w, std::string_view name, snap::Setting value);

// The five clock globals as stored.
struct Clock {
  float year = 0;
  float month = 0;
  float day = 0;
  float hour = 0;
  float days_passed = 0;
  friend bool operator==(const Clock&, const Clock&) = default;
};
SimResult<Clock> clock_globals(const World& w);

}  // namespace ziz::sim
