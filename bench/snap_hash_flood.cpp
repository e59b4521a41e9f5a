// Reading "game.snap" parts 1 and 2 whose integer keys are laid out one
// bucket count apart, so that under an unkeyed identity hash every key of a
// table lands in one bucket, beside the same parts with sequential keys.
// With the keyed hash the two read alike: the figure is the ratio of the
// crafted read to the sequential one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>

#include "bench/interleaved.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace {

using namespace ziz::snap;
using ziz::testing::Bytes;

constexpr std::uint32_t KEYS = 60'000;

// The spacing that fills one bucket of a table reserved for KEYS entries
// with the standard hash, which is the identity for 32-bit keys.
std::uint32_t bucket_spacing() {
  std::unordered_map<std::uint32_t, int> probe;
  probe.reserve(KEYS);
  return static_cast<std::uint32_t>(probe.bucket_count());
}

std::uint32_t key_of(std::uint32_t i, bool crafted) { return crafted ? i * bucket_spacing() : i + 1; }

Bytes part1(bool crafted) {
  SimData d;
  for (std::uint32_t i = 0; i < KEYS; ++i) {
    const std::uint32_t k = key_of(i, crafted);
    d.form_types.emplace(k, Signature{'W', 'E', 'A', 'P'});
    d.global_values.emplace(k, static_cast<float>(i));
    d.encounter_zones.emplace(k, EncounterZone{std::nullopt, 0, static_cast<std::int8_t>(i % 50), false, true});
  }
  ziz::testing::SnapWriter w;
  ziz::testing::write_snap_part1(w, d);
  return w.take();
}

Bytes part2(bool crafted) {
  WorldData d;
  for (std::uint32_t i = 0; i < KEYS; ++i) {
    const std::uint32_t k = key_of(i, crafted);
    for (U32Map* m : {&d.cell_worldspaces, &d.worldspace_persistent_cells, &d.u32_map_8, &d.cell_zones, &d.worldspace_zones})
      m->emplace(k, i);
  }
  ziz::testing::SnapWriter w;
  ziz::testing::write_snap_part2(w, d);
  return w.take();
}

template <class Read>
void read_all(const Bytes& bytes, Read read) {
  MemorySource src(bytes);
  SnapReader r(src);
  auto v = read(r);
  if (!v) std::abort();
  benchmark::DoNotOptimize(v);
}

void BM_Part1CraftedKeys(benchmark::State& state) {
  static const Bytes crafted = part1(true), sequential = part1(false);
  ziz::bench::interleave(
      state, "sequential", [&] { read_all(crafted, read_snap_part1); },
      [&] { read_all(sequential, read_snap_part1); });
}

void BM_Part2CraftedKeys(benchmark::State& state) {
  static const Bytes crafted = part2(true), sequential = part2(false);
  ziz::bench::interleave(
      state, "sequential", [&] { read_all(crafted, read_snap_part2); },
      [&] { read_all(sequential, read_snap_part2); });
}

BENCHMARK(BM_Part1CraftedKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(BM_Part2CraftedKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%u keys per table, crafted keys %u apart; x_sequential = crafted / sequential read time\n", KEYS,
              bucket_spacing());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
