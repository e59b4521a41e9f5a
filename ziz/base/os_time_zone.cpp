/*
 * Finds the machine's time zone and answers its offset from UTC at a given instant, with one
 * implementation chosen at build time: the Windows API, the chrono zone database or the C library.
 * Each os_time_zone marks its result as following the host, and the matching offset_at tests that
 * same mark before using the host's rules; without it the fixed offset is returned. The two must
 * therefore change together.
 */
#include "ziz/base/os_time_zone.hpp"

#include <version>

#ifdef _WIN32
#include <windows.h>
#elif defined(__cpp_lib_chrono) && __cpp_lib_chrono >= 201907L
#define ZIZ_CHRONO_TIME_ZONES 1
#include <exception>
#else
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#endif

namespace ziz {

// Sets no host mark, so offset_at gives this offset whatever the instant.
TimeZone TimeZone::fixed(std::string name, std::chrono::seconds offset) {
  TimeZone z;
  z.name_ = std::move(name);
  z.fixed_ = offset;
  return z;
}

#ifdef _WIN32

namespace {

std::string narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length counts the terminator, so 1 means empty text and 0 a failure; both give an empty
  // string. "UTC" yields 4 and is cut back to 3 below.
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

// 100-nanosecond ticks from 1601 to 1970.
constexpr long long EPOCH_TICKS = 116444736000000000LL;
constexpr long long TICKS_PER_SECOND = 10000000LL;

// Joins the two 32-bit halves into one 64-bit number that can be subtracted.
ULARGE_INTEGER ticks_of(const FILETIME& f) {
  ULARGE_INTEGER u;
  u.LowPart = f.dwLowDateTime;
  u.HighPart = f.dwHighDateTime;
  return u;
}

}  // namespace

Result<TimeZone> os_time_zone() {
  DYNAMIC_TIME_ZONE_INFORMATION info{};
  if (GetDynamicTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID)
    return fail("GetDynamicTimeZoneInformation failed with error {}", static_cast<unsigned long>(GetLastError()));
  TimeZone z;
  z.name_ = narrow(info.TimeZoneKeyName);
  if (z.name_.empty()) z.name_ = narrow(info.StandardName);
  z.host_rules_ = true;
  return z;
}

std::chrono::seconds TimeZone::offset_at(std::chrono::sys_seconds t) const {
  if (!host_rules_) return fixed_;
  const long long s = t.time_since_epoch().count();
  // FILETIME starts in 1601 and runs out in 30828.
  if (s < -EPOCH_TICKS / TICKS_PER_SECOND || s > 900000000000LL) return std::chrono::seconds{0};
  ULARGE_INTEGER u;
  // The range check keeps this within signed 64 bits: the upper limit gives 9e18 plus about
  // 1.16e17, below about 9.22e18, and the lower limit gives zero ticks.
  u.QuadPart = static_cast<ULONGLONG>(s * TICKS_PER_SECOND + EPOCH_TICKS);
  FILETIME utc_file{u.LowPart, u.HighPart};
  SYSTEMTIME utc, local;
  FILETIME local_file;
  // The null zone means the one active at the time of this call, so a changed system setting shows
  // in zones already made.
  if (!FileTimeToSystemTime(&utc_file, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &local_file))
    return std::chrono::seconds{0};
  // Subtracted as signed numbers, since local time may lie behind UTC: five hours behind is
  // -180000000000 ticks, or -18000 seconds.
  const long long diff = static_cast<long long>(ticks_of(local_file).QuadPart) - static_cast<long long>(u.QuadPart);
  return std::chrono::seconds{diff / TICKS_PER_SECOND};
}

#elif defined(ZIZ_CHRONO_TIME_ZONES)

Result<TimeZone> os_time_zone() {
  try {
    // Throws when the zone cannot be determined; the catch turns that into a failed Result.
    const std::chrono::time_zone* zone = std::chrono::current_zone();
    TimeZone z;
    z.name_ = std::string(zone->name());
    z.host_ = zone;
    return z;
  } catch (const std::exception& e) {
    return fail("{}", e.what());
  }
}

std::chrono::seconds TimeZone::offset_at(std::chrono::sys_seconds t) const {
  if (host_ == nullptr) return fixed_;
  // The offset in force at t, daylight saving included. The zone belongs to the library's
  // database, so it is not freed here.
  return static_cast<const std::chrono::time_zone*>(host_)->get_info(t).offset;
}

#else

namespace {

// A TZ value names a zone file unless it is a rule such as "CET-1CEST" or
// "EST5EDT,M3.2.0,M11.1.0": a rule carries its offset in digits and no '/'
// before its first ','.
bool names_zone_file(std::string_view tz, bool colon) {
  if (colon) return true;
  // Cutting at the comma keeps a '/' in a rule's change times, as in "M3.2.0/2", from passing for
  // a path.
  const std::string_view head = tz.substr(0, tz.find(','));
  if (head.find('/') != std::string_view::npos) return true;
  return head.find_first_of("0123456789") == std::string_view::npos;
}

bool zone_file_exists(std::string_view name) {
  // The error code overload makes an unreadable path count as absent instead of throwing.
  std::error_code ec;
  if (!name.empty() && name.front() == '/') return std::filesystem::is_regular_file(name, ec);
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path root = dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
  return std::filesystem::is_regular_file(root / name, ec);
}

// "Europe/Paris" from a link to ".../zoneinfo/Europe/Paris".
std::string local_zone_name() {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (ec) return "localtime";
  const std::string text = target.generic_string();
  const std::size_t at = text.rfind("zoneinfo/");
  // Skips the 9 characters of "zoneinfo/". A link without that part, or a plain file in place of a
  // link, gives "localtime".
  return at == std::string::npos ? "localtime" : text.substr(at + 9);
}

}  // namespace

Result<TimeZone> os_time_zone() {
  TimeZone z;
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string_view value = tz;
    const bool colon = !value.empty() && value.front() == ':';
    if (colon) value.remove_prefix(1);
    if (value.empty()) {
      z.name_ = "UTC";  // an empty TZ is UTC
    } else {
      // Only values taken for zone files are checked, because the C library may silently treat an
      // unknown name as UTC. "CET-1CEST" is taken as a rule and passes straight through.
      if (names_zone_file(value, colon) && !zone_file_exists(value))
        return fail("the time-zone database has no zone {}", value);
      z.name_ = std::string(value);
    }
  } else {
    std::error_code ec;
    if (!std::filesystem::exists("/etc/localtime", ec)) return fail("TZ is unset and /etc/localtime is missing");
    z.name_ = local_zone_name();
  }
  // The C library reads the zone's rules once, and again when TZ changes.
  tzset();
  // Set after tzset, as localtime_r is not required to load the zone itself.
  z.host_rules_ = true;
  return z;
}

std::chrono::seconds TimeZone::offset_at(std::chrono::sys_seconds t) const {
  if (!host_rules_) return fixed_;
  const std::time_t when = static_cast<std::time_t>(t.time_since_epoch().count());
  std::tm local{};
  // Null when the year does not fit the tm field; the offset is then zero.
  if (localtime_r(&when, &local) == nullptr) return std::chrono::seconds{0};
  return std::chrono::seconds{local.tm_gmtoff};
}

#endif

}  // namespace ziz
