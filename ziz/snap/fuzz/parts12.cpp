// The first two snapshot parts over arbitrary bytes. The first byte picks
// whether the simulation data comes first or the placed world stands alone,
// so that both readers see inputs of their own shape from the start; the
// stream is handed out in chunks the input's front chooses.
//
// fuzz limits: -max_len=65536 -- the first two parts of a small world
#include <cstddef>
#include <cstdint>

#include "testing/chunked_source.hpp"
#include "testing/fuzz_cost.hpp"
#include "ziz/base/result.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

using namespace ziz::snap;

static int one_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> in(data + 1, size - 1);
  auto src = ziz::testing::take_chunked_source(in);
  SnapReader r(src);
  if ((data[0] & 1) == 0) {
    auto part1 = read_snap_part1(r);
    if (!part1) return 0;
  }
  auto part2 = read_snap_part2(r);
  if (part2) ziz::ignore(r.expect_end(), "the fuzzer looks for crashes and overruns, not for the verdict");
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
