// The whole import of a large synthetic save: a cooked world of 600,000
// placed references in 30,000 cells, and a 10 MB PC save that moves, fills
// and owns 160,000 of them. The import (read "game.snap" and the save, convert,
// load the converted game, write the slot) is timed against just reading
// and parsing its inputs, in alternation; the figure is "x_read_inputs".
// Beside it, "x_read_inputs_cpu": the same ratio of the processor time the
// process spent on each side, all its threads counted, for the import's wall
// time waits on the disk too (the slot's text flushed, the slot it
// replaces deleted) where reading the inputs does not.
// The peak memory of one import, in a process that holds only its inputs,
// is printed before the table, with the part of it that is code paged in,
// and the import's own on top of the parsed "game.snap".
//
// With ZIZ_BENCH_IMPORT_FILES set to a folder, the inputs are also written
// there ("cooked/game.snap" and "bench.fos"), for running the program on them,
// with the slot the first import wrote ("saves"), to compare byte for byte.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <fstream>

#include "bench/import_inputs.hpp"
#include "bench/interleaved.hpp"

namespace {

using namespace ziz::bench::import_inputs;

const Inputs& inputs() {
  static const Inputs in = make_inputs(ImportSize{}, "");
  return in;
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void BM_Import(benchmark::State& state) {
  const Inputs& in = inputs();
  // The processor time of each side, one of each per round.
  std::vector<double> import_cpu, read_cpu;
  // Each side starts from a trimmed heap, as the program starts from a fresh
  // one: what the side before it freed is neither reused nor faulted anew.
  ziz::bench::interleave(
      state, "read_inputs", [&] { import_cpu.push_back(ziz::bench::cpu_seconds_of([&] { import_once(in); })); },
      [&] {
        read_cpu.push_back(ziz::bench::cpu_seconds_of([&] { benchmark::DoNotOptimize(read_inputs(in).world.refs.size()); }));
      },
      [] {}, [] { malloc_trim(0); });
  std::vector<double> cpu_ratios;
  for (std::size_t i = 0; i < import_cpu.size() && i < read_cpu.size(); ++i)
    if (read_cpu[i] > 0) cpu_ratios.push_back(import_cpu[i] / read_cpu[i]);
  state.counters["x_read_inputs_cpu"] = ziz::bench::median(cpu_ratios);
  state.counters["save_mb"] = static_cast<double>(in.save.size()) / 1e6;
  state.counters["snap_mb"] = static_cast<double>(in.snap.size()) / 1e6;
}
BENCHMARK(BM_Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Inputs& in = inputs();
  if (const char* files = std::getenv("ZIZ_BENCH_IMPORT_FILES"); files != nullptr && *files != '\0') {
    fs::create_directories(fs::path(files) / "cooked");
    write_bytes(fs::path(files) / "cooked" / "game.snap", in.snap);
    write_bytes(fs::path(files) / "bench.fos", in.save);
  }
  // One import on top of the inputs' bytes. What building the inputs freed
  // goes back first: a fresh process has no free heap already resident, and
  // an import that reused it would show a peak below the one a player's run
  // reaches.
  malloc_trim(0);
  reset_peak();
  const long before = peak_kib();
  // The program's code and libraries come in from their files as the import
  // first runs them, and stay: part of the peak that no table of the
  // import's holds.
  const long code_before = status_kib("RssFile:");
  import_once(in);
  const long peak = peak_kib();
  const long code_paged = status_kib("RssFile:") - code_before;
  if (const char* files = std::getenv("ZIZ_BENCH_IMPORT_FILES"); files != nullptr && *files != '\0') {
    fs::remove_all(fs::path(files) / "saves");
    fs::copy(in.folder / "saves", fs::path(files) / "saves", fs::copy_options::recursive);
  }
  // The same on top of the parsed "game.snap", as the program holds it
  // when it starts the import: what the import itself adds.
  long parsed_before = 0, parsed_peak = 0;
  {
    const Parsed parsed = read_game_snap(in);
    malloc_trim(0);  // what the first import freed goes back, so that it shows again
    reset_peak();
    parsed_before = peak_kib();
    import_parsed(in, parsed);
    parsed_peak = peak_kib();
  }
  const std::size_t changes = read_inputs(in).save.change_forms.size();
  const double input_bytes = static_cast<double>(in.save.size() + in.snap.size());
  std::printf("import: %zu placed references, a save of %zu bytes with %zu change forms, game.snap of %zu bytes\n",
              ImportSize{}.refs, in.save.size(), changes, in.snap.size());
  std::printf("peak memory of one import: %.1f MiB in all, %.1f MiB above what the process held before it"
              " (%.2fx the input bytes)\n",
              static_cast<double>(peak) / 1024.0, static_cast<double>(peak - before) / 1024.0,
              static_cast<double>(peak - before) * 1024.0 / input_bytes);
  std::printf("  of which code paged in from the program's files: %.1f MiB\n",
              static_cast<double>(code_paged) / 1024.0);
  std::printf("peak memory of the import on top of the parsed game.snap: %.1f MiB above it (%.2fx the input bytes)\n",
              static_cast<double>(parsed_peak - parsed_before) / 1024.0,
              static_cast<double>(parsed_peak - parsed_before) * 1024.0 / input_bytes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(in.folder);
  return 0;
}
