// Extender commands that one script line can ask for too much: each is
// measured beside a call of the same command that asks for little.
// - PlaceAtCell with a count past the array cap, against a count of one;
// - a command name with 4,090 "_old" suffixes on the 1 MiB stack of the
//   nested-run worker, against the plain name on that stack;
// - SetNthDefaultForm and GetNthDefaultForm at index 1e12, against index 0;
// - 32,000 TempCloneForm calls on an armour, against 1,000.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved.hpp"
#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/state/game.hpp"

namespace {

using namespace ziz::game;
using ziz::script::ScriptValue;
using namespace ziz::testing::sample;

ziz::testing::DataParts parts() {
  ziz::testing::DataParts p;
  p.set_type(INTERIOR, "CELL");
  return p;
}

struct Fresh {
  std::unique_ptr<ziz::testing::DataGame> g = std::make_unique<ziz::testing::DataGame>(parts());
  Game& game() { return g->game; }
  void renew() { g = std::make_unique<ziz::testing::DataGame>(parts()); }
};

ScriptValue call(Game& game, std::string_view name, const std::vector<ScriptValue>& args) {
  const ziz::script::CommandResult r = call_function_by_name(game, CommandContext{}, name, false, 0, args);
  const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
  return v != nullptr ? *v : ScriptValue::num(-1);
}

void place(benchmark::State& state, double count) {
  Fresh f;
  const auto args = [](double n) {
    return std::vector<ScriptValue>{ScriptValue::ref(ROCK), ScriptValue::num(n), ScriptValue::ref(INTERIOR),
                                    ScriptValue::num(10), ScriptValue::num(20), ScriptValue::num(30)};
  };
  const std::vector<ScriptValue> many = args(count), one = args(1);
  ziz::bench::interleave(
      state, "count_1", [&] { benchmark::DoNotOptimize(call(f.game(), "placeatcell", many)); },
      [&] { benchmark::DoNotOptimize(call(f.game(), "placeatcell", one)); }, [&] { f.renew(); });
}
void BM_PlaceAtCellPastTheCap(benchmark::State& state) { place(state, 1.6e7); }

void BM_OldSuffixesOnTheWorkerStack(benchmark::State& state) {
  Fresh f;
  std::string stacked = "con_tfik";
  for (int i = 0; i < 4090; ++i) stacked += "_old";
  bool ran = true;
  const auto on_worker = [&](std::string_view name) {
    ran = platform_nest_threads().run_scoped("bench", std::size_t{1} << 20, [&] {
      benchmark::DoNotOptimize(call(f.game(), name, {}));
    }) && ran;
  };
  ziz::bench::interleave(state, "plain", [&] { on_worker(stacked); }, [&] { on_worker("con_tfik"); });
  state.counters["answered"] = ran ? 1 : 0;
}

void BM_DefaultFormAtATrillion(benchmark::State& state) {
  Fresh f;
  const auto set_get = [&](double index) {
    benchmark::DoNotOptimize(call(f.game(), "setnthdefaultform", {ScriptValue::num(index), ScriptValue::ref(HAT)}));
    benchmark::DoNotOptimize(call(f.game(), "getnthdefaultform", {ScriptValue::num(index)}));
  };
  ziz::bench::interleave(state, "index_0", [&] { set_get(1e12); }, [&] { set_get(0); });
  const ExtenderModuleState* side = module_state_if(f.game());
  state.counters["edits_kept"] = side != nullptr ? static_cast<double>(side->default_form_edits.size()) : 0;
}

// Each side clones an armour in a fresh game: a clone that walked the whole
// record-edit overlay would make the ratio grow with the count, far past 32.
void BM_TempClonesOfAnArmour(benchmark::State& state) {
  Fresh f;
  const std::vector<ScriptValue> args{ScriptValue::ref(HAT)};
  const auto clones = [&](int n) {
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(call(f.game(), "tempcloneform", args));
  };
  ziz::bench::interleave(
      state, "clones_1000", [&] { clones(32000); }, [&] { clones(1000); }, [] {}, [&] { f.renew(); });
}

BENCHMARK(BM_PlaceAtCellPastTheCap)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(11);
BENCHMARK(BM_OldSuffixesOnTheWorkerStack)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
BENCHMARK(BM_DefaultFormAtATrillion)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
BENCHMARK(BM_TempClonesOfAnArmour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("x_<baseline> = time of the large request / time of the small one\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
