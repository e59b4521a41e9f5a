// Drives every primitive over arbitrary bytes, chosen by the input itself,
// handed to the reader in chunks of sizes the input's front chooses.
//
// fuzz limits: -max_len=16384 -- runs of primitive values
#include <cstddef>
#include <cstdint>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "testing/snap_primitive_walk.hpp"
#include "ziz/base/result.hpp"

using namespace ziz::snap;

static int one_input(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  ziz::testing::walk_snap_primitives(r);
  ziz::ignore(r.expect_end(), "the fuzzer looks for crashes and overruns, not for the verdict");
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
