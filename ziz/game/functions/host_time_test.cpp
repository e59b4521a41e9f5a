/*
 * Checks host_time_zone with stub sources, one that gives a fixed zone and one that fails. Each
 * test owns its warned flag, so neither the process-wide flag nor the other test can affect its
 * warning count.
 */
#include "ziz/game/functions/host_time.hpp"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace std::chrono_literals;

Result<TimeZone> plus_two() { return TimeZone::fixed("Test/PlusTwo", 2h); }
Result<TimeZone> no_zone() { return fail("no zone database here"); }

// Noon keeps the shifted time on the same day: two hours ahead is 14:00.
constexpr std::chrono::sys_seconds NOON_UTC{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 12h};

TEST(HostTime, TheHostsZoneWhenItHasOne) {
  std::atomic<bool> warned{false};
  ziz::testing::CapturingSink sink;
  const TimeZone zone = host_time_zone(plus_two, warned);
  EXPECT_EQ(zone.name(), "Test/PlusTwo");
  EXPECT_EQ(zone.to_local(NOON_UTC).time_since_epoch(), NOON_UTC.time_since_epoch() + 2h);
  EXPECT_TRUE(sink.events("ziz_game::local_time", log::Level::warn).empty());
  EXPECT_FALSE(warned);
}

TEST(HostTime, UtcWithOneWarningWhenTheHostHasNone) {
  std::atomic<bool> warned{false};
  ziz::testing::CapturingSink sink;
  // The first pass logs and sets the flag; the next two must still return UTC, but silently.
  for (int i = 0; i < 3; ++i) {
    const TimeZone zone = host_time_zone(no_zone, warned);
    EXPECT_EQ(zone, TimeZone::utc());
    EXPECT_EQ(zone.to_local(NOON_UTC).time_since_epoch(), NOON_UTC.time_since_epoch());
  }
  // Threads asking at once still warn only once between them.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { (void)host_time_zone(no_zone, warned); });
  // The threads capture warned by reference and log to the sink, so they must all end before the
  // log is read.
  for (std::thread& t : threads) t.join();
  // Three calls in the loop and eight from threads make eleven failures, yet one event is
  // expected.
  const auto logged = sink.events("ziz_game::local_time", log::Level::warn);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "Host timezone unavailable; host-time script functions are using UTC");
  EXPECT_EQ(ziz::testing::field_text(logged[0], "error"), "no zone database here");
  // A zone found later is still used.
  EXPECT_EQ(host_time_zone(plus_two, warned).name(), "Test/PlusTwo");
}

}  // namespace
}  // namespace ziz::game
