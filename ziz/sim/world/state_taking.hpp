#pragma once
// The saved world of a world nobody plays on afterwards (a converted save's):
// the kept reference states are moved out rather than copied, so that they
// are not held twice. The world's states keep their ids, bases, places and
// flags, but not their inventories, actor values or other contents.

#include "ziz/sim/world/state.hpp"

namespace ziz::sim {

SimState take_snapshot_world(World& w);

}  // namespace ziz::sim
