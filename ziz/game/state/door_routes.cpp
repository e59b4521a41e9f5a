#include "ziz/game/state/door_routes.hpp"

#include <algorithm>
#include <deque>
#include <set>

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
  const auto locked = sim::ref_is_locked(world, sim::lock_holder(world, door));
  return !(locked && *locked);
}

bool door_live(const sim::World& world, FormId door) { return ref_is_live(world, door); }

std::optional<FormId> door_route_search(const DoorLinks& links, const sim::World& world,
                                        std::span<const DoorPlace> starts, DoorPlace target, const DoorTest& test) {
  struct Entry {
    DoorPlace place;
    std::vector<FormId> route;
  };
  // Every place is queued once, so the search is linear in the links.
  std::set<DoorPlace> visited(starts.begin(), starts.end());
  std::deque<Entry> queue;
  for (const DoorPlace& start : starts) queue.push_back({start, {}});
  while (!queue.empty()) {
    Entry entry = std::move(queue.front());
    queue.pop_front();
    if (entry.route.size() >= MAX_DOOR_ROUTE) continue;
    const auto it = links.find(entry.place);
    if (it == links.end()) continue;
    for (const DoorLink& link : it->second) {
      if (!test(world, link.door) || !visited.insert(link.to).second) continue;
      std::vector<FormId> route = entry.route;
      route.push_back(link.door);
      if (link.to == target) return route.front();
      queue.push_back({link.to, std::move(route)});
    }
  }
  return std::nullopt;
}

std::optional<FormId> first_door_toward_cell(const DoorLinks& links, const sim::World& world,
                                             std::optional<FormId> target_worldspace, FormId target_cell,
                                             bool ignore_locks) {
  if (target_worldspace) return std::nullopt;
  std::vector<DoorPlace> starts;
  for (const auto& [place, doors] : links)
    if (place.exterior) starts.push_back(place);
  const DoorPlace target{false, target_cell};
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
    if (ref.cell && ref.extras->teleport) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  DoorLinks links;
  for (const FormId id : ids) {
    const snap::PlacedRef& ref = *world.placed_ref(id);
    const snap::PlacedRef* linked = world.placed_ref(ref.extras->teleport->door);
    if (linked == nullptr || !linked->cell) continue;
    links[door_place_of_cell(world, *ref.cell)].push_back({id, door_place_of_cell(world, *linked->cell)});
  }
  return links;
}

std::optional<std::vector<FormId>> teleport_path(const DoorLinks& links, const sim::World& world, DoorPlace start,
                                                 DoorPlace goal, bool ignore_locks) {
  if (start == goal) return std::vector<FormId>{};
  // The same door tests as the quest-target route: a door is passable when
  // live, and unlocked unless locks are ignored.
  const DoorTest usable = ignore_locks ? DoorTest(door_live) : DoorTest(door_open_unlocked);
  struct Entry {
    DoorPlace place;
    std::vector<FormId> route;
  };
  // Each place is queued once, so the search is linear in the links.
  std::set<DoorPlace> visited{start};
  std::deque<Entry> queue;
  queue.push_back({start, {}});
  while (!queue.empty()) {
    Entry entry = std::move(queue.front());
    queue.pop_front();
    if (entry.route.size() >= MAX_DOOR_ROUTE) continue;
    const auto it = links.find(entry.place);
    if (it == links.end()) continue;
    for (const DoorLink& link : it->second) {
      if (!usable(world, link.door) || !visited.insert(link.to).second) continue;
      std::vector<FormId> route = entry.route;
      route.push_back(link.door);
      if (link.to == goal) return route;
      queue.push_back({link.to, std::move(route)});
    }
  }
  return std::nullopt;
}

}  // namespace ziz::game
