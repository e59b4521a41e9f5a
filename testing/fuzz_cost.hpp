// The cost check of the fuzz programs whose reader takes its input in one
// pass: such a reader spends about the same per byte whatever the bytes are,
// so an input that costs far more per byte than the bound has found a path
// that grows faster than its input. The libFuzzer time-out alone would find
// it only on inputs of megabytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ziz::testing {

// Allowed processor time for one input: a fixed part (first calls fill
// tables, a sanitizer's shadow memory faults in) and a part per byte, both
// far above what the linear readers need under the sanitizers.
// Whose processor time counts: the calling thread's, or the whole
// process's, for a program that runs its input on a thread of its own.
enum class CostClock { Thread, Process };

struct CostBound {
  double fixed_seconds = 0.1;
  double seconds_per_byte = 20e-6;
  CostClock clock = CostClock::Thread;
  double allowed(std::size_t size) const { return fixed_seconds + seconds_per_byte * static_cast<double>(size); }
};

// Processor time of the calling thread, so that other programs on the
// machine do not count.
inline double thread_cpu_seconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// Processor time of every thread of the process.
inline double process_cpu_seconds() {
#if defined(CLOCK_PROCESS_CPUTIME_ID)
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

inline double& largest_cost_per_byte() {
  static double largest = 0;
  return largest;
}

// Runs `read` over an input of `size` bytes and aborts (a finding) when it
// takes more than the bound twice in a row: one slow run may be the
// machine's, two are the reader's.
//
// With ZIZ_FUZZ_COST set in the environment the program prints, when it
// ends, the largest cost per byte it saw on inputs of 1 KiB or more: the
// figure a bound is chosen from.
template <class Read>
void check_cost_per_byte(std::size_t size, Read&& read, CostBound bound = {}) {
  static const bool report = [] {
    if (std::getenv("ZIZ_FUZZ_COST") == nullptr) return false;
    std::atexit([] { std::fprintf(stderr, "fuzz cost: at most %.3g s per byte\n", largest_cost_per_byte()); });
    return true;
  }();
  const double allowed = bound.allowed(size);
  const auto now = [&] { return bound.clock == CostClock::Process ? process_cpu_seconds() : thread_cpu_seconds(); };
  double took = 0;
  for (int run = 0; run < 2; ++run) {
    const double start = now();
    read();
    took = now() - start;
    if (report && size >= 1024 && took / static_cast<double>(size) > largest_cost_per_byte())
      largest_cost_per_byte() = took / static_cast<double>(size);
    if (took <= allowed) return;
  }
  std::fprintf(stderr, "fuzz cost: %zu bytes took %.3f s of processor time, more than the %.3f s allowed\n", size,
               took, allowed);
  std::abort();
}

}  // namespace ziz::testing
