/*
 * Checks world_to_screen against hand-computed positions from one fixed camera. Its half extents
 * at depth d are 2d across and d up, so expected values follow from simple ratios. The first test
 * turns the camera and varies the edge mode; the second covers points behind or at the camera and
 * a zero field of view.
 */
#include "ziz/game/state/world_to_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr float QUARTER = std::numbers::pi_v<float> / 2;

Camera camera() {
  Camera c;
  c.x = 10;
  c.y = 20;
  c.z = 30;
  c.fov = QUARTER;  // tan(fov / 2) = 1
  c.aspect = 2;
  return c;
}

TEST(WorldToScreen, ProjectsThroughTheCamera) {
  const double depth_at_100 = 0.950950950950951;
  struct Case {
    const char* what;
    float yaw, pitch;
    std::array<float, 3> point;
    std::uint32_t mode;
    double sx, sy;
    bool on_screen;
  };
  // Example for the square edge: {410, 120, 80} is 400 right, 100 ahead and 50 up, so nx = 400 /
  // 200 = 2 and ny = 0.5. Dividing both by 2 gives 1 and 0.25, hence sx 1.0 and sy 0.375.
  for (const Case& c : std::vector<Case>{
           {"straight ahead", 0, 0, {10, 120, 30}, 0, 0.5, 0.5, true},
           {"right and up", 0, 0, {110, 120, 80}, 0, 0.75, 0.25, true},
           {"turned toward +x", QUARTER, 0, {110, 20, 30}, 0, 0.5, 0.5, true},
           {"looking up", 0, QUARTER, {10, 20, 130}, 0, 0.5, 0.5, true},
           {"past the right edge, to the square", 0, 0, {410, 120, 80}, 0, 1.0, 0.375, false},
           {"past the right edge, to the circle", 0, 0, {410, 120, 130}, 1, 0.5 + 0.5 * 2 / std::sqrt(5.0),
            0.5 - 0.5 / std::sqrt(5.0), false},
           {"past the right edge, left alone", 0, 0, {410, 120, 30}, 2, 1.5, 0.5, false},
       }) {
    Camera cam = camera();
    cam.yaw = c.yaw;
    cam.pitch = c.pitch;
    const ScreenPoint p = world_to_screen(cam, c.point, c.mode);
    EXPECT_NEAR(p.sx, c.sx, 1e-5) << c.what;
    EXPECT_NEAR(p.sy, c.sy, 1e-5) << c.what;
    EXPECT_EQ(p.on_screen, c.on_screen) << c.what;
    if (c.point == std::array<float, 3>{10, 120, 30}) {
      EXPECT_NEAR(p.depth, depth_at_100, 1e-12);
    }
  }
}

TEST(WorldToScreen, PointsBehindOrAtTheCamera) {
  const ScreenPoint behind = world_to_screen(camera(), {30, -80, 40}, 0);
  EXPECT_FALSE(behind.on_screen);
  // The depth is -100, so 1 - 5 / -100 = 1.05.
  EXPECT_NEAR(behind.depth, 1.05 * 1.001001001001001, 1e-9);  // behind the near plane's far side
  const double nx = behind.sx * 2 - 1, ny = 1 - behind.sy * 2;
  EXPECT_NEAR(std::max(std::fabs(nx), std::fabs(ny)), 1.0, 1e-6);

  const ScreenPoint at = world_to_screen(camera(), {10, 20, 30}, 0);
  EXPECT_FALSE(at.on_screen);
  // Zero depth is raised to 0.0001, and 1 - 5 / 0.0001 = -49999.
  EXPECT_NEAR(at.depth, -49'999 * 1.001001001001001, 1e-6);

  Camera flat = camera();
  flat.fov = 0;
  flat.aspect = 0;
  // The projection's lower bounds on the tangent and aspect keep the divisors above zero, so this
  // centred point still lands on screen.
  const ScreenPoint p = world_to_screen(flat, {10, 120, 30}, 2);
  EXPECT_TRUE(std::isfinite(p.sx) && std::isfinite(p.sy));
  EXPECT_TRUE(p.on_screen);
}

}  // namespace
}  // namespace ziz::game
