/*
 * Checks both kinds of TimeZone at one instant: a fixed offset, which needs nothing from the host,
 * and the zone os_time_zone takes from the TZ variable. The second test skips where something
 * other than the C library answers, and sets TZ before each lookup.
 */
#include "ziz/base/os_time_zone.hpp"

#include <chrono>
#include <version>

#include <gtest/gtest.h>

#include "testing/platform.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

using namespace std::chrono_literals;

constexpr std::chrono::sys_seconds NOON_UTC{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 12h};

TEST(TimeZone, FixedZonesShiftByTheirOffset) {
  const TimeZone minus = TimeZone::fixed("Test/MinusFive", -5h);
  EXPECT_EQ(minus.offset_at(NOON_UTC), -5h);
  EXPECT_EQ(minus.to_local(NOON_UTC).time_since_epoch(), NOON_UTC.time_since_epoch() - 5h);
  EXPECT_FALSE(minus.is_host());
  EXPECT_EQ(TimeZone::utc().name(), "UTC");
  EXPECT_EQ(TimeZone::utc().offset_at(NOON_UTC), 0s);
}

TEST(TimeZone, TheHostsZoneFollowsTz) {
  ZIZ_SKIP_ON_WINDOWS("Windows takes its zone from the system settings, not TZ");
#if defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
  GTEST_SKIP() << "the standard library's zone database answers, not the C library's TZ";
#endif
  testing::SavedEnv saved("TZ");
  struct Case {
    const char* tz;
    const char* name;  // empty: the host has no such zone
    std::chrono::seconds offset;
  };
  // POSIX rules count hours west of UTC, so "XST-2" lies two hours ahead. "ABC+3DEF" is three
  // behind, but two in summer time, which M3.1.0 starts on March's first Sunday, 3 March in 2024.
  const Case cases[] = {
      {"XST-2", "XST-2", 2h},  // a rule: no database needed
      {"ABC+3DEF,M3.1.0,M11.1.0", "ABC+3DEF,M3.1.0,M11.1.0", -2h},  // its summer time on 5 March
      {"", "UTC", 0s},
      {"Nowhere/Atlantis", "", 0s},
      {":Nowhere", "", 0s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    testing::set_env("TZ", c.tz);
    const Result<TimeZone> zone = os_time_zone();
    if (*c.name == '\0') {
      ASSERT_FALSE(zone);
      EXPECT_NE(zone.error().message.find("Nowhere"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(zone) << zone.error().message;
    EXPECT_EQ(zone->name(), c.name);
    // An empty TZ gives the same name and offset as utc(), so this tells the host's zone from a
    // fixed one.
    EXPECT_TRUE(zone->is_host());
    EXPECT_EQ(zone->offset_at(NOON_UTC), c.offset);
  }
}

}  // namespace
}  // namespace ziz
