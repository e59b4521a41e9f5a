/*
 * Sums kernel and user time on Windows and reads the process CPU clock elsewhere, giving either as
 * nanoseconds; a failed reading comes back as zero.
 */
#include "testing/cpu_time.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace ziz::testing {

std::chrono::nanoseconds process_cpu_time() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
  // FILETIME counts 100-nanosecond units.
  auto units = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // For example, 156250 units give 15,625,000 ns, or 15.625 ms.
  return std::chrono::nanoseconds(static_cast<long long>((units(kernel) + units(user)) * 100));
#else
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return {};
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
#endif
}

}  // namespace ziz::testing
