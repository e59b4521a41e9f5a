/*
 * Reads and writes the global variables and game settings of a world, whose own changes lie over
 * fixed data. A global is looked up in the world's values and then in the sim's; a setting in the
 * world's overrides, the sim's settings and last the built-in defaults. Writes go to the world's
 * layer alone and are accepted only for what a lower layer already knows. Globals are kept as
 * doubles, with a special packing that carries a float NaN's bits through.
 */
#include "ziz/sim/globals.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::sim {

namespace {

// The built-in values as settings, made once.
const std::array<snap::Setting, DEFAULT_SETTINGS.size()>& builtin_values() {
  // Lives until the program ends, so the pointers builtin_game_setting hands out stay valid.
  static const auto values = [] {
    std::array<snap::Setting, DEFAULT_SETTINGS.size()> out;
    for (std::size_t i = 0; i < DEFAULT_SETTINGS.size(); ++i) {
      const DefaultSetting& d = DEFAULT_SETTINGS[i];
      // The flag decides which alternative the setting holds, and set_game_setting later requires
      // new values to have the same one.
      out[i] =
          d.integer ? snap::Setting(saturate_cast<std::int32_t>(d.value)) : snap::Setting(d.value);
    }
    return out;
  }();
  return values;
}

// Widening a float quiets a signalling NaN, which changes its 32 bits; a
// NaN keeps them whole in the low word of a quiet NaN instead, where a
// widened float has zeros.
constexpr std::uint64_t QUIET_NAN = 0x7FF8000000000000u;
// A double has 52 fraction bits and a float 23, so widening leaves the lowest 29 at zero.
constexpr std::uint64_t WIDENED_NAN_LOW_BITS = 0x1FFFFFFFu;

double widen_global(float v) {
  if (!std::isnan(v)) return static_cast<double>(v);
  // The signalling NaN 0x7F800001 becomes 0x7FF800007F800001.
  return std::bit_cast<double>(QUIET_NAN | std::bit_cast<std::uint32_t>(v));
}

float narrow_global(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  // A packed NaN always passes this test, because bits 23 to 28 of a NaN float belong to its
  // exponent and are all ones.
  if (std::isnan(v) && (bits & WIDENED_NAN_LOW_BITS) != 0)
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  return narrow_to_f32(v);
}

SimResult<void> store_global(World& w, FormId id, double value) {
  // Only the sim's globals can be written; a store never creates a new one.
  if (!w.sim->global_values.contains(id)) return std::unexpected(SimError::unknown_base(id));
  w.globals.insert_or_assign(id, value);
  // The precise clock only holds while its global keeps the value it was taken for.
  if (w.game_hour_id == id) {
    // Happens on every store, even one that repeats the current value.
    w.clock_hour.reset();
  } else if (w.days_passed_id == id) {
    w.clock_days_passed.reset();
  }
  return {};
}

}  // namespace

// A NaN stored by set_global comes out still packed; global_value_f32 unpacks it.
SimResult<double> global_value(const World& w, FormId id) {
  if (auto it = w.globals.find(id); it != w.globals.end()) return it->second;
  if (auto it = w.sim->global_values.find(id); it != w.sim->global_values.end())
    return static_cast<double>(it->second);
  return std::unexpected(SimError::unknown_base(id));
}

SimResult<float> global_value_f32(const World& w, FormId id) {
  if (auto it = w.globals.find(id); it != w.globals.end()) return narrow_global(it->second);
  if (auto it = w.sim->global_values.find(id); it != w.sim->global_values.end()) return it->second;
  return std::unexpected(SimError::unknown_base(id));
}

SimResult<void> set_global(World& w, FormId id, float value) {
  return store_global(w, id, widen_global(value));
}

SimResult<void> set_global_form_id(World& w, FormId id, FormId value) {
  // Kept at full width: as a float, 16777217 would turn into 16777216.
  return store_global(w, id, static_cast<double>(value));
}

SimResult<std::pair<FormId, double>> global_value_by_name(const World& w,
                                                          std::string_view editor_id) {
  auto id = global_by_name(*w.sim, editor_id);
  // A name can lead to an id that has no value in the sim; that counts as undefined too, so the
  // read below always finds a value.
  if (!id || !w.sim->global_values.contains(*id))
    return std::unexpected(SimError::global_undefined(editor_id));
  double v = ZIZ_TRY(global_value(w, *id));
  return std::pair{*id, v};
}

const snap::Setting* builtin_game_setting(std::string_view name) {
  // Both tables have the same order, so an index found in one is right for the other.
  for (std::size_t i = 0; i < DEFAULT_SETTINGS.size(); ++i)
    if (iequals(DEFAULT_SETTINGS[i].name, name)) return &builtin_values()[i];
  return nullptr;
}

const snap::Setting* game_setting(const World& w, std::string_view name) {
  // set_game_setting stores its keys in lower case, so the lookup must fold the name the same way.
  // The result can point into the overrides, where a later set for that name changes what it
  // shows.
  std::string key = ascii_lowercase(name);
  if (auto it = w.setting_overrides.find(key); it != w.setting_overrides.end()) return &it->second;
  if (const snap::Setting* s = w.sim->setting(name)) return s;
  return builtin_game_setting(name);
}

std::optional<float> game_setting_f32(const World& w, std::string_view name) {
  const snap::Setting* s = game_setting(w, name);
  // Empty for an unknown name, and also when setting_number gives no number for the value.
  return s == nullptr ? std::nullopt : snap::setting_number(*s);
}

std::optional<double> game_setting_value(const World& w, std::string_view name) {
  const snap::Setting* s = game_setting(w, name);
  return s == nullptr ? std::nullopt : snap::setting_value(*s);
}

SimResult<void> set_game_setting(World& w, std::string_view name, snap::Setting value) {
  std::string key = ascii_lowercase(name);
  // The kind comes from the sim or the defaults, not from an earlier override.
  const snap::Setting* declared = w.sim->setting(name);
  if (declared == nullptr) declared = builtin_game_setting(name);
  if (declared == nullptr) return std::unexpected(SimError::game_setting_undefined(name));
  // A setting holding alternative 3 cannot be set at all. For the others the kinds must match
  // exactly, with no conversion between integer and float.
  if (declared->index() == 3 || declared->index() != value.index())
    return std::unexpected(SimError::game_setting_wrong_kind(name));
  w.setting_overrides.insert_or_assign(std::move(key), std::move(value));
  return {};
}

SimResult<Clock> clock_globals(const World& w) {
  // The clock works in the globals' 32-bit floats.
  auto f32 = [&](std::string_view name) -> SimResult<float> {
    return static_cast<float>(ZIZ_TRY(global_value_by_name(w, name)).second);
  };
  Clock c;
  // The first global that is undefined ends the function with its error, so a clock is returned
  // only when all five were read.
  c.year = ZIZ_TRY(f32("GameYear"));
  c.month = ZIZ_TRY(f32("GameMonth"));
  c.day = ZIZ_TRY(f32("GameDay"));
  c.hour = ZIZ_TRY(f32("GameHour"));
  c.days_passed = ZIZ_TRY(f32("GameDaysPassed"));
  return c;
}

}  // namespace ziz::sim
