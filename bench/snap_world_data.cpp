// Decoding a synthetic placed world (600,000 references, 30,000 cells) beside
// a plain buffered read of the same bytes through the same reader; the ratio
// of the two is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/world_data.hpp"

namespace {

using namespace ziz::snap;

constexpr std::size_t REFS = 600'000;
constexpr std::size_t CELLS = 30'000;

const ziz::testing::Bytes& part2_bytes() {
  static const ziz::testing::Bytes bytes = [] {
    ziz::testing::SnapWriter w;
    ziz::testing::write_snap_part2(w, ziz::testing::synthetic_world_data(REFS, CELLS));
    return w.take();
  }();
  return bytes;
}

void BM_PlainRead(benchmark::State& state) {
  const auto& bytes = part2_bytes();
  for (auto _ : state) {
    MemorySource src(bytes);
    SnapReader r(src);
    std::uint64_t sum = 0;
    for (std::size_t left = bytes.size(); left > 0;) {
      const std::size_t n = std::min<std::size_t>(left, SnapReader::BLOCK);
      auto chunk = r.read_bytes(n);
      if (!chunk) state.SkipWithError(chunk.error().message.c_str());
      for (std::uint8_t b : *chunk) sum += b;
      left -= n;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_DecodePart2(benchmark::State& state) {
  const auto& bytes = part2_bytes();
  for (auto _ : state) {
    MemorySource src(bytes);
    SnapReader r(src);
    auto world = read_snap_part2(r);
    if (!world) state.SkipWithError(world.error().message.c_str());
    else if (world->refs.size() != REFS) state.SkipWithError("wrong number of references");
    benchmark::DoNotOptimize(world);
    state.PauseTiming();  // the release of 600,000 records is not the decoder's cost
    world = WorldData{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodePart2)->Unit(benchmark::kMillisecond)->MinTime(3);

// Keeps each benchmark's time per iteration to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("placed world: %zu references, %zu cells, %zu bytes\n", REFS, CELLS, part2_bytes().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto plain = reporter.times.find("BM_PlainRead");
  auto decode = reporter.times.find("BM_DecodePart2");
  if (plain != reporter.times.end() && decode != reporter.times.end() && plain->second > 0)
    std::printf("decode %.2f ms, plain read %.2f ms: ratio %.1f\n", decode->second, plain->second,
                decode->second / plain->second);
  return 0;
}
