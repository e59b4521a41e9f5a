// Arbitrary bytes as a plugin file whose header's masters are read: the
// reader never reads past the header it was given, every master name is
// valid UTF-8, and each took at least its six-byte subrecord header.
//
// fuzz limits: -max_len=16384 -- a plugin header with its masters
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "kzr/cooker/load_order.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"
#include "testing/fuzz_cost.hpp"

static int one_input(const uint8_t* data, size_t size) {
  using namespace kzr::cooker;
  static const kzr::cooker::testing::TempDir dir;
  const std::filesystem::path plugin = dir / "Input.esp";
  {
    std::ofstream out(plugin, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  auto masters = plugin_masters(plugin);
  if (!masters) return 0;
  if (size < 24 || masters->size() * 6 > size - 24) std::abort();
  for (const auto& m : *masters)
    if (!valid_utf8(m)) std::abort();
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
