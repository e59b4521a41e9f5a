#pragma once
// The host's time zone, for the script functions that report the host's
// local date and time: the system's own zone on Windows
// (GetDynamicTimeZoneInformation), std::chrono's zone where the standard
// library carries a time-zone database, else the C library's zone (TZ, or
// /etc/localtime) on POSIX.

#include <chrono>
#include <string>

#include "ziz/base/result.hpp"

namespace ziz {

// A time zone: a name, and the offset of its civil time from UTC at each
// instant. Either a fixed offset (UTC, or a zone a test makes) or the
// host's rules, asked at each instant.
class TimeZone {
 public:
  static TimeZone fixed(std::string name, std::chrono::seconds offset);
  static TimeZone utc() { return fixed("UTC", std::chrono::seconds{0}); }

  const std::string& name() const { return name_; }
  // Local civil time minus UTC at `t`; 0 where the host cannot convert `t`.
  std::chrono::seconds offset_at(std::chrono::sys_seconds t) const;
  std::chrono::local_seconds to_local(std::chrono::sys_seconds t) const {
    return std::chrono::local_seconds{t.time_since_epoch() + offset_at(t)};
  }
  bool is_host() const { return host_ != nullptr || host_rules_; }

  friend bool operator==(const TimeZone& a, const TimeZone& b) {
    return a.name_ == b.name_ && a.fixed_ == b.fixed_ && a.host_ == b.host_ && a.host_rules_ == b.host_rules_;
  }

 private:
  friend Result<TimeZone> os_time_zone();
  std::string name_;
  std::chrono::seconds fixed_{0};
  const void* host_ = nullptr;  // the standard library's zone, where it has one
  bool host_rules_ = false;     // the C library's or the system's current zone
};

// The host's current zone, or the system's reason why it has none.
Result<TimeZone> os_time_zone();

// Where a caller takes the host's zone from; tests pass fakes.
using TimeZoneSource = Result<TimeZone> (*)();

}  // namespace ziz
