// A statement list read from its JSON form (or, for other bytes, drawn from
// the IR generator seeded by them) runs through the game's script host over
// the written sample game, as the importer's verification loads it: every
// call by name reaches the extender's dispatcher and its command modules,
// every call by opcode the built-in function registry. The run stays within
// a small step budget and, having ended within it, within a fixed processor
// time; it runs on a stack of the nested-run worker's size and must not
// overflow it; the array store holds together after it, and the game it
// leaves saves, loads back and saves again to the same text. Memory stays within
// the program's malloc and resident limits, so one allocation of gigabytes
// (a list grown to any index it is given) is a finding.
//
// fuzz limits: -max_len=49152 -- a seed calls every command of one module (480 built-in functions in the largest)

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testing/command_sweep.hpp"
#include "testing/fuzz_cost.hpp"
#include "testing/host_fixture.hpp"
#include "testing/ir_gen.hpp"
#include "testing/ir_text_mutations.hpp"
#include "testing/step_time.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/runs/udf.hpp"
#include "testing/ir_json.hpp"
#include "ziz/script/vm/exec.hpp"

namespace {

using namespace ziz;
using script::Stmt;

const testing::CookedGame& cooked() {
  static const std::unique_ptr<testing::CookedGame> game = testing::host_cooked_game();
  return *game;
}

const std::vector<std::string>& command_names() {
  static const std::vector<std::string> names = testing::every_command_name();
  return names;
}

std::vector<Stmt> statements_of(std::string_view bytes) {
  auto list = testing::ir_from_json<std::vector<Stmt>>(bytes);
  if (list) return std::move(*list);
  std::uint64_t seed = 0;
  for (const char ch : bytes) seed = seed * 1099511628211u + static_cast<std::uint8_t>(ch);
  testing::IrGen gen(seed, {.max_depth = 4, .max_list = 4, .finite = false});
  script::ScriptBody body = gen.body(6);
  std::vector<Stmt> all = std::move(body.top);
  for (auto& b : body.blocks)
    for (auto& st : b.body) all.push_back(std::move(st));
  return all;
}

// The stack the nested-run worker has: a recursion that input controls
// must stay within it.
constexpr std::size_t RUN_STACK = std::size_t{1} << 20;

// The run, as the game starts an outermost one (the nested runs it makes
// spend the same budget), and its processor time on this thread bounded by
// the steps it was charged: more is work nothing pays for, a finding.
void run_within_budget(game::Game& g, script::VmContext& ctx, const std::vector<Stmt>& list) {
  g.config.step_limit = 2000;
  ctx.step_limit = g.config.step_limit;
  game::enter_run(g);
  const double start = testing::thread_cpu_seconds();
  ziz::ignore(script::exec_stmts(ctx, list), "the fuzzer looks for crashes, not for the script's answer");
  const double took = testing::thread_cpu_seconds() - start;
  game::leave_run(g);
  const std::string over = testing::step_time_finding(took, g.run_steps);
  if (over.empty()) return;
  std::fprintf(stderr, "fuzz cost: the run %s\n", over.c_str());
  std::abort();
}

struct Input {
  const std::vector<Stmt>* list;
};

void* run_input(void* p) {
  const Input& input = *static_cast<const Input*>(p);
  game::Game g = testing::whole_new_game(cooked());
  const snap::CompiledScript unit = testing::command_fuzz_unit();
  game::GameHost host(g, unit, game::LocalFrame::own());
  host.self_reference = game::PLAYER_REF;
  script::VmContext ctx(host, g.data.script_library);
  run_within_budget(g, ctx, *input.list);
  script::sweep_new_arrays(g.arrays);
  testing::check_array_store(g.arrays);
  if (const std::optional<std::string> fault = testing::game_whole_fault(cooked(), g)) {
    std::fprintf(stderr, "the game is not whole: %s\n", fault->c_str());
    std::abort();
  }
  return nullptr;
}

void one_input(const std::uint8_t* data, std::size_t size) {
  const std::vector<Stmt> list = statements_of(std::string_view(reinterpret_cast<const char*>(data), size));
  Input input{&list};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, RUN_STACK);
  pthread_t thread;
  if (pthread_create(&thread, &attr, run_input, &input) != 0) std::abort();
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A call by name becomes a call of another registered command with the same
// arguments: byte mutations almost never rewrite a whole name and keep the
// JSON form valid.
bool swap_command(std::string& text, std::minstd_rand& rng) {
  const auto& names = command_names();
  if (names.empty()) return false;
  const auto name = testing::pick_call_name(text, rng);
  if (!name) return false;
  text.replace(name->first, name->second - name->first, names[rng() % names.size()]);
  return true;
}

// A number literal becomes an edge of the numbers a parameter may be given.
bool edge_number(std::string& text, std::minstd_rand& rng) {
  static const char* const values[] = {"0",   "-1",         "0.5",        "1e300",  "2147483648", "4294967296",
                                       "1e12", "9.3e18", "-9.3e18", "100000", "65536"};
  return testing::replace_number_literal(text, rng, values);
}

}  // namespace

// 2000 steps under the sanitizers take milliseconds; a call that builds what
// an array may hold (a million elements) about two seconds. The fresh game
// of each input and its save and load are part of the fixed cost. The
// input runs on a thread of its own, whose time the process's holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::check_cost_per_byte(size, [&] { one_input(data, size); },
                               {.fixed_seconds = 2.0, .seconds_per_byte = 0, .clock = testing::CostClock::Process});
  return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

// Half the mutations rename a call or move a number to an edge, one to three
// of them at a time; the others are libFuzzer's own.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  std::minstd_rand rng(seed);
  if (rng() % 2 == 0) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text(bytes);
    if (!testing::ir_from_json<std::vector<Stmt>>(bytes)) {
      auto json = testing::ir_to_json_text(statements_of(bytes));
      if (json) text = std::move(*json);
    }
    bool done = false;
    for (unsigned n = 1 + rng() % 3; n > 0; --n) done |= rng() % 2 == 0 ? swap_command(text, rng) : edge_number(text, rng);
    if (done && text.size() <= max_size) {
      std::memcpy(data, text.data(), text.size());
      return text.size();
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
