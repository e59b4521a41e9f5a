// Cooked weapon files of any bytes: every line is taken without failing.
//
// fuzz limits: -max_len=16384 -- a weapon text file
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/dizaviriz/weapon_file.hpp"
#include "testing/fuzz_cost.hpp"

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kzr::dizaviriz::WeaponInfo w = kzr::dizaviriz::parse_weapon_text(text);
  // Whatever the lines, the floors hold.
  if (w.clip == 0 || !(w.vats_first >= 1.0f) || !(w.vats_second >= 0.0f)) __builtin_trap();
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
