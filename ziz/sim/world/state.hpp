#pragma once
// The saved world, "ziz.sim.state/1": the configuration, the generator's word
// position, the live references and the world's changed maps. Caches,
// indexes, the journal and temporary edits are not kept.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/sim/world/saved_refs.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

inline constexpr std::string_view SIM_STATE_FORMAT = "ziz.sim.state/1";

struct SimState {
  std::string format{SIM_STATE_FORMAT};
  SimConfig config;
  std::string rng_word_pos = "0";
  FormId next_dynamic = DYNAMIC_FIRST;
  SavedRefs refs;
  std::map<FormId, double> globals;
  std::optional<std::string> clock_hour;
  std::optional<std::string> clock_days_passed;
  std::map<FormId, float> detached_cells;
  std::map<FormId, bool> quest_objects;
  std::map<FormId, std::vector<LeveledEntry>> leveled_added;
  std::map<FormId, std::uint16_t> zone_levels;
  std::map<FormId, bool> zone_respawns;
  std::map<FormId, RefLevel> ref_levels;
  std::map<FormId, FormId> death_items;
  std::map<FormId, FormId> deleted_created;
  std::map<FormId, FormId> created_inventory_sources;
  bool power_armor_training = false;
  std::map<FormId, double> carry_bonus;
  std::map<FormId, WeightRules> weight_rules;
  std::map<FormId, bool> default_open;
  friend bool operator==(const SimState&, const SimState&) = default;
};

Result<void> check_sim_state(const SimState& state);

// Rounds to the nearest 32-bit float as the hardware does, beyond the
// float range too (to an infinity), without a conversion out of range.
inline float narrow_to_f32(double d) {
  constexpr double OVERFLOW_AT = 0x1.ffffffp127;  // halfway past the largest float
  if (d >= OVERFLOW_AT) return std::numeric_limits<float>::infinity();
  if (d <= -OVERFLOW_AT) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// A global that no 32-bit float holds exactly and that is a whole number of
// 32 bits: a form id stored whole, saved as a plain integer. Any other
// value is saved as a 32-bit float, which every number set to a global is.
inline std::optional<std::uint32_t> whole_global_value(double v) {
  if (std::isnan(v) || static_cast<double>(narrow_to_f32(v)) == v) return std::nullopt;
  return exact_cast<std::uint32_t>(v);
}

// Shortest text that reads back to the same 64-bit value, without exponent.
std::string plain_decimal(double x);

}  // namespace ziz::sim
