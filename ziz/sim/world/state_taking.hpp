#pragma once
// The saved world of a world nobody plays on afterwards (a converted save's):
// the kept reference states are moved out rather than copied, so that they
// are not held twice, and the world is left without references: what the
// saved game reads of the live states (doors' open states, the player's
// cell) it reads before or from the saved form. And a
// world built from a saved world nobody reads afterwards, which takes its
// reference states the same way.

#include "ziz/base/result.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

SimState take_snapshot_world(World& w);

// The saved form of everything but the reference states, which the caller
// puts in last (the reading of which references were deleted needs them):
// `take_snapshot_world` moves them out.
SimState snapshot_world_but_refs(const World& w);
// A created reference that was deleted is left out of the saved states; its
// id and base go to `deleted_created` instead.
bool kept_in_save(FormId id, const RefState& r);

// `build_world` with the state's reference states moved into the world;
// the state keeps everything else, and no references.
Result<World> build_world_taking_refs(const snap::SimData& sim, const snap::WorldData& world, SimState& state);

}  // namespace ziz::sim
