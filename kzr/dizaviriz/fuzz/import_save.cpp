// The whole import of a save of any bytes, with the example's co-save, into
// a temporary saves folder.
//
// fuzz limits: -max_len=65536 -timeout=10 -- a save of a few change forms around the example's (FUZZ_IMPORT_MAX_LEN), a whole import each
#include <cstddef>
#include <cstdint>

#include "kzr/dizaviriz/testing/fuzz_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kzr::dizaviriz::testing::FuzzImport import;
  const auto& cosave = import.example().cosave;
  import.run({data, size}, std::span<const std::uint8_t>(cosave));
  return 0;
}
