#pragma once
// The host computer's time zone, for the extender commands that report the
// host's local date and time.

#include <atomic>

#include "ziz/base/os_time_zone.hpp"

namespace ziz::game {

// The host's current zone; UTC when the host cannot say, and the first such
// failure in the process is logged as a warning.
TimeZone host_time_zone();

// The same from the caller's source, warning once per `warned` flag.
TimeZone host_time_zone(TimeZoneSource source, std::atomic<bool>& warned);

}  // namespace ziz::game
