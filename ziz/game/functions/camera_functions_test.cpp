/*
 * Checks the camera and HUD console functions through the state they leave in game.camera. The
 * first test calls them by name with ready-made arguments on one game, so its steps build on each
 * other: each toggle flips what the call before it left. The second runs script text through the
 * console cases, where parameter types must be declared before a call can carry arguments. Both
 * cover the argument rules: missing values, negative fields of view, the upper limit and float
 * narrowing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

TEST(CameraFunctions, FieldOfViewFlyCameraAndHud) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  // One argument sets the first field of view; the second, being missing, becomes empty rather
  // than keeping an old value.
  call_function(g, "SetCameraFOV", {num_arg(90)});
  EXPECT_EQ(g.camera.fov, (std::array<std::optional<float>, 2>{90.0f, std::nullopt}));
  // -0.5 stands for -1 / -0.5 = 2, and 200 is cut to 160.
  call_function(g, "SetCameraFOV", {num_arg(-0.5), num_arg(200)});
  EXPECT_EQ(g.camera.fov, (std::array<std::optional<float>, 2>{2.0f, 160.0f}));
  EXPECT_EQ(g.camera.fov_requested, g.camera.fov);
  call_function(g, "SetCameraFOV");
  EXPECT_EQ(g.camera.fov, (std::array<std::optional<float>, 2>{}));

  auto player = sim::ref_mut(g.sim, PLAYER_REF);
  // The position is written through this pointer below, so the test has to end here if the player
  // has no state.
  ASSERT_TRUE(player);
  (*player)->pos = {1, 2, 3};
  call_function(g, "ToggleFlyCam", {num_arg(7.9)});
  EXPECT_TRUE(g.camera.fly_camera);
  // The camera starts 118 above the player's z: 3 + 118 = 121.
  EXPECT_EQ(g.camera.fly_camera_pose[2], 121);
  call_function(g, "ToggleFlyCam");
  EXPECT_FALSE(g.camera.fly_camera);
  // Both calls leave their argument: 7.9 loses its fraction, and the missing one counts as 0.
  EXPECT_EQ(g.camera.fly_camera_args, (std::vector<std::int32_t>{7, 0}));

  call_function(g, "SetUFOCamSpeedMult", {num_arg(-3)});
  EXPECT_EQ(g.camera.ufo_speed_mult, 0.0f);
  // Not-a-number fails the v > 0 comparison, so it ends as 0 like a negative number.
  call_function(g, "SetUFOCamSpeedMult", {num_arg(std::nan(""))});
  EXPECT_EQ(g.camera.ufo_speed_mult, 0.0f);
  // Past the float range the multiplier rounds to infinity, as a float does.
  call_function(g, "SetUFOCamSpeedMult", {num_arg(1e39)});
  EXPECT_EQ(g.camera.ufo_speed_mult, std::numeric_limits<float>::infinity());
  EXPECT_EQ(call_function(g, "SetUFOCamSpeedMult").error, "parameter 1 is missing");

  call_function(g, "ToggleMenus");
  EXPECT_TRUE(g.camera.hud_hidden);
  call_function(g, "ToggleMenus");
  EXPECT_FALSE(g.camera.hud_hidden);
}

TEST(CameraFunctionsScripts, EachFunctionFromScriptText) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.declare("SetCameraFOV", {"Float", "Float"});
  parts.declare("ToggleFlyCam", {"Integer"});
  parts.declare("SetUFOCamSpeedMult", {"Float"});
  // A case gives the script, the expected ActorsResult, a setup, a check on the game afterwards
  // and the expected error.
  const testing::ConsoleCase cases[] = {
      {"SetCameraFOV -0.5 200\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.camera.fov, (std::array<std::optional<float>, 2>{2.0f, 160.0f})); }},
      {"ToggleFlyCam 7\nToggleFlyCam\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_FALSE(g.camera.fly_camera);
         EXPECT_EQ(g.camera.fly_camera_args, (std::vector<std::int32_t>{7, 0}));
       }},
      {"SetUFOCamSpeedMult 2.5\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.camera.ufo_speed_mult, 2.5f); }},
      {"SetUFOCamSpeedMult\nset ActorsResult to 1", 1, {}, {}, "parameter 1 is missing"},
      {"ToggleMenus\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_TRUE(g.camera.hud_hidden); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
