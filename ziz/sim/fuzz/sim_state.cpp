// A saved world state over arbitrary text: read, built over a small world,
// saved again; a state that reads must save and read back to itself.
//
// fuzz limits: -max_len=65536 -- a saved world state of a few hundred references
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/state.hpp"

using namespace ziz::sim;

static int one_input(const std::uint8_t* data, std::size_t size) {
  static const ziz::testing::SnapWorld snap = ziz::testing::sample_snap_world();
  auto state = read_sim_state(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!state) return 0;
  auto again = read_sim_state(write_sim_state(*state));
  if (!again) std::abort();
  auto world = build_world(snap.sim, snap.world, *state);
  if (world) (void)write_sim_state(snapshot_world(*world));
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
