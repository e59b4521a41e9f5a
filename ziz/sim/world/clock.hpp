#pragma once
// The game clock as one value over its five globals, moving it forward to an
// hour of the day with the calendar and restock days that crosses, and the
// respawn of a cell the player left long enough ago.

#include <utility>
#include <vector>

#include "ziz/sim/globals.hpp"

namespace ziz::sim {

// The largest 32-bit float below 24.
inline constexpr float LAST_HOUR = 23.999998f;
// Hours a cell must stay detached before it respawns, unless configured or set.
inline constexpr double DEFAULT_RESPAWN_HOURS = 72.0;

// The clock moved forward to `target` o'clock, and the hours that took; keeps
// the precise hour and day count in the world's caches.
std::pair<Clock, double> clock_at_hour(World& w, const Clock& now, double target);
SimResult<double> advance_clock_globals(World& w, double target);
bool container_respawns(const World& w, FormId base);
// The hours a cell stays left before it resets: the configured respawn
// hours, else the game setting iHoursToRespawnCell, else the default.
double respawn_hours(const World& w);
SimResult<std::vector<FormId>> respawn_cell_if_due(World& w, FormId cell, bool never_resets);

}  // namespace ziz::sim
