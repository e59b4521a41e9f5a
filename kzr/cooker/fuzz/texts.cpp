// The texts the driver reads from outside: step lists, `reg query` and
// `fsutil` output, Steam's library list.
//
// fuzz limits: -max_len=65536 -- the cook's text files
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/cooker/cook.hpp"
#include "kzr/cooker/game.hpp"
#include "kzr/cooker/steps.hpp"
#include "testing/fuzz_cost.hpp"

static int one_input(const uint8_t* data, size_t size) {
  using namespace kzr::cooker;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Filler filler("/d", "/e", "/n", "/o", "/l", {"FalloutNV.esm"});
  for (const auto& step : parse_steps(text)) {
    (void)list_line(step);
    (void)filler.fill_all(step.args);
  }
  (void)parse_reg_value(text, "path");
  (void)parse_diskfree(text);
  (void)steam_library_paths(text);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
