// Mod-file commands that one script line can make costly: each is measured
// beside the same command on an input that asks for little.
// - ReadArrayFromFile of a file of 160,000 fields in its first row and
//   160,000 one-field rows, by columns, against the same file by rows;
// - WriteArrayToFile of one 10,000-number array named 10,000 times (far past
//   the write limit), against it named 1,000 times (inside the limit), by
//   columns and by rows;
// - the write check of a path of 32,000 pieces below the write folder, and
//   pwritefile and createfolder of it, against a path of two pieces;
// - SetINISection of 100,000 settings under a 70,000-byte section name,
//   against 1,000 settings under it;
// - the twelfth SetINISection of a 100,000-key section into one file,
//   against the first.
// "peak_MiB" is the resident memory the large call adds at its peak; the
// other counters say what the call answered and what it left in the file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "bench/interleaved.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ziz::game;
using ziz::script::ArrayElement;
using ziz::script::ArrayKind;
using ziz::script::ScriptValue;

const ziz::testing::CookedGame& cooked() {
  // Built on the first call and kept until the program ends, so the cost of preparing it is paid
  // once and each new game starts from the same data.
  static const std::unique_ptr<ziz::testing::CookedGame> c = ziz::testing::sample_cooked_game();
  return *c;
}

// Owns a game that can be replaced in mid-run. Array values name their array by an id in the
// game's own store, so values made before renew() must not be passed to the game that follows it.
struct Fresh {
  std::unique_ptr<Game> g = std::make_unique<Game>(cooked().new_game());
  Game& game() { return *g; }
  void renew() { g = std::make_unique<Game>(cooked().new_game()); }
};

// Runs a script command by name and reduces its result to a number. A result that holds no value,
// or a value that is not a number, gives -1.
double answer_of(Game& game, std::string_view name, const std::vector<ScriptValue>& args) {
  const ziz::script::CommandResult r = call_function_by_name(game, CommandContext{}, name, false, 0, args);
  const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
  return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : -1;
}

// Registers the values in the game's array store under the keys 0, 1, 2 and so on, and returns a
// value that refers to that array.
ScriptValue list_of(Game& game, std::vector<ScriptValue> values) {
  std::vector<ArrayElement> elements;
  elements.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) elements.emplace_back(static_cast<double>(i), std::move(values[i]));
  return ScriptValue::array(ziz::script::new_array(game.arrays, ArrayKind::List, std::move(elements)));
}

// Keys "k0" ... with their index as value.
ScriptValue settings_of(Game& game, int count) {
  std::vector<ArrayElement> elements;
  elements.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) elements.emplace_back(fmt::format("k{}", i), ScriptValue::num(i));
  return ScriptValue::array(ziz::script::new_array(game.arrays, ArrayKind::StringMap, std::move(elements)));
}

// The resident memory a call adds at its peak, in MiB; -1 where the system
// does not tell it.
double peak_growth_mib(const std::function<void()>& call) {
  // Finds the line that begins with the field name, colon included, and reads the number after it:
  // stod skips the blanks in front and stops at the unit. A field that is not found gives nullopt.
  auto status_kb = [](std::string_view field) -> std::optional<double> {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(field)) return std::stod(line.substr(field.size()));
    return std::nullopt;
  };
  // Writing 5 here makes Linux reset the peak (VmHWM) to the present resident size. The temporary
  // stream is closed at the end of the condition, so the write is out before the starting size is
  // read. On this return the call has not been made.
  if (!(std::ofstream("/proc/self/clear_refs") << "5")) return -1;  // the peak starts again from here
  const std::optional<double> before = status_kb("VmRSS:");
  call();
  const std::optional<double> peak = status_kb("VmHWM:");
  if (!before || !peak) return -1;
  // The fields are in kB: 204800 before and 512000 at the peak give 300 MiB. The floor of 0 keeps
  // a small negative difference apart from the -1 that means unknown.
  return std::max(0.0, *peak - *before) / 1024;
}

// Counts line ends, so a last line without one is not counted: "a\nb" gives 1. An absent text
// gives 0.
std::size_t lines_in(const std::optional<std::string>& text) {
  return text ? static_cast<std::size_t>(std::ranges::count(*text, '\n')) : 0;
}

