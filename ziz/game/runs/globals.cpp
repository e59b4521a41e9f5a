/*
 * Sets globals while tracking jumps of GameHour, and finds unused form ids. The hour before a jump
 * stays the reference point until a write lands within an hour of it.
 */
#include "ziz/game/runs/globals.hpp"

#include <cmath>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void track_hour_change(Game& game, float from, float to) {
  const float t = game.hour_jump ? game.hour_before_jump : from;
  float d = std::fmod(to - t, 24.0f);
  // fmod keeps the sign of its first operand: 23.5 to 0.25 gives -23.25, which becomes 0.75.
  if (d < 0) d += 24.0f;
  const float other = 24.0f - d;
  const bool jump = std::isnan(other) ? d > 1.0f : std::fmin(d, other) > 1.0f;
  game.hour_jump = jump;
  game.hour_before_jump = t;
  game.tracked_hour = to;
}

sim::SimResult<void> set_global_tracked(Game& game, FormId global, float value) {
  const std::optional<FormId> hour = sim::global_by_name(*game.sim.sim, "GameHour");
  if (hour && *hour == global) {
    // The old hour must be read before the write; if it can't be, the write goes ahead untracked.
    if (auto before = sim::global_value(game.sim, global)) {
      auto set = sim::set_global(game.sim, global, value);
      if (!set) return set;
      track_hour_change(game, static_cast<float>(*before), value);
      return {};
    }
  }
  return sim::set_global(game.sim, global, value);
}

std::optional<std::uint32_t> free_form_id(const Game& game, std::uint32_t from, std::uint32_t to) {
  // `to` itself is excluded, so from >= to finds nothing.
  for (std::uint32_t id = from; id < to; ++id) {
    if (game.data.record_types.contains(id) || game.created_packages.contains(id) ||
        game.lambda_handles.contains(id) || game.compiled_scripts.contains(id))
      continue;
    return id;
  }
  return std::nullopt;
}

}  // namespace ziz::game
