// Drives every primitive over arbitrary bytes, chosen by the input itself,
// handed to the reader in chunks of sizes the input's front chooses.
#include <cstddef>
#include <cstdint>

#include "testing/chunked_source.hpp"
#include "testing/snap_primitive_walk.hpp"

using namespace ziz::snap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  ziz::testing::walk_snap_primitives(r);
  (void)r.expect_end();
  return 0;
}
