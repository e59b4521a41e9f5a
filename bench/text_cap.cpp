// Appending to a string variable that has reached its cap of 16384
// characters, run by the interpreter, beside the same loop in Lua 5.4 run by
// `lua5.4` in the same run. The loop appends two characters 200,000 times:
// the first 8,192 passes fill the text, every later one finds it full and
// leaves it as it is. Lua's loop cuts its text back to the cap after each
// append, by bytes for the ASCII text and through `utf8.offset` for the text
// of two-byte characters, as little as gives the same text. Both figures are
// the CPU time of the loop alone; "x_lua" is the median of the interpreter's
// time over Lua's. Both loops must end with the same text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "bench/interleaved.hpp"
#include "testing/compile_fixture.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/vars.hpp"

namespace {

using namespace ziz::script;

constexpr long ITERATIONS = 200000;

// Argument 0: ASCII letters; 1: "é" (two bytes) and a letter.
std::string vm_script(bool wide) {
  return fmt::format(R"(scn BenchCap
int i
string_var s
string_var t
begin GameMode
let t := "b"
{}
let i := 0
while i < {}
  let s := s + "a" + t
  let i += 1
loop
end
)",
                     wide ? "let t := Sv_Construct \"%a\", 233" : "", ITERATIONS);
}

std::string lua_script(bool wide) {
  const std::string cut = wide ? "if #s > cap then local e = utf8.offset(s, cap + 1); if e then s = s:sub(1, e - 1) end end"
                               : "if #s > cap then s = s:sub(1, cap) end";
  return fmt::format(R"(local n, cap = {}, 16384
local t = {}
local i, s = 0, ""
local t0 = os.clock()
while i < n do
  s = s .. "a" .. t
  {}
  i = i + 1
end
local took = os.clock() - t0
io.write(string.format("%.9f ", took), s)
)",
                     ITERATIONS, wide ? "\"\\u{E9}\"" : "\"b\"", cut);
}

// The run's variables in a plain vector, lent to the interpreter as one
// block, as a game run's frame holds them.
class BenchHost : public ziz::testing::FakeHost {
 public:
  std::vector<Value> frame = std::vector<Value>(8);
  std::vector<std::uint8_t> frame_kinds = std::vector<std::uint8_t>(8);
  VarFrame block{frame, frame_kinds};

  static std::uint16_t index(const VarRef& v) { return std::get<VarSlot::Local>(v.var.v).index; }
  VarRead get_var(const VarRef& v) override { return frame[index(v)]; }
  VarWrite set_var(const VarRef& v, Value value) override {
    frame[index(v)] = value;
    return VarWrite::stored();
  }
  std::uint32_t var_kind(const VarRef& v) override { return frame_kinds[index(v)]; }
  VarFrame* var_frame() override { return &block; }
};

struct Compiled {
  ScriptLibrary library = ziz::testing::vm_test_library();
  std::vector<Stmt> body;
  std::vector<VarDecl> vars;
  explicit Compiled(bool wide) {
    NameTables tables = build_name_tables(library);
    ziz::testing::FakeNameHost names;
    CompiledScript c = compile_source(new_gen_context(tables, names, UnitLists{}), vm_script(wide));
    vars = c.variables;
    DecodedScript d = decode_bytecode(c.bytecode, library);
    if (!d.blocks.empty()) body = d.blocks.front().body;
  }
};

struct Run {
  double seconds = 0;
  std::string text;
  std::string error;
};

Run run_lua(bool wide) {
  char path[] = "/tmp/ziz_bench_cap_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {0, {}, "no temporary file"};
  { std::ofstream(path) << lua_script(wide); }
  close(fd);
  Run out;
  std::string answer;
  if (FILE* p = popen(fmt::format("lua5.4 {} 2>/dev/null", path).c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) answer.append(buffer, n);
    pclose(p);
  }
  std::remove(path);
  const std::size_t space = answer.find(' ');
  if (space == std::string::npos) return {0, {}, "lua5.4 did not run (scripts/bootstrap.sh installs it)"};
  out.seconds = std::strtod(answer.c_str(), nullptr);
  out.text = answer.substr(space + 1);
  return out;
}

Run run_vm(const Compiled& c) {
  BenchHost host;
  for (const VarDecl& v : c.vars) {
    const auto* other = std::get_if<VarType::Other>(&v.kind.v);
    if (other && other->name == "string_var") host.frame_kinds[v.index] = 1;
  }
  VmContext ctx(host, c.library);
  ctx.step_limit = 20'000'000;
  Run out;
  const double t0 = ziz::bench::process_cpu_seconds();
  auto flow = exec_stmts(ctx, c.body);
  out.seconds = ziz::bench::process_cpu_seconds() - t0;
  if (!flow) out.error = flow.error().display();
  for (const VarDecl& v : c.vars)
    if (v.name == "s") out.text = host.store->strings[stored_id(host.frame[v.index])];
  return out;
}

void BM_AppendAtTheTextCap(benchmark::State& state) {
  const bool wide = state.range(0) != 0;
  const Compiled c(wide);
  if (c.body.empty()) {
    state.SkipWithError("the benchmark script did not compile");
    return;
  }
  std::vector<double> ratios, vm_times, lua_times;
  bool vm_first = true;
  for (auto _ : state) {
    Run vm, lua;
    if (vm_first) {
      vm = run_vm(c);
      lua = run_lua(wide);
    } else {
      lua = run_lua(wide);
      vm = run_vm(c);
    }
    vm_first = !vm_first;
    state.SetIterationTime(vm.seconds);
    for (const std::string& error : {vm.error, lua.error}) {
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    if (vm.text != lua.text) {
      state.SkipWithError(fmt::format("the loops disagree: {} bytes against Lua's {}", vm.text.size(), lua.text.size())
                              .c_str());
      return;
    }
    vm_times.push_back(vm.seconds);
    lua_times.push_back(lua.seconds);
    if (lua.seconds > 0) ratios.push_back(vm.seconds / lua.seconds);
  }
  double load[1] = {0};
  if (getloadavg(load, 1) != 1) load[0] = -1;
  state.counters["vm_s"] = ziz::bench::median(vm_times);
  state.counters["lua_s"] = ziz::bench::median(lua_times);
  state.counters["x_lua"] = ziz::bench::median(ratios);
  state.counters["load1"] = load[0];
}

BENCHMARK(BM_AppendAtTheTextCap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
