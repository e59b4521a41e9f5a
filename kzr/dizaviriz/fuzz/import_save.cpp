// The whole import of a save of any bytes, with the example's co-save, into
// a temporary saves folder.
#include <cstddef>
#include <cstdint>

#include "kzr/dizaviriz/testing/fuzz_import.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kzr::dizaviriz::testing::add_max_len(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kzr::dizaviriz::testing::FuzzImport import;
  const auto& cosave = import.example().cosave;
  import.run({data, size}, std::span<const std::uint8_t>(cosave));
  return 0;
}
