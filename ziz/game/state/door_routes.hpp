#pragma once
// The door a map marker points at when its target lies in an interior: the
// first door of the shortest route of door links from the open world.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace ziz::snap {
struct WorldData;
}
namespace ziz::sim {
struct World;
}

namespace ziz::game {

using FormId = std::uint32_t;

// A place doors connect: an interior cell or an exterior worldspace.
// Interiors order first, then by id.
struct DoorPlace {
  bool exterior = false;
  FormId id = 0;
  auto operator<=>(const DoorPlace&) const = default;
};

struct DoorLink {
  FormId door = 0;
  DoorPlace to;
};

// The doors of each place and where each leads, in the order they were built.
using DoorLinks = std::map<DoorPlace, std::vector<DoorLink>>;

// Routes longer than this many doors are not followed.
inline constexpr std::size_t MAX_DOOR_ROUTE = 8;

using DoorTest = std::function<bool(const sim::World&, FormId door)>;

// Not deleted, and enabled as the world reports it.
bool ref_is_live(const sim::World& world, FormId ref);
// Live, and the reference that holds its lock is not locked.
bool door_open_unlocked(const sim::World& world, FormId door);
bool door_live(const sim::World& world, FormId door);

// Breadth first from the start places: the first door of the first route of
// fewest doors that reaches `target` through doors passing the test.
std::optional<FormId> door_route_search(const DoorLinks& links, const sim::World& world,
                                        std::span<const DoorPlace> starts, DoorPlace target, const DoorTest& test);

// From every exterior worldspace to an interior cell: through open doors
// unless `ignore_locks`, else through any live door. Nothing for a target in
// an exterior cell (a worldspace given).
std::optional<FormId> first_door_toward_cell(const DoorLinks& links, const sim::World& world,
                                             std::optional<FormId> target_worldspace, FormId target_cell,
                                             bool ignore_locks);

// The place of a cell: its worldspace when the cell is an exterior one.
DoorPlace door_place_of_cell(const snap::WorldData& world, FormId cell);

// Every placed door with a cell whose linked door is placed in a cell,
// under the place of its own cell, in ascending reference order. Doors
// scripts relinked at run time do not change it.
DoorLinks build_door_links(const snap::WorldData& world);

}  // namespace ziz::game
