/*
 * Finds routes through teleport doors by a breadth-first search over places, where all exterior
 * cells of one worldspace count as a single place. The two public path functions differ only in
 * the goal test they hand to the shared search, and each door followed is asked for its
 * destination at that moment, so relinked and disabled doors count as they stand in the game now.
 * The remaining functions are independent helpers for positions, ground height and point lists.
 * Nothing is kept between calls.
 */
#include "ziz/game/extender/iteration/door_paths.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <utility>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/doors.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {
namespace {

// An exterior cell stands for its worldspace, an interior for itself.
std::pair<bool, FormId> place_key(const snap::WorldData& world, FormId cell) {
  // The flag keeps a worldspace id and an interior cell id apart even if the two numbers are
  // equal.
  if (std::optional<FormId> space = sim::cell_worldspace(world, cell)) return {true, *space};
  return {false, cell};
}

bool is_door(const Game& game, FormId ref) {
  // A door made from a TempCloneForm copy of a door is a door.
  std::optional<FormId> base = resolve_form_id(game, ref);
  return base && has_record_type(game.data, clone_source(game, *base), "DOOR");
}

// Places are taken from the queue in order of doors walked, so the first door that satisfies
// `reached` ends a shortest route. The start itself is not tested: a result holds at least one
// door, even when the start already meets the goal.
template <class Reached>
std::optional<std::vector<FormId>> door_search(const Game& game, FormId start, Reached reached) {
  const snap::WorldData& world = *game.sim.world_data;
  std::set<std::pair<bool, FormId>> visited{place_key(world, start)};
  std::deque<std::pair<FormId, std::vector<FormId>>> queue;
  queue.emplace_back(start, std::vector<FormId>{});
  while (!queue.empty()) {
    auto [cell, path] = std::move(queue.front());
    queue.pop_front();
    for (FormId ref : teleport_door_refs(game, cell)) {
      if (!is_door(game, ref)) continue;
      // A reference without live state passes; only a live one marked disabled is closed.
      if (const sim::RefState* live = game.sim.live_ref(ref); live != nullptr && !live->enabled) continue;
      std::optional<DoorDestination> to = door_teleport(game, ref);
      if (!to) continue;
      std::optional<FormId> to_cell = reference_cell(game, to->door);
      if (!to_cell) continue;
      std::vector<FormId> next = path;
      next.push_back(ref);
      // Tested before the visited check, so a door leading back into a place already seen can
      // still end the search.
      if (reached(*to_cell)) return next;
      // A place is queued once, by the first route to get there, which keeps loops of doors from
      // running forever.
      if (visited.insert(place_key(world, *to_cell)).second) queue.emplace_back(*to_cell, std::move(next));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<FormId>> door_path_to_exterior(const Game& game, FormId start) {
  const snap::WorldData& world = *game.sim.world_data;
  return door_search(game, start, [&](FormId cell) { return sim::cell_worldspace(world, cell).has_value(); });
}

std::optional<std::vector<FormId>> door_path_between(const Game& game, FormId start, FormId target) {
  const snap::WorldData& world = *game.sim.world_data;
  const std::optional<FormId> target_space = sim::cell_worldspace(world, target);
  return door_search(game, start, [&](FormId cell) {
    // An interior target has no worldspace, so this is the only test it can meet.
    if (cell == target) return true;
    return target_space && sim::cell_worldspace(world, cell) == target_space;
  });
}

bool same_place(const snap::WorldData& world, FormId a, FormId b) {
  if (a == b) return true;
  std::optional<FormId> wa = sim::cell_worldspace(world, a);
  // Without the test of `wa`, two different interiors would match, as both have no worldspace.
  return wa && wa == sim::cell_worldspace(world, b);
}

std::optional<Point3> ref_position(const Game& game, FormId reference) {
  if (const sim::RefState* live = game.sim.live_ref(reference)) return live->pos;
  if (reference == PLAYER_REF) return std::nullopt;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) return placed->pos;
  return std::nullopt;
}

std::optional<float> ground_height_below(const Point3& point, bool terrain_only) {
  // The ray starts 64 above the point, so ground slightly higher than it is still found. For z =
  // 100 it runs from 164; a hit 10 below the start gives 154.
  const Point3 start{point[0], point[1], point[2] + 64.0f};
  const Point3 end{point[0], point[1], point[2] - 100000.0f};
  if (!thread_hooks().ray_cast) return std::nullopt;
  // The provider tells where the ray struck; the height is the start's less
  // the distance along the ray.
  auto height = [&](std::uint8_t layer) -> std::optional<float> {
    std::optional<RayHit> hit = cast_ray(start, end, layer);
    if (!hit) return std::nullopt;
    const float dx = hit->point[0] - start[0], dy = hit->point[1] - start[1], dz = hit->point[2] - start[2];
    return start[2] - std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  if (!terrain_only)
    if (std::optional<float> h = height(2)) return h;
  // Reached when only terrain is wanted or when layer 2 had no hit.
  return height(1);
}

double path_length(const std::vector<Point3>& points) {
  // Lists of no points or one point return this negative zero unchanged, since the loop does not
  // run.
  double total = -0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const float dx = points[i][0] - points[i - 1][0];
    const float dy = points[i][1] - points[i - 1][1];
    const float dz = points[i][2] - points[i - 1][2];
    total += static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return total;
}

std::optional<Point3> path_point(std::optional<std::vector<Point3>> points, std::int64_t index) {
  if (!points || index < 0 || static_cast<std::uint64_t>(index) >= points->size()) return std::nullopt;
  return (*points)[static_cast<std::size_t>(index)];
}

}  // namespace ziz::game
