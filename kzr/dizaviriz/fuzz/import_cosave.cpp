// The whole import of the example's save with a co-save of any bytes, into a
// temporary saves folder.
#include <cstddef>
#include <cstdint>

#include "kzr/dizaviriz/testing/fuzz_import.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kzr::dizaviriz::testing::add_max_len(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kzr::dizaviriz::testing::FuzzImport import;
  const auto& save = import.example().save;
  import.run(std::span<const std::uint8_t>(save), std::span<const std::uint8_t>(data, size));
  return 0;
}
