// Running an extender command by name: a listed name costs one look-up in
// the command index beside the module call itself, and a name no module
// lists costs the look-up alone. Both are measured against calling the
// module directly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/interleaved.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/opcode_debug_commands.hpp"
#include "ziz/game/state/game.hpp"

namespace {

using namespace ziz::game;
using ziz::script::ScriptValue;

constexpr int CALLS = 2000;

ziz::testing::DataGame& bench_game() {
  static ziz::testing::DataGame g{ziz::testing::DataParts{}};
  return g;
}

const std::vector<ScriptValue> ARGS{ScriptValue::str("GetSecondsPassed")};

void direct_calls(Game& game) {
  const CommandContext context;
  for (int i = 0; i < CALLS; ++i)
    benchmark::DoNotOptimize(opcode_debug_commands(game, DispatchCall{context, "getcommandopcode", false, 0, {}, ARGS}));
}

template <class Name>
void by_name(benchmark::State& state, const char* baseline, Name name) {
  Game& game = bench_game().game;
  const CommandContext context;
  (void)call_function_by_name(game, context, "getcommandopcode", false, 0, ARGS);  // builds the index
  ziz::bench::interleave(
      state, baseline,
      [&] {
        for (int i = 0; i < CALLS; ++i)
          benchmark::DoNotOptimize(call_function_by_name(game, context, name, false, 0, ARGS));
      },
      [&] { direct_calls(game); });
}

void BM_CachedName(benchmark::State& state) { by_name(state, "direct", "getcommandopcode"); }
void BM_NameNoModuleTakes(benchmark::State& state) { by_name(state, "direct", "nosuchextendercommand"); }

BENCHMARK(BM_CachedName)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
BENCHMARK(BM_NameNoModuleTakes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%d calls a round; x_direct = by-name time / direct module call time\n", CALLS);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
