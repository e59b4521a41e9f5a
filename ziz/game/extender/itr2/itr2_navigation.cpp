/*
 * Answers path, navmesh and cover questions by handing positions to the navigation provider, which
 * may be absent. The path commands share one search and differ in what they make of its points.
 * The cover commands work from coordinates in the arguments, and the best-cover one also casts
 * rays from the threat and sorts what remains by distance.
 */
#include <algorithm>
#include <cmath>

#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/runs/navigation.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

// Caps the plain radius query only; the best-cover query has its own limit from its arguments.
constexpr std::size_t MAX_COVER_POINTS = 128;

float distance(const Point3& a, const Point3& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A coordinate that is missing or not a number reads as 0 and does not fail the call.
Point3 point_args(const Itr2Call& call, std::size_t first) {
  return {static_cast<float>(call.number_or(first, 0)), static_cast<float>(call.number_or(first + 1, 0)),
          static_cast<float>(call.number_or(first + 2, 0))};
}

// 0 < radius <= 8192; a NaN radius goes to the provider as it is.
std::optional<float> radius_arg(const Itr2Call& call, std::size_t i) {
  std::optional<double> r = call.number(i);
  if (!r || *r <= 0 || *r > 8192) return std::nullopt;
  return static_cast<float>(*r);
}

// An empty result covers a bad argument, a reference without a position, an absent provider and a
// failed search alike, so callers cannot tell these apart.
std::optional<std::vector<Point3>> find_path_to(const Itr2Call& call) {
  const std::optional<FormId> target = call.form(0);
  if (!target) return std::nullopt;
  std::optional<FormId> start;
  // Only this command takes a start reference in its second argument, falls back to the receiver,
  // and insists that the start is an actor. The name is compared in lower case.
  if (call.name == "getpathlength") {
    start = call.form(1);
    if (!start) start = call.receiver;
    if (!start || !itr2_actor_reference(call.game, *start)) return std::nullopt;
  } else {
    start = call.receiver;
    if (!start) return std::nullopt;
  }
  const std::optional<Point3> from = ref_position(call.game, *start);
  const std::optional<Point3> to = ref_position(call.game, *target);
  NavigationProvider* nav = navigation_provider();
  if (!from || !to || nav == nullptr) return std::nullopt;
  return nav->find_path(*from, *to);
}

}  // namespace

// Tests that a path was returned, not that it has points.
ScriptValue can_path_to_ref(Itr2Call& call) { return num(find_path_to(call) ? 1 : 0); }

// GetPathDistanceToRef and GetPathLength; -1 for no path.
ScriptValue path_length_to(Itr2Call& call) {
  const std::optional<std::vector<Point3>> path = find_path_to(call);
  // Adding 0.0 makes the sum a double and turns a negative zero into a plain one.
  return num(path ? path_length(*path) + 0.0 : -1);
}

ScriptValue path_node_count(Itr2Call& call) {
  const std::optional<std::vector<Point3>> path = find_path_to(call);
  // 0 stands both for no path and for a path without points.
  return num(path ? static_cast<double>(path->size()) : 0);
}

ScriptValue path_to_ref(Itr2Call& call) {
  const std::optional<std::vector<Point3>> path = find_path_to(call);
  std::vector<ScriptValue> points;
  // With no path the result is an empty array, not 0.
  if (path)
    for (const Point3& p : *path) points.push_back(vec3_to_array(call.game, p));
  return new_array_from_values(call.game, std::move(points));
}

ScriptValue nth_path_node(Itr2Call& call) {
  std::optional<std::vector<Point3>> path = find_path_to(call);
  // Without this test a missing index would fall back to 0 and be looked up as if the script had
  // asked for it.
  if (!call.number(1)) return num(0);
  std::optional<Point3> p = path_point(std::move(path), call.integer(1, 0));
  return p ? vec3_to_array(call.game, *p) : num(0);
}

ScriptValue point_on_navmesh(Itr2Call& call) {
  const Point3 p = point_args(call, 0);
  // The fourth argument is optional and the player stands in for it.
  const FormId actor = call.form(3).value_or(PLAYER_REF);
  NavigationProvider* nav = navigation_provider();
  if (nav == nullptr) return num(0);
  return num(nav->points_on_navmesh({p}, actor) ? 1 : 0);
}

ScriptValue cover_in_radius(Itr2Call& call) {
  // A short call or a bad radius gives 0, whereas an absent provider gives an empty array.
  if (call.args.size() < 4) return num(0);
  const std::optional<float> radius = radius_arg(call, 3);
  if (!radius) return num(0);
  const Point3 centre = point_args(call, 0);
  std::vector<ScriptValue> out;
  if (NavigationProvider* nav = navigation_provider())
    if (std::optional<std::vector<NavCoverPoint>> points = nav->cover_points(centre, *radius)) {
      // Keeps the first 128 in the provider's order, which need not be the nearest. Each row is x,
      // y, z and the tag.
      const std::size_t n = std::min(points->size(), MAX_COVER_POINTS);
      for (std::size_t i = 0; i < n; ++i)
        out.push_back(vec3_to_array(call.game, (*points)[i].pos, {static_cast<double>((*points)[i].tag)}));
    }
  return new_array_from_values(call.game, std::move(out));
}

ScriptValue best_cover(Itr2Call& call) {
  // Arguments 0 to 2 are the threat, 3 to 5 the searcher, 6 the radius and 7 the optional limit.
  if (call.args.size() < 7) return num(0);
  const std::optional<float> radius = radius_arg(call, 6);
  if (!radius) return num(0);
  const Point3 threat = point_args(call, 0);
  const Point3 searcher = point_args(call, 3);
  // A limit of 0 becomes 1, 100 becomes 32, and a missing one is 8.
  const std::int64_t most = call.number(7) ? std::clamp<std::int64_t>(call.integer(7, 8), 1, 32) : 8;
  std::vector<NavCoverPoint> candidates;
  if (NavigationProvider* nav = navigation_provider())
    if (std::optional<std::vector<NavCoverPoint>> points = nav->cover_points(searcher, *radius))
      candidates = std::move(*points);
  std::vector<std::pair<NavCoverPoint, float>> hidden;
  // Without a ray cast hook no point can be shown to be hidden, so the result is an empty array.
  if (thread_hooks().ray_cast)
    for (const NavCoverPoint& c : candidates) {
      const Point3 raised{c.pos[0], c.pos[1], c.pos[2] + 48.0f};
      // The hit must fall more than one unit short of the raised point. With that point 500 away,
      // a hit at 300 hides it but one at 499.5 does not.
      std::optional<RayHit> hit = cast_ray(threat, raised, 2);
      // Something stands between the threat and the raised point.
      if (hit && distance(threat, hit->point) < distance(threat, raised) - 1.0f)
        hidden.emplace_back(c, distance(searcher, c.pos));
    }
  // Sorting comes before the cut so that the nearest points to the searcher survive; equal
  // distances keep the provider's order.
  std::ranges::stable_sort(hidden, {}, &std::pair<NavCoverPoint, float>::second);
  if (hidden.size() > static_cast<std::size_t>(most)) hidden.resize(static_cast<std::size_t>(most));
  std::vector<ScriptValue> out;
  for (const auto& [c, d] : hidden)
    out.push_back(vec3_to_array(call.game, c.pos, {static_cast<double>(c.tag), static_cast<double>(d)}));
  return new_array_from_values(call.game, std::move(out));
}

}  // namespace ziz::game
