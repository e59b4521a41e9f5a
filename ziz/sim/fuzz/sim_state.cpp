// A saved world state over arbitrary text: read, built over a small world,
// saved again; a state that reads must save and read back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/state.hpp"

using namespace ziz::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ziz::testing::SnapWorld snap = ziz::testing::sample_snap_world();
  auto state = read_sim_state(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!state) return 0;
  auto again = read_sim_state(write_sim_state(*state));
  if (!again) std::abort();
  auto world = build_world(snap.sim, snap.world, *state);
  if (world) (void)write_sim_state(snapshot_world(*world));
  return 0;
}
