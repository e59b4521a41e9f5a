#pragma once
// The processor time a test's work takes. A test that bounds how much work a
// case does bounds its processor time: wall time also counts whatever else
// the machine runs, and the tests run many at a time, often beside builds.

#include <algorithm>
#include <chrono>

namespace ziz::testing {

// The processor time this process has used so far: every thread's, user and
// system. Differences of two readings compare with any std::chrono duration.
std::chrono::nanoseconds process_cpu_time();

// The processor time one call of `work` takes, over as many calls as add up
// to at least `least`: Windows counts processor time in steps of a clock
// tick (about 16 ms), so one short call there can read as no time at all.
template <class Work>
std::chrono::nanoseconds cpu_time_per_call(Work&& work, std::chrono::nanoseconds least = std::chrono::milliseconds(200)) {
  const std::chrono::nanoseconds started = process_cpu_time();
  long long calls = 0;
  std::chrono::nanoseconds spent{};
  do {
    work();
    ++calls;
    spent = process_cpu_time() - started;
  } while (spent < least);
  return spent / calls;
}

// A reading taken once, counted as at least one clock tick of Windows
// (about 16 ms): the small side of a ratio there can read as no time at all.
inline std::chrono::nanoseconds at_least_a_tick(std::chrono::nanoseconds reading) {
  return std::max(reading, std::chrono::nanoseconds(std::chrono::milliseconds(16)));
}

}  // namespace ziz::testing
