// Any statement list read from its JSON form (or, for other bytes, drawn
// from the IR generator seeded by them) runs to an end under a small
// step budget against the test host, and leaves the array store whole: no
// id 0, list keys 0 to n-1, map keys ascending. A run that ends within its
// steps also ends within a fixed processor time, whatever its input's size:
// a built-in whose work is not counted as steps (a sort, a build of a
// million elements, a text past its cap) is a finding. Memory stays within
// the program's malloc and resident limits.
//
// fuzz limits: -max_len=16384 -- a statement list within its step budget
// fuzz dictionary: ziz_game/script_run.dict

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/ir_gen.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/script/ir/json.hpp"
#include "ziz/script/vm/exec.hpp"

namespace {

using namespace ziz::script;

void check_store(const ArrayStore& store) {
  if (store.arrays.contains(0)) std::abort();
  for (const auto& [id, entry] : store.arrays) {
    for (std::size_t i = 0; i < entry.entries.size(); ++i) {
      const ArrayKey& k = entry.entries[i].first;
      if (entry.kind == ArrayKind::List && !(k.as_num() && *k.as_num() == static_cast<double>(i))) std::abort();
      if (entry.kind != ArrayKind::List && i > 0 && !(compare_array_keys(entry.entries[i - 1].first, k) < 0))
        std::abort();
    }
  }
}

void one_input(const std::uint8_t* data, std::size_t size) {
  auto list = ir_from_json<std::vector<Stmt>>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) {
    std::uint64_t seed = 0;
    for (std::size_t i = 0; i < size; ++i) seed = seed * 1099511628211u + data[i];
    ziz::testing::IrGen gen(seed, {.max_depth = 5, .max_list = 4, .finite = false});
    ScriptBody body = gen.body(6);
    std::vector<Stmt> all = std::move(body.top);
    for (auto& b : body.blocks)
      for (auto& st : b.body) all.push_back(std::move(st));
    list = std::move(all);
  }
  ziz::testing::FakeHost host;
  host.names[0x14] = "Player";
  host.items[0x14] = {0x100, 0x101};
  host.slots[1] = Value::ref(0x14);
  host.slots[2] = Value::num(3);
  for (std::uint16_t i = 1; i <= 4; ++i) host.declare(ziz::testing::local_var(i), i % 3);
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    if (args.empty()) return CommandResult{CommandResult::NotMine{}};
    return CommandResult{std::move(args.front())};
  };
  // The interpreter's own functions by the names the compiler knows them
  // by, and two functions of the game by opcode.
  static const ScriptLibrary library = [] {
    ScriptLibrary lib;
    lib.named_signatures = ziz::testing::vm_test_library().named_signatures;
    lib.functions[0x1000] = FunctionEntry{};
    lib.functions[0x1001].param_encodings = {ParamEnc::Enum{"actor_value"}, ParamEnc::Axis{}, ParamEnc::String{}};
    lib.script_var_names["actor_value"] = {{16, "Health"}};
    return lib;
  }();
  VmContext ctx(host, library);
  ctx.step_limit = 2000;
  (void)exec_stmts(ctx, *list);
  if (ctx.depth != 0 || ctx.block_depth != 0) std::abort();
  check_store(*host.store);
}

}  // namespace

// 2000 steps under the sanitizers take milliseconds; the bound leaves room
// for a slow machine, not for work that grows past the steps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ziz::testing::check_cost_per_byte(size, [&] { one_input(data, size); }, {.fixed_seconds = 1.0, .seconds_per_byte = 0});
  return 0;
}
