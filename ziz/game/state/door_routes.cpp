/*
 * Finds routes of doors over a graph whose nodes are interior cells and whole worldspaces.
 * build_door_links makes the graph from the placed references; the searches then share one
 * breadth-first walk, which asks the live world about each door as it goes, so a door locked or
 * disabled since then counts as it is now. The searches differ in their start places, their door
 * test and whether they stop at one target or gather each place reached.
 */
#include "ziz/game/state/door_routes.hpp"

#include <algorithm>
#include <deque>
#include <set>

#include "ziz/game/state/teleport_paths.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

bool ref_is_live(const sim::World& world, FormId ref) {
  if (const sim::RefState* state = world.live_ref(ref); state != nullptr && state->deleted) return false;
  // Only a reference the world reports disabled is gone; one whose enabled
  // state the world cannot give stays.
  return sim::ref_enabled(world, ref).value_or(true);
}

bool door_open_unlocked(const sim::World& world, FormId door) {
  if (!ref_is_live(world, door)) return false;
  // The lock may sit on another reference, so the holder is asked, not the door. A holder with no
  // lock state to report counts as unlocked.
  const auto locked = sim::ref_is_locked(world, sim::lock_holder(world, door));
  return !(locked && *locked);
}

bool door_live(const sim::World& world, FormId door) { return ref_is_live(world, door); }

namespace {

// Breadth first from the start places through the doors passing the test,
// routes of at most MAX_DOOR_ROUTE doors: `reached` gets each place the
// first time a route reaches it, with that route, and ends the walk by
// answering true. Every place is queued once, so the walk is linear in the
// links.
template <class Reached>
void walk_door_routes(const DoorLinks& links, const sim::World& world, std::span<const DoorPlace> starts,
                      const DoorTest& test, Reached&& reached) {
  struct Entry {
    DoorPlace place;
    std::vector<FormId> route;
  };
  // Start places count as visited, so the walk never reports them: a search whose target is also a
  // start finds nothing.
  std::set<DoorPlace> visited(starts.begin(), starts.end());
  std::deque<Entry> queue;
  for (const DoorPlace& start : starts) queue.push_back({start, {}});
  while (!queue.empty()) {
    Entry entry = std::move(queue.front());
    queue.pop_front();
    // A place reached by the eighth door has been reported already but leads no further, so a
    // target behind nine doors is not found.
    if (entry.route.size() >= MAX_DOOR_ROUTE) continue;
    const auto it = links.find(entry.place);
    if (it == links.end()) continue;
    for (const DoorLink& link : it->second) {
      // The door is tested before its place is marked visited. In the other order, a locked door
      // would close the place to an open door found later.
      if (!test(world, link.door) || !visited.insert(link.to).second) continue;
      std::vector<FormId> route = entry.route;
      route.push_back(link.door);
      if (reached(link.to, route)) return;
      queue.push_back({link.to, std::move(route)});
    }
  }
}

// Both tests are built once and last as long as the program, so a reference to them can be
// returned.
const DoorTest& passable(bool ignore_locks) {
  static const DoorTest live = door_live, open = door_open_unlocked;
  return ignore_locks ? live : open;
}

}  // namespace

std::optional<FormId> door_route_search(const DoorLinks& links, const sim::World& world,
                                        std::span<const DoorPlace> starts, DoorPlace target, const DoorTest& test) {
  std::optional<FormId> first;
  walk_door_routes(links, world, starts, test, [&](DoorPlace place, const std::vector<FormId>& route) {
    if (place != target) return false;
    // The route is never empty here, as the walk reports a place only after adding the door that
    // led to it.
    first = route.front();
    return true;
  });
  return first;
}

std::optional<FormId> first_door_toward_cell(const DoorLinks& links, const sim::World& world,
                                             std::optional<FormId> target_worldspace, FormId target_cell,
                                             bool ignore_locks) {
  if (target_worldspace) return std::nullopt;
  std::vector<DoorPlace> starts;
  // The map yields worldspaces in ascending id, so between equally short routes the one from the
  // lower worldspace id wins.
  for (const auto& [place, doors] : links)
    if (place.exterior) starts.push_back(place);
  const DoorPlace target{false, target_cell};
  // The whole graph is searched for an open route first: three open doors win over a single locked
  // one.
  if (!ignore_locks)
    if (const auto door = door_route_search(links, world, starts, target, door_open_unlocked)) return door;
  return door_route_search(links, world, starts, target, door_live);
}

DoorPlace door_place_of_cell(const snap::WorldData& world, FormId cell) {
  if (const auto it = world.cell_worldspaces.find(cell); it != world.cell_worldspaces.end()) return {true, it->second};
  return {false, cell};
}

DoorLinks build_door_links(const snap::WorldData& world) {
  std::vector<FormId> ids;
  for (const auto& [id, ref] : world.refs)
    if (ref.cell() && ref.extras->teleport) ids.push_back(id);
  // Sorting keeps the choice between equally short routes independent of the order of the refs
  // table.
  std::sort(ids.begin(), ids.end());
  DoorLinks links;
  for (const FormId id : ids) {
    const snap::PlacedRef& ref = *world.placed_ref(id);
    const snap::PlacedRef* linked = world.placed_ref(ref.extras->teleport->door);
    if (linked == nullptr || !linked->cell()) continue;
    links[door_place_of_cell(world, *ref.cell())].push_back({id, door_place_of_cell(world, *linked->cell())});
  }
  return links;
}

std::map<DoorPlace, std::vector<FormId>> teleport_paths(const DoorLinks& links, const sim::World& world,
                                                        DoorPlace start, bool ignore_locks) {
  std::map<DoorPlace, std::vector<FormId>> routes{{start, {}}};
  walk_door_routes(links, world, std::span(&start, 1), passable(ignore_locks),
                   [&](DoorPlace place, const std::vector<FormId>& route) {
                     // Each place is reported once, by a shortest route; answering false keeps the
                     // walk going until no place is left.
                     routes.emplace(place, route);
                     return false;
                   });
  return routes;
}

}  // namespace ziz::game
