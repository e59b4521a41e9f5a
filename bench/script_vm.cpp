// A loop-heavy compiled script (arithmetic, a text built from a number and
// a list element stored, 10^7 steps of the step budget) run by the
// interpreter, beside the same loop in Lua 5.4 run by `lua5.4` in the same
// run. Both figures are the CPU time of the loop alone; "x_lua" is the
// median of the interpreter's time over Lua's, "load1" the machine's load
// when the rounds ended. Both loops must end with the same total.
// BM_ScriptLoop runs the loop over a test host; BM_GameScriptLoop runs it as
// a reference's script block in a cooked game, through the game's host, as
// game scripts run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/interleaved.hpp"
#include "testing/compile_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/vars.hpp"

namespace {

using namespace ziz::script;

constexpr long ITERATIONS = 1666666;  // six steps each: the loop test and five statements

const std::string SCRIPT = fmt::format(R"(scn BenchLoop
int i
float x
float total
string_var s
array_var a
begin GameMode
let a := Ar_List
let i := 0
while i < {}
  let x := (i * 3 + 7) % 1000 / 7
  let total := total + x * x - i / 2
  let s := "item" + $(i % 10)
  let a[i % 64] := x
  let i += 1
loop
end
)",
                                       ITERATIONS);

const std::string LUA = fmt::format(R"(local n = {}
local a = {{}}
local i, x, total, s = 0, 0.0, 0.0, ""
local t0 = os.clock()
while i < n do
  x = (i * 3 + 7) % 1000 / 7
  total = total + x * x - i / 2
  s = "item" .. (i % 10)
  a[i % 64] = x
  i = i + 1
end
local t = os.clock() - t0
io.write(string.format("%.9f %.17g %s\n", t, total, s))
)",
                                    ITERATIONS);

// Local variables in a plain vector, as a run's frame holds them, lent to
// the interpreter as one block.
class BenchHost : public ziz::testing::FakeHost {
 public:
  std::vector<Value> frame = std::vector<Value>(16);
  std::vector<std::uint8_t> frame_kinds = std::vector<std::uint8_t>(16);
  VarFrame block{frame, frame_kinds};

  static std::uint16_t index(const VarRef& v) { return std::get<VarSlot::Local>(v.var.v).index; }
  VarRead get_var(const VarRef& v) override { return frame[index(v)]; }
  VarWrite set_var(const VarRef& v, Value value) override {
    frame[index(v)] = value;
    return VarWrite::stored();
  }
  std::uint32_t var_kind(const VarRef& v) override { return frame_kinds[index(v)]; }
  VarFrame* var_frame() override { return use_block ? &block : nullptr; }
  bool use_block = true;
  // What a game host asks of its state after each statement: a request
  // each, kept and taken as the game keeps them.
  bool stop_requested = false;
  std::optional<std::uint32_t> pending_jump, pending_wait;
  bool take_stop_request() override { return std::exchange(stop_requested, false); }
  std::optional<std::uint32_t> take_pending_jump() override { return std::exchange(pending_jump, std::nullopt); }
  std::optional<std::uint32_t> take_pending_wait() override { return std::exchange(pending_wait, std::nullopt); }
  // And where it keeps them, as the game lets them be looked at.
  std::optional<PendingRequests> pending_requests() override {
    return PendingRequests{&stop_requested, &pending_jump, &pending_wait};
  }
};

struct Compiled {
  ScriptLibrary library = ziz::testing::vm_test_library();
  std::vector<Stmt> body;
  std::vector<VarDecl> vars;
  Compiled() {
    NameTables tables = build_name_tables(library);
    ziz::testing::FakeNameHost names;
    CompiledScript c = compile_source(new_gen_context(tables, names, UnitLists{}), SCRIPT);
    vars = c.variables;
    DecodedScript d = decode_bytecode(c.bytecode, library);
    if (!d.blocks.empty()) body = d.blocks.front().body;
  }
};

const Compiled& compiled() {
  static const Compiled c;
  return c;
}

struct LuaRun {
  double seconds = 0;
  double total = 0;
  bool ok = false;
};

LuaRun run_lua() {
  char path[] = "/tmp/ziz_bench_loop_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  { std::ofstream(path) << LUA; }
  close(fd);
  LuaRun out;
  if (FILE* p = popen(fmt::format("lua5.4 {} 2>/dev/null", path).c_str(), "r")) {
    char s[64] = {};
    out.ok = std::fscanf(p, "%lf %lf %63s", &out.seconds, &out.total, s) == 3;
    pclose(p);
  }
  std::remove(path);
  return out;
}

// One run of the compiled loop: its CPU seconds and the total it ends with.
struct VmRun {
  double seconds = 0;
  double total = 0;
  std::uint64_t steps = 0;
  std::string error;
};

