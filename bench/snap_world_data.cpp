// Decoding a synthetic placed world (600,000 references, 30,000 cells) beside
// a plain buffered read of the same bytes through the same reader, timed in
// alternation: "x_plain_read" is decode time over plain-read time. The heap
// the decoded world holds is reported as a multiple of the input's size
// ("heap_x_input").
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <optional>

#include "bench/interleaved.hpp"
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

std::uint64_t plain_read(const ziz::testing::Bytes& bytes) {
  MemorySource src(bytes);
  SnapReader r(src);
  std::uint64_t sum = 0;
  for (std::size_t left = bytes.size(); left > 0;) {
    const std::size_t n = std::min<std::size_t>(left, SnapReader::BLOCK);
    auto chunk = r.read_bytes(n);
    if (!chunk) return 0;
    for (std::uint8_t b : *chunk) sum += b;
    left -= n;
  }
  return sum;
}

std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_DecodePart2(benchmark::State& state) {
  const auto& bytes = part2_bytes();
  std::optional<WorldData> world;
  bool failed = false;
  const std::size_t before = heap_in_use();
  // Releasing 600,000 records is not the decoder's cost. It is done before
  // the plain read too: with the world held, the plain read's block buffer
  // lands past it, at a place within its page that moves with the world's
  // size, and the copy into it costs a twentieth more unless it lies a
  // little behind its source within a page. Released, both sides take
  // their buffers from the same heap. An untimed plain read follows the release, so that
  // the timed one starts, as in a process that only reads, after a read of
  // the same bytes rather than amid the lines the world wrote.
  const auto release = [&] {
    if (!world) return false;
    state.counters["heap_x_input"] = double(heap_in_use() - before) / double(bytes.size());
    world.reset();
    return true;
  };
  const auto before_each_side = [&] {
    if (release()) benchmark::DoNotOptimize(plain_read(bytes));
  };
  ziz::bench::interleave(
      state, "plain_read",
      [&] {
        MemorySource src(bytes);
        SnapReader r(src);
        auto got = read_snap_part2(r);
        if (!got || got->refs.size() != REFS) failed = true;
        else world.emplace(std::move(*got));
      },
      [&] { benchmark::DoNotOptimize(plain_read(bytes)); }, [&] { release(); }, before_each_side);
  if (failed) state.SkipWithError("the world did not decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodePart2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("placed world: %zu references, %zu cells, %zu bytes; a reference holds %zu bytes\n", REFS, CELLS,
              part2_bytes().size(), sizeof(PlacedRef));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
