// The whole import of the example's save with a co-save of any bytes, into a
// temporary saves folder.
//
// fuzz limits: -max_len=65536 -timeout=10 -- a co-save of a few chunks around the example's (FUZZ_IMPORT_MAX_LEN), a whole import each
#include <cstddef>
#include <cstdint>

#include "kzr/dizaviriz/testing/fuzz_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kzr::dizaviriz::testing::FuzzImport import;
  const auto& save = import.example().save;
  import.run(std::span<const std::uint8_t>(save), std::span<const std::uint8_t>(data, size));
  return 0;
}
