// Cooked weapon files of any bytes: every line is taken without failing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kzr/dizaviriz/weapon_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kzr::dizaviriz::WeaponInfo w = kzr::dizaviriz::parse_weapon_text(text);
  // Whatever the lines, the floors hold.
  if (w.clip == 0 || !(w.vats_first >= 1.0f) || !(w.vats_second >= 0.0f)) __builtin_trap();
  return 0;
}