// The file has only 320,000 fields, but a full grid of its 160,001 rows by 160,000 columns would
// have about 2.56 * 10^10 cells.
void BM_ReadArrayFromFileByColumns(benchmark::State& state) {
  constexpr int n = 160000;
  std::string text = "1";
  for (int i = 1; i < n; ++i) text += fmt::format("\t{}", i + 1);
  for (int i = 0; i < n; ++i) text += "\n7";
  Fresh f;
  // The text goes into the current game's file store, so it has to be put again after every
  // renew().
  const auto put = [&] { write_game_root_text(f.game().mod_files, "wide.txt", text); };
  put();
  const auto read = [&](bool rows) {
    return call_function_by_name(f.game(), CommandContext{}, "readarrayfromfile", false, 0,
                                 std::vector<ScriptValue>{ScriptValue::str("wide.txt"), ScriptValue::num(rows)});
  };
  // One untimed read to record the shape of the answer. The entry pointer taken from it points
  // into this game's arrays and is used only before the renew() below.
  const ziz::script::CommandResult once = read(false);
  const ScriptValue* v = std::get_if<ScriptValue>(&once.v);
  const ziz::script::ArrayEntry* outer =
      v != nullptr && v->as_array() != nullptr ? ziz::script::array_get(f.game().arrays, v->as_array()->id) : nullptr;
  state.counters["columns"] = outer != nullptr ? static_cast<double>(outer->entries.size()) : -1;
  f.renew();
  put();
  // Both reads of a round share one game. Replacing it between rounds frees the arrays they made
  // outside the timing, so they don't pile up from round to round.
  ziz::bench::interleave(
      state, "by_rows", [&] { benchmark::DoNotOptimize(read(false)); }, [&] { benchmark::DoNotOptimize(read(true)); },
      [&] {
        f.renew();
        put();
      });
}

void BM_WriteArrayToFilePastTheLimit(benchmark::State& state, bool rows) {
  Fresh f;
  std::vector<ScriptValue> numbers;
  for (int i = 0; i < 10000; ++i) numbers.push_back(ScriptValue::num(i));
  const ScriptValue inner = list_of(f.game(), numbers);
  // The copies refer to one inner array, so the input stays small while the output asked for is
  // 10,000 * 10,000 = 10^8 numbers; the list below asks for 10^7.
  const ScriptValue many = list_of(f.game(), std::vector<ScriptValue>(10000, inner));
  const ScriptValue fewer = list_of(f.game(), std::vector<ScriptValue>(1000, inner));
  const auto write = [&](const char* path, const ScriptValue& outer) {
    return answer_of(f.game(), "writearraytofile",
                     {ScriptValue::str(path), ScriptValue::num(0), outer, ScriptValue::num(rows)});
  };
  double answer = 0;
  // Taken before the timed rounds, because memory the allocator keeps from earlier calls already
  // counts in the starting size and would make the growth look smaller.
  state.counters["peak_MiB"] = peak_growth_mib([&] { answer = write("many.txt", many); });
  state.counters["answer"] = answer;
  state.counters["written_MB"] =
      static_cast<double>(read_game_root_text(f.game().mod_files, "many.txt").value_or("").size()) / 1e6;
  double fewer_answer = 0;
  state.counters["under_limit_peak_MiB"] = peak_growth_mib([&] { fewer_answer = write("fewer.txt", fewer); });
  state.counters["under_limit_answer"] = fewer_answer;
  state.counters["under_limit_written_MB"] =
      static_cast<double>(read_game_root_text(f.game().mod_files, "fewer.txt").value_or("").size()) / 1e6;
  ziz::bench::interleave(state, "under_limit", [&] { benchmark::DoNotOptimize(write("many.txt", many)); },
                         [&] { benchmark::DoNotOptimize(write("fewer.txt", fewer)); });
}

