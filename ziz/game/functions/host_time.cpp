/*
 * Asks a zone source for the host's zone and falls back to UTC, using a shared flag to keep the
 * warning to one.
 */
#include "ziz/game/functions/host_time.hpp"

#include "ziz/base/log.hpp"

namespace ziz::game {

namespace {

// One warning per process, whichever thread asks first.
std::atomic<bool> warned_in_process{false};

}  // namespace

TimeZone host_time_zone() { return host_time_zone(os_time_zone, warned_in_process); }

TimeZone host_time_zone(TimeZoneSource source, std::atomic<bool>& warned) {
  Result<TimeZone> zone = source();
  if (zone) return *std::move(zone);
  // exchange sets the flag and returns its old value in one atomic step, so of several threads
  // failing together just one sees false and logs.
  if (!warned.exchange(true))
    log::warn("ziz_game::local_time", "Host timezone unavailable; host-time script functions are using UTC",
              {{"error", zone.error().message}});
  return TimeZone::utc();
}

}  // namespace ziz::game
