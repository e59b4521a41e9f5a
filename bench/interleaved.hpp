#pragma once
// Two sides of a comparison timed in alternation within each round (which
// goes first alternates too), so that both see the same load of a shared
// machine. The figure is the median of the per-round ratios, project time
// divided by baseline time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace ziz::bench {

template <class F>
double seconds_of(F&& run) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The processor time of the whole process so far, every thread counted.
inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double cpu_seconds_of(F&& run) {
  const double t0 = process_cpu_seconds();
  run();
  return process_cpu_seconds() - t0;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs with `->UseManualTime()`: the reported time is the project side's.
// Sets the counters "x_<baseline>" (median ratio) and "<baseline>_ms".
template <class Ours, class Baseline>
void interleave(benchmark::State& state, const std::string& baseline_name, Ours&& ours, Baseline&& baseline) {
  interleave(state, baseline_name, ours, baseline, [] {});
}

// As above; `between` runs untimed after each round (to release what the
// project side built, when releasing it is not the cost being measured).
template <class Ours, class Baseline, class Between>
void interleave(benchmark::State& state, const std::string& baseline_name, Ours&& ours, Baseline&& baseline,
                Between&& between) {
  interleave(state, baseline_name, ours, baseline, between, [] {});
}

// As above; `before` runs untimed before each side (to hand both the same
// state of the allocator, when the side run last would leave the other one
// something to profit or suffer from).
template <class Ours, class Baseline, class Between, class Before>
void interleave(benchmark::State& state, const std::string& baseline_name, Ours&& ours, Baseline&& baseline,
                Between&& between, Before&& before) {
  std::vector<double> ratios, base_times;
  bool ours_first = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (ours_first) {
      before();
      a = seconds_of(ours);
      before();
      b = seconds_of(baseline);
    } else {
      before();
      b = seconds_of(baseline);
      before();
      a = seconds_of(ours);
    }
    ours_first = !ours_first;
    between();
    state.SetIterationTime(a);
    if (b > 0) ratios.push_back(a / b);
    base_times.push_back(b);
  }
  state.counters["x_" + baseline_name] = median(ratios);
  state.counters[baseline_name + "_ms"] = median(base_times) * 1e3;
}

}  // namespace ziz::bench
