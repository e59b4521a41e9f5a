// Any text parsed to a tree: reading never crashes, whatever reads writes
// back, and the written tree reads again equal. The one exception is a
// number too large to be finite, which is written as null and then refused.
//
// fuzz limits: -max_len=65536 -- a value tree of the game state

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/ir_value.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/ir/types.hpp"

namespace {

using namespace ziz::game;
using ziz::testing::ir_from_value;
using ziz::testing::ir_to_value;

template <class T>
void check(const ziz::JsonValue& tree) {
  auto read = ir_from_value<T>(tree);
  if (!read) return;
  auto written = ir_to_value(*read);
  if (!written) std::abort();
  auto again = ir_from_value<T>(*written);
  if (!again) {
    if (again.error().message != "invalid type: unit value, expected f64") std::abort();
    return;
  }
  if (!(*again == *read)) std::abort();
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  auto tree = ziz::testing::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tree) return 0;
  check<XExpr>(*tree);
  check<std::vector<Stmt>>(*tree);
  check<std::vector<Token>>(*tree);
  check<Call>(*tree);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
