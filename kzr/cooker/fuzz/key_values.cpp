// Steam's binary KeyValues schema, through to the achievement list.
//
// fuzz limits: -max_len=65536 -- Steam's library and manifest files
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/cooker/achievements.hpp"
#include "testing/fuzz_cost.hpp"

static int one_input(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)kzr::cooker::achievements::achievements_json(bytes);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
