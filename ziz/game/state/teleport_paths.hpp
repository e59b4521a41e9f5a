#pragma once
// The door routes from one place to every place the doors reach, for a
// caller that asks the route to many targets.

#include <map>
#include <vector>

#include "ziz/game/state/door_routes.hpp"

namespace ziz::game {

// For each place the doors reach from `start`, the route of fewest doors
// (at most MAX_DOOR_ROUTE), the first found in link order; the start's is
// empty. Deleted and disabled doors are never taken, locked ones only when
// `ignore_locks`. One walk of the links answers every goal.
std::map<DoorPlace, std::vector<FormId>> teleport_paths(const DoorLinks& links, const sim::World& world,
                                                        DoorPlace start, bool ignore_locks);

}  // namespace ziz::game
