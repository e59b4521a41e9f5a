#pragma once
// The door a target in an interior cell is shown by: of the doors into the
// cell from the open world, one that is there, else the first of the
// shortest route of door links.

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/game/state/door_routes.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

using FormId = std::uint32_t;

// False for a deleted reference; else its effective enabled state, true when
// the world cannot tell.
bool ref_kind_or_live(const sim::World& world, FormId ref);

// The door shown as the way outdoors to a target in an interior cell, of the
// doors that lead into that cell from the open world, in order: unless
// `allow` (the target ignores locks), the first that is there and whose lock
// holder is not locked; else, or failing that, the first that is there.
// When none is there, the first door of the shortest route of door links.
std::optional<FormId> choose_target_ref(const sim::World& world, const DoorLinks& links,
                                        std::span<const FormId> candidates, FormId cell, bool allow);

}  // namespace ziz::game
