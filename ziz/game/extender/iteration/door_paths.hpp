#pragma once
// Where things are and how to get there, for the iteration modules: routes
// of teleport doors between cells, a reference's position, the ground below
// a point and the length of a path of points. All of it only reads the game.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::snap {
struct WorldData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
using Point3 = std::array<float, 3>;

// The doors, in walking order, of the route of fewest doors from `start`
// to any exterior cell; ties go to the lower door ids met first. None when
// no enabled door leads out.
std::optional<std::vector<FormId>> door_path_to_exterior(const Game& game, FormId start);
// The same search towards `target`, which is also reached by any exterior
// cell of its worldspace when it is an exterior cell itself.
std::optional<std::vector<FormId>> door_path_between(const Game& game, FormId start, FormId target);

// One cell, or two exterior cells of one worldspace.
bool same_place(const snap::WorldData& world, FormId a, FormId b);

// The live position, else the placed one; the player has only a live one.
std::optional<Point3> ref_position(const Game& game, FormId reference);

// The ground under a point through this thread's ray-cast provider: the
// geometry layer first (2) unless only the terrain (1) is asked for. None
// without a provider or a hit.
std::optional<float> ground_height_below(const Point3& point, bool terrain_only);

// Segment lengths in 32-bit floats summed into a 64-bit total that starts
// at negative zero.
double path_length(const std::vector<Point3>& points);
std::optional<Point3> path_point(std::optional<std::vector<Point3>> points, std::int64_t index);

}  // namespace ziz::game