VmRun run_vm(const Compiled& c, bool block) {
  BenchHost host;
  host.use_block = block;
  for (const VarDecl& v : c.vars) {
    const auto* other = std::get_if<VarType::Other>(&v.kind.v);
    if (other && other->name == "string_var") host.frame_kinds[v.index] = 1;
    if (other && other->name == "array_var") host.frame_kinds[v.index] = 2;
  }
  VmContext ctx(host, c.library);
  ctx.step_limit = 20'000'000;
  VmRun out;
  const double t0 = ziz::bench::process_cpu_seconds();
  auto flow = exec_stmts(ctx, c.body);
  out.seconds = ziz::bench::process_cpu_seconds() - t0;
  if (!flow) out.error = flow.error().display();
  for (const VarDecl& v : c.vars)
    if (v.name == "total") out.total = host.frame[v.index].number;
  out.steps = ctx.steps;
  return out;
}

// Rounds alternate which side runs first, so that both see the same load;
// the figures are the medians over the rounds.
template <class RunVm>
void loop_rounds(benchmark::State& state, RunVm run) {
  std::vector<double> ratios, vm_times, lua_times;
  bool vm_first = true;
  std::uint64_t steps = 0;
  for (auto _ : state) {
    VmRun vm;
    LuaRun lua;
    if (vm_first) {
      vm = run();
      lua = run_lua();
    } else {
      lua = run_lua();
      vm = run();
    }
    vm_first = !vm_first;
    state.SetIterationTime(vm.seconds);
    if (!vm.error.empty()) {
      state.SkipWithError(vm.error.c_str());
      return;
    }
    if (!lua.ok) {
      state.SkipWithError("lua5.4 did not run (scripts/bootstrap.sh installs it)");
      return;
    }
    if (lua.total != vm.total) {
      state.SkipWithError(fmt::format("the loops disagree: {} against Lua's {}", vm.total, lua.total).c_str());
      return;
    }
    steps = vm.steps;
    vm_times.push_back(vm.seconds);
    lua_times.push_back(lua.seconds);
    if (lua.seconds > 0) ratios.push_back(vm.seconds / lua.seconds);
  }
  double load[1] = {0};
  if (getloadavg(load, 1) != 1) load[0] = -1;
  if (steps) state.counters["steps"] = static_cast<double>(steps);
  state.counters["vm_s"] = ziz::bench::median(vm_times);
  state.counters["lua_s"] = ziz::bench::median(lua_times);
  state.counters["x_lua"] = ziz::bench::median(ratios);
  state.counters["load1"] = load[0];
}

// Argument 1: the host lends its variables as one block; 0: every read and
// write goes through its get_var and set_var.
void BM_ScriptLoop(benchmark::State& state) {
  const bool block = state.range(0) != 0;
  const Compiled& c = compiled();
  if (c.body.empty()) {
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  loop_rounds(state, [&] { return run_vm(c, block); });
}

constexpr std::uint32_t GAME_LOOP = 0x4411;

// The loop as the script of the sample game's rock, its block an OnHit block
// so that only a direct run starts it.
const ziz::testing::CookedGame& cooked_loop() {
  static const auto cooked = ziz::testing::cooked_game_with_scripts(
      {{GAME_LOOP, "BenchLoop", SCRIPT}}, [](ziz::snap::GameData& data) {
        data.scripts[data.script_index.at(GAME_LOOP)].body.blocks[0].event = ziz::game::BLOCK_ON_HIT;
        data.script_library.block_names[ziz::game::BLOCK_ON_HIT] = "OnHit";
      });
  return *cooked;
}

// One block run in a fresh game; the total is what the rock's script
// instance keeps when the block has ended.
VmRun run_game_loop(const ziz::testing::CookedGame& cooked) {
  namespace game = ziz::game;
  VmRun out;
  game::Game g = cooked.new_game();
  g.config.step_limit = 20'000'000;
  const auto owner = game::InstanceOwner::ref(ziz::testing::sample::ROCK_REF);
  const double t0 = ziz::bench::process_cpu_seconds();
  const bool ran = game::run_script_blocks(g, owner, GAME_LOOP, game::BLOCK_ON_HIT, game::BlockArg::none(),
                                           game::RunContext{ziz::testing::sample::ROCK_REF, {}, {}});
  out.seconds = ziz::bench::process_cpu_seconds() - t0;
  for (const game::LoggedEvent& e : g.event_log)
    if (const auto* failure = e.event.as<game::event::ScriptFailure>()) out.error = failure->message;
  if (!ran && out.error.empty()) out.error = "the loop's block did not run";
  const ziz::snap::CompiledScript* unit = game::compiled_script(g, GAME_LOOP);
  const auto instance = g.instances.find(owner);
  if (unit && instance != g.instances.end())
    for (const VarDecl& v : unit->header.vars)
      if (const auto at = instance->second.vars.find(v.index); v.name == "total" && at != instance->second.vars.end())
        out.total = at->second.number;
  return out;
}

void BM_GameScriptLoop(benchmark::State& state) {
  const ziz::testing::CookedGame& cooked = cooked_loop();
  loop_rounds(state, [&] { return run_game_loop(cooked); });
}

BENCHMARK(BM_ScriptLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_GameScriptLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
