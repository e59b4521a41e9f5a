// Writing and reading back the JSON text of a large script body (100k
// top-level statements), beside nlohmann's own parse and dump of the same
// text. Each figure is MB/s of JSON text; the IR runs also give their ratio
// to nlohmann's figure, measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "testing/ir_gen.hpp"
#include "testing/ir_json.hpp"

namespace {

using namespace ziz::script;
using ziz::testing::ir_from_json;
using ziz::testing::ir_to_json;
using ziz::testing::ir_to_json_text;
using Clock = std::chrono::steady_clock;

struct Fixture {
  ScriptBody body;
  std::string text;
  nlohmann::json tree;

  Fixture() {
    ziz::testing::IrGen gen(42, {.max_depth = 3, .max_list = 3});
    body = gen.body(100'000);
    text = ir_to_json_text(body).value();
    tree = nlohmann::json::parse(text);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void report(benchmark::State& state, double seconds, double baseline_seconds) {
  double mb = static_cast<double>(fixture().text.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["MB/s"] = mb / seconds;
  if (baseline_seconds > 0) {
    state.counters["nlohmann_MB/s"] = mb / baseline_seconds;
    state.counters["x_nlohmann"] = baseline_seconds / seconds;
  }
}

template <class F>
double timed(F run) {
  auto t0 = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Each iteration also runs the baseline on the same text, outside the timing
// the library reports, so that both figures share the machine's state.
void BM_IrWrite(benchmark::State& state) {
  const auto& f = fixture();
  double seconds = 0, baseline = 0;
  std::string out;
  for (auto _ : state) {
    seconds += timed([&] {
      out.clear();
      auto r = ir_to_json(f.body, out);
      benchmark::DoNotOptimize(r);
    });
    state.PauseTiming();
    baseline += timed([&] { benchmark::DoNotOptimize(f.tree.dump()); });
    state.ResumeTiming();
  }
  report(state, seconds, baseline);
}

void BM_IrRead(benchmark::State& state) {
  const auto& f = fixture();
  double seconds = 0, baseline = 0;
  for (auto _ : state) {
    seconds += timed([&] {
      auto body = ir_from_json<ScriptBody>(f.text);
      if (!body) state.SkipWithError(body.error().message.c_str());
      benchmark::DoNotOptimize(body);
    });
    state.PauseTiming();
    baseline += timed([&] { benchmark::DoNotOptimize(nlohmann::json::parse(f.text)); });
    state.ResumeTiming();
  }
  report(state, seconds, baseline);
}

// The value tree alone, without building the IR from it.
void BM_JsonTreeParse(benchmark::State& state) {
  const auto& f = fixture();
  double seconds = 0, baseline = 0;
  for (auto _ : state) {
    seconds += timed([&] { benchmark::DoNotOptimize(ziz::parse_json_tree(f.text)); });
    state.PauseTiming();
    baseline += timed([&] { benchmark::DoNotOptimize(nlohmann::json::parse(f.text)); });
    state.ResumeTiming();
  }
  report(state, seconds, baseline);
}

// Destruction of the result counts in every figure.
void BM_NlohmannParse(benchmark::State& state) {
  const auto& f = fixture();
  double seconds = 0;
  for (auto _ : state) seconds += timed([&] { benchmark::DoNotOptimize(nlohmann::json::parse(f.text)); });
  report(state, seconds, 0);
}

void BM_NlohmannDump(benchmark::State& state) {
  const auto& f = fixture();
  double seconds = 0;
  for (auto _ : state) seconds += timed([&] { benchmark::DoNotOptimize(f.tree.dump()); });
  report(state, seconds, 0);
}

BENCHMARK(BM_IrWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IrRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonTreeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
