/*
 * Writes a global through the world and, when it is GameHour, records the move in time_jump. A
 * record already there keeps its starting hour.
 */
#include "ziz/game/runs/global_ops.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

sim::SimResult<void> set_global_tracked(Game& game, FormId global, float value) {
  const bool hour = sim::global_by_name(*game.sim.sim, "GameHour") == global;
  float old = 0;
  if (hour) old = ZIZ_TRY(sim::global_value(game.sim, global));
  ZIZ_TRY(sim::set_global(game.sim, global, value));
  if (!hour) return {};
  const double from = game.time_jump ? game.time_jump->from_hour : old;
  const double apart = std::fmod(std::fabs(static_cast<double>(value) - from), 24.0);
  // The shorter way round the clock counts: 23.5 to 0.25 is 23.25 apart, so 0.75, no jump.
  game.time_jump = TimeJump{from, value, std::min(apart, 24.0 - apart) > 1};
  return {};
}

}  // namespace ziz::game
