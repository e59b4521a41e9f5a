// Finding the implementation of a built-in function by its opcode, as every
// call the interpreter makes does: the registry's index beside a hash map of
// the same records, over the registry's opcodes in a shuffled order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/interleaved.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace {

using namespace ziz::game;

constexpr int ROUNDS = 200;

std::vector<std::uint16_t> shuffled_opcodes() {
  std::vector<std::uint16_t> ops;
  for (const VanillaFunction& f : VANILLA_FUNCTIONS) ops.push_back(f.opcode);
  std::mt19937 rng(7);
  std::shuffle(ops.begin(), ops.end(), rng);
  return ops;
}

void BM_FunctionByOpcode(benchmark::State& state) {
  static const std::vector<std::uint16_t> ops = shuffled_opcodes();
  static const std::unordered_map<std::uint16_t, FunctionImpl> baseline = [] {
    std::unordered_map<std::uint16_t, FunctionImpl> m;
    for (std::uint16_t op : ops) m.emplace(op, *vanilla_function_by_opcode(op));
    return m;
  }();
  ziz::bench::interleave(
      state, "unordered_map",
      [&] {
        for (int r = 0; r < ROUNDS; ++r)
          for (std::uint16_t op : ops) benchmark::DoNotOptimize(vanilla_function_by_opcode(op));
      },
      [&] {
        for (int r = 0; r < ROUNDS; ++r)
          for (std::uint16_t op : ops) benchmark::DoNotOptimize(&baseline.find(op)->second);
      });
}

BENCHMARK(BM_FunctionByOpcode)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(41);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%zu opcodes, %d rounds; x_unordered_map = registry index / hash map lookup time\n",
              ziz::game::VANILLA_FUNCTIONS.size(), ROUNDS);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
