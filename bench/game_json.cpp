// Writing the game-state file of a large late save (600,000 changed
// references' worth of world state, 20,000 actor entries) beside RapidJSON's
// `Writer` writing the same values with the same keys and left-out keys,
// both walking the same record. Each figure is MB/s of our text; the ratio
// is RapidJSON's time over ours, measured in the same iterations.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/game_json_baseline.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/json/game_json.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ziz;

struct Fixture {
  game::GameSnapshot snapshot = testing::large_game_snapshot(600'000, 20'000);
  std::size_t bytes = 0;

  Fixture() {
    std::string ours = testing::game_json_text(snapshot).value();
    bytes = ours.size();
    // Both texts hold the same members; only the float digits differ.
    rapidjson::StringBuffer sb;
    bench::RjWriter w(sb);
    bench::Baseline(w).snapshot(snapshot);
    auto a = ziz::testing::parse_json(ours), b = ziz::testing::parse_json(std::string_view(sb.GetString(), sb.GetSize()));
    if (!a || !b || !same_shape(*a, *b)) throw std::runtime_error("baseline writes other members");
  }

  static bool same_shape(const JsonValue& a, const JsonValue& b) {
    if (a.kind() != b.kind()) {
      // Whole floats RapidJSON writes as 1.0 as we do; an integer-valued
      // number is the only kind the two may spell apart.
      return a.get_if<double>() || b.get_if<double>();
    }
    if (const auto* oa = a.get_if<JsonObject>()) {
      const auto& ob = *b.get_if<JsonObject>();
      if (oa->size() != ob.size()) return false;
      for (std::size_t i = 0; i < oa->size(); ++i)
        if ((*oa)[i].key != ob[i].key || !same_shape((*oa)[i].value, ob[i].value)) return false;
    } else if (const auto* aa = a.get_if<JsonArray>()) {
      const auto& ab = *b.get_if<JsonArray>();
      if (aa->size() != ab.size()) return false;
      for (std::size_t i = 0; i < aa->size(); ++i)
        if (!same_shape((*aa)[i], ab[i])) return false;
    }
    return true;
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

template <class F>
double timed(F run) {
  auto t0 = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_GameStateFile(benchmark::State& state) {
  const auto& f = fixture();
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    ours += timed([&] {
      auto text = testing::game_json_text(f.snapshot);
      benchmark::DoNotOptimize(text);
    });
    state.PauseTiming();
    baseline += timed([&] {
      rapidjson::StringBuffer sb;
      bench::RjWriter w(sb);
      bench::Baseline(w).snapshot(f.snapshot);
      benchmark::DoNotOptimize(sb.GetString());
    });
    state.ResumeTiming();
  }
  const double mb = static_cast<double>(f.bytes) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["MB/s"] = mb / ours;
  state.counters["rapidjson_MB/s"] = mb / baseline;
  state.counters["x_rapidjson"] = baseline / ours;
}
BENCHMARK(BM_GameStateFile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
