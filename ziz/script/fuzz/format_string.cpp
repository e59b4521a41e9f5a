// Any text expands as a format string with a handful of values after it
// (or fails with a script error), and a nested %{ never reads past them.
//
// fuzz limits: -max_len=4096 -- the format string of one call

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/fuzz_cost.hpp"
#include "testing/script_host_fake.hpp"
#include "ziz/script/vm/format_string.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  using namespace ziz::script;
  ziz::testing::FakeHost host;
  host.names[0x14] = "Player";
  host.component_texts[{0x14, 1}] = "rank";
  host.pronouns[{0x14, U'o'}] = "him";
  ScriptLibrary library;
  library.script_var_names["actor_value"] = {{16, "Health"}};
  VmContext ctx(host, library);
  std::vector<XExpr> args;
  args.push_back(XExpr::Str{std::string(reinterpret_cast<const char*>(data), size)});
  args.push_back(XExpr::Num{0, "0"});
  args.push_back(XExpr::Num{20, "20"});
  args.push_back(XExpr::Str{"text"});
  args.push_back(XExpr::Num{-1.5, "-1.5"});
  auto r = format_string_expand(ctx, args, 0);
  if (r && r->next > args.size()) std::abort();
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
