// Any text: reading never crashes, and whatever reads writes back (the
// writer accepts every value the reader gives) and reads again equal.
//
// fuzz limits: -max_len=65536 -- the IR of a script unit

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/ir_json.hpp"
#include "ziz/script/ir/json.hpp"

namespace {

using namespace ziz::script;
using ziz::testing::ir_from_json;
using ziz::testing::ir_to_json_text;

template <class T>
void check(const ziz::Result<T>& read) {
  if (!read) return;
  auto text = ir_to_json_text(*read);
  if (!text) std::abort();
  auto again = ir_from_json<T>(*text);
  if (!again || !(*again == *read)) std::abort();
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check(xexpr_from_json(text));
  check(xforeach_from_json(text));
  check(ir_from_json<std::vector<Stmt>>(text));
  check(ir_from_json<ScriptBody>(text));
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
