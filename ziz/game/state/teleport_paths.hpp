#pragma once
// The door routes from one place to every place the doors reach, for a
// caller that asks the route to many targets.

#include <map>
#include <vector>

#include "ziz/game/state/door_routes.hpp"

namespace ziz::game {

// The route `teleport_path` gives to each place it reaches (the start's
// empty), found in one walk of the links.
std::map<DoorPlace, std::vector<FormId>> teleport_paths(const DoorLinks& links, const sim::World& world,
                                                        DoorPlace start, bool ignore_locks);

}  // namespace ziz::game
