/*
 * Projects a point by taking its offset from the camera along three axes built from yaw and pitch,
 * then dividing by depth and the view's half extents. Off-screen results are rescaled by edge mode
 * before being mapped to screen fractions.
 */
#include "ziz/game/state/world_to_screen.hpp"

#include <algorithm>
#include <cmath>

namespace ziz::game {

ScreenPoint world_to_screen(const Camera& camera, std::array<float, 3> point, std::uint32_t edge_mode) {
  const float sa = std::sin(camera.yaw), ca = std::cos(camera.yaw);
  const float sb = std::sin(camera.pitch), cb = std::cos(camera.pitch);
  const std::array<float, 3> f{sa * cb, ca * cb, sb}, r{ca, -sa, 0}, u{-sa * sb, -ca * sb, cb};
  const std::array<float, 3> d{point[0] - camera.x, point[1] - camera.y, point[2] - camera.z};
  const auto dot = [&](const std::array<float, 3>& v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
  const float depth = dot(f);
  const float t = std::max(std::tan(camera.fov * 0.5f), 0.0001f);
  const float k = std::max(camera.aspect, 0.0001f) * t;
  // The magnitude of the depth keeps a point behind the camera on its own left or right side; a
  // signed divisor would mirror it. The floor avoids dividing by zero.
  const float m = std::max(std::fabs(depth), 0.0001f);
  float nx = dot(r) / (k * m);
  float ny = dot(u) / (t * m);

  ScreenPoint out;
  out.on_screen = depth > 0 && std::fabs(nx) <= 1 && std::fabs(ny) <= 1;
  if (!out.on_screen) {
    if (edge_mode == 0) {
      const float ax = std::fabs(nx), ay = std::fabs(ny);
      const float largest = std::isnan(ay) ? ax : std::max(ax, ay);
      const float s = std::max(largest, 0.000001f);
      nx /= s;
      ny /= s;
    } else if (edge_mode == 1) {
      const float s = std::max(std::sqrt(nx * nx + ny * ny), 0.000001f);
      nx /= s;
      ny /= s;
    }
  }
  const double e = depth >= 0 ? std::max<double>(depth, 0.0001) : std::min<double>(depth, -0.0001);
  // Depth 5 gives 0 and depth 5000 gives 0.999 * 1.001001 = 1.
  out.depth = (1 - 5 / e) * 1.001001001001001;
  out.sx = static_cast<double>((nx + 1) * 0.5f);
  out.sy = static_cast<double>((1 - ny) * 0.5f);
  return out;
}

}  // namespace ziz::game
