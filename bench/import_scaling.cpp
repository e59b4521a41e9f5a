// How the whole import grows with the world: four sizes from 75,000 to
// 1,200,000 placed references, each with its cells and a save of the same
// bytes per reference as the 600,000-reference import. For each size the
// median time of its runs and the peak memory of one import above what the
// process held before it; the figure is the time per reference of each size
// against the smallest's ("x_per_ref_75000"), and the table after the runs,
// which gives the processor time per reference too: on a shared machine it
// moves less with the load than the time on the clock does.

#include <cstdio>
#include <map>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/import_inputs.hpp"
#include "bench/interleaved.hpp"

namespace {

using namespace ziz::bench::import_inputs;

constexpr std::size_t SIZES[] = {75'000, 300'000, 600'000, 1'200'000};

struct Figures {
  double seconds = 0;
  double cpu_seconds = 0;
  double peak_mib = 0;
  double input_mb = 0;
};

std::map<std::size_t, Figures>& figures() {
  static std::map<std::size_t, Figures> f;
  return f;
}

void give_back_freed_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void BM_ImportScaling(benchmark::State& state) {
  const auto refs = static_cast<std::size_t>(state.range(0));
  give_back_freed_memory();
  const Inputs in = make_inputs(scaled_size(refs), std::to_string(refs) + "-");
  give_back_freed_memory();
  reset_peak();
  const long before = peak_kib();
  import_once(in);
  const long peak = peak_kib();
  std::vector<double> times, cpu_times;
  for (auto _ : state) {
    double t = 0;
    cpu_times.push_back(ziz::bench::cpu_seconds_of([&] { t = ziz::bench::seconds_of([&] { import_once(in); }); }));
    state.SetIterationTime(t);
    times.push_back(t);
  }
  Figures& f = figures()[refs];
  f.seconds = ziz::bench::median(times);
  f.cpu_seconds = ziz::bench::median(cpu_times);
  f.peak_mib = static_cast<double>(peak - before) / 1024.0;
  f.input_mb = static_cast<double>(in.save.size() + in.snap.size()) / 1e6;
  state.counters["peak_mib"] = f.peak_mib;
  state.counters["us_per_ref"] = f.seconds / static_cast<double>(refs) * 1e6;
  const Figures& smallest = figures().begin()->second;
  const double smallest_per_ref = smallest.seconds / static_cast<double>(figures().begin()->first);
  if (smallest_per_ref > 0)
    state.counters["x_per_ref_" + std::to_string(figures().begin()->first)] =
        f.seconds / static_cast<double>(refs) / smallest_per_ref;
  fs::remove_all(in.folder);
}
BENCHMARK(BM_ImportScaling)
    ->Arg(SIZES[0])
    ->Arg(SIZES[1])
    ->Arg(SIZES[2])
    ->Arg(SIZES[3])
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (figures().empty()) return 0;
  const auto& [small_refs, small] = *figures().begin();
  const double small_per_ref = small.seconds / static_cast<double>(small_refs);
  const double small_cpu_per_ref = small.cpu_seconds / static_cast<double>(small_refs);
  std::printf("%12s %10s %12s %10s %10s %10s %10s %10s\n", "references", "time ms", "us/reference", "x_per_ref",
              "cpu ms", "x_cpu", "peak MiB", "inputs MB");
  for (const auto& [refs, f] : figures()) {
    const double per_ref = f.seconds / static_cast<double>(refs);
    const double cpu_per_ref = f.cpu_seconds / static_cast<double>(refs);
    std::printf("%12zu %10.1f %12.3f %10.3f %10.1f %10.3f %10.1f %10.1f\n", refs, f.seconds * 1e3, per_ref * 1e6,
                small_per_ref > 0 ? per_ref / small_per_ref : 0.0, f.cpu_seconds * 1e3,
                small_cpu_per_ref > 0 ? cpu_per_ref / small_cpu_per_ref : 0.0, f.peak_mib, f.input_mb);
  }
  const auto& [large_refs, large] = *figures().rbegin();
  if (small_per_ref > 0)
    std::printf("time per reference at %zu against %zu: %.3fx\n", large_refs, small_refs,
                large.seconds / static_cast<double>(large_refs) / small_per_ref);
  return 0;
}
