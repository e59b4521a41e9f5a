#pragma once
// The processor time a test's work takes. A test that bounds how much work a
// case does bounds its processor time: wall time also counts whatever else
// the machine runs, and the tests run many at a time, often beside builds.

#include <chrono>

namespace ziz::testing {

// The processor time this process has used so far: every thread's, user and
// system. Differences of two readings compare with any std::chrono duration.
std::chrono::nanoseconds process_cpu_time();

}  // namespace ziz::testing