// A write folder in a folder of its own below the system's temporary
// folder, removed again at the end.
struct WriteFolder {
  // Declared before the member below, whose initialiser uses it. The process id keeps two runs at
  // the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("ziz_bench_mod_files_" + std::to_string(::getpid()));
  fs::path writes = dir / "Writes";
  WriteFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir / "Game" / "Data");
    fs::create_directories(writes);
    FileSettings s;
    s.roots = {dir / "Game" / "Data"};
    s.write_folder = writes;
    set_file_settings(s);
  }
  // The settings are put back to their defaults before the folder they name goes away. The
  // error_code form of remove_all reports failure without throwing, since an exception leaving a
  // destructor would end the program.
  ~WriteFolder() {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

enum class DeepWrite : std::uint8_t { check, pwritefile, createfolder };

void BM_PathOfManyPieces(benchmark::State& state, DeepWrite how) {
  // Declared before the game, so it is destroyed after it and the folder and settings outlast
  // every use.
  const WriteFolder folder;
  Fresh f;
  std::string deep;
  // The finished path has 64,001 characters, far beyond the 4096 bytes Linux accepts in a single
  // path argument.
  for (int i = 0; i < 32000; ++i) deep += "a/";
  deep += "x";
  const std::string shallow = "a/x";
  bool deep_answer = false, shallow_answer = false;
  // One type for the three different lambdas. They capture by reference, so what they use must be
  // declared outside the switch.
  std::function<bool(const std::string&)> run;
  const ScriptValue lines = list_of(f.game(), {ScriptValue::str("x")});
  switch (how) {
    case DeepWrite::check:
      // The path must stay relative: joining an absolute one would discard the folder in front of
      // it.
      run = [&](const std::string& path) { return may_write_path(folder.writes / GAME_ROOT_FOLDER / path); };
      break;
    case DeepWrite::pwritefile:
      run = [&](const std::string& path) {
        return answer_of(f.game(), "pwritefile", {ScriptValue::str(path), lines}) == 1;
      };
      break;
    case DeepWrite::createfolder:
      run = [&](const std::string& path) {
        return answer_of(f.game(), "createfolder", {ScriptValue::str(path)}) == 1;
      };
      break;
  }
  // Each round overwrites both answers, so the counters set afterwards show the last round's.
  ziz::bench::interleave(state, "two_pieces", [&] { deep_answer = run(deep); }, [&] { shallow_answer = run(shallow); });
  state.counters["answer"] = deep_answer ? 1 : 0;
  state.counters["two_pieces_answer"] = shallow_answer ? 1 : 0;
}

// Repeating the name for each key would come to 100,000 * 70,000 = 7 * 10^9 characters, which is
// what the long name is there to bring out.
void BM_SetINISectionOfALongName(benchmark::State& state) {
  Fresh f;
  const std::string section(70000, 's');
  const ScriptValue many = settings_of(f.game(), 100000), few = settings_of(f.game(), 1000);
  const auto set = [&](const char* file, const ScriptValue& settings) {
    return answer_of(f.game(), "setinisection", {ScriptValue::str(section), settings, ScriptValue::str(file)});
  };
  // Each run writes its file anew: the store forgets the written files.
  const auto forget = [&] { f.game().mod_files = ModFileState{}; };
  double answer = -1;
  state.counters["peak_MiB"] = peak_growth_mib([&] { answer = set("Many", many); });
  state.counters["answer"] = answer;
  const std::optional<std::string> text = read_data_text(f.game().mod_files, "Config\\Many.ini");
  state.counters["lines_written"] = static_cast<double>(lines_in(text));
  state.counters["written_MB"] = text ? static_cast<double>(text->size()) / 1e6 : 0;
  // Only the file store is reset, not the whole game, because the settings arrays live in the game
  // and are used again in every round.
  forget();
  ziz::bench::interleave(
      state, "1000_keys", [&] { benchmark::DoNotOptimize(set("Many", many)); },
      [&] { benchmark::DoNotOptimize(set("Few", few)); }, forget);
}

void BM_TwelfthLargeINISection(benchmark::State& state) {
  Fresh f;
  const ScriptValue settings = settings_of(f.game(), 100000);
  const auto set = [&](const std::string& section, const char* file) {
    return answer_of(f.game(), "setinisection", {ScriptValue::str(section), settings, ScriptValue::str(file)});
  };
  for (int s = 1; s <= 11; ++s) set(fmt::format("S{}", s), "Series");
  // Kept as the starting text for every round, so that the eleven sections are built only once.
  const std::string eleven = read_data_text(f.game().mod_files, "Config\\Series.ini").value_or("");
  ziz::bench::interleave(
      state, "first", [&] { benchmark::DoNotOptimize(set("S12", "Series")); },
      [&] { benchmark::DoNotOptimize(set("S1", "Single")); },
      [&] {
        // The file must be read before the reset. Putting the eleven sections back makes S12 a new
        // section again in the next round, and dropping the store also makes "Single" a new file
        // for the baseline.
        const std::optional<std::string> twelve = read_data_text(f.game().mod_files, "Config\\Series.ini");
        state.counters["lines_written"] = static_cast<double>(lines_in(twelve));
        f.game().mod_files = ModFileState{};
        write_data_text(f.game().mod_files, "Config\\Series.ini", eleven);
      });
  state.counters["eleven_MB"] = static_cast<double>(eleven.size()) / 1e6;
}

// The fixed count makes the library call the function once, without trial runs that would repeat
// the costly setup. With five rounds the median is the third ratio in order, a measured one and
// not a mean of two.
BENCHMARK(BM_ReadArrayFromFileByColumns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_WriteArrayToFilePastTheLimit, by_columns, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_WriteArrayToFilePastTheLimit, by_rows, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_PathOfManyPieces, check, DeepWrite::check)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(BM_PathOfManyPieces, pwritefile, DeepWrite::pwritefile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(BM_PathOfManyPieces, createfolder, DeepWrite::createfolder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK(BM_SetINISectionOfALongName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TwelfthLargeINISection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is a mistake and ends the
  // program with status 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("x_<baseline> = time of the large request / time of the small one\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
