#pragma once
// The projection of world points onto the screen as the game's camera sees
// them, for on-screen indicators.

#include <array>
#include <cstdint>

namespace ziz::game {

struct Camera {
  float x = 0, y = 0, z = 0;  // world units
  float yaw = 0;    // radians about the vertical; 0 looks along +y, positive turns toward +x
  float pitch = 0;  // radians; positive looks up
  float unused = 0;
  float fov = 0;     // vertical field of view, radians
  float aspect = 0;  // width over height
  std::uint8_t mode = 0;  // 1 while the camera looks from the player's eyes
};

// What scripts asked of the camera through the JohnnyGuitar commands; kept
// for a camera that would apply them.
struct CameraOverrides {
  bool translate = false;
  std::array<float, 3> translation{};
  std::array<bool, 3> rotate{};  // axes 1 to 3
  std::array<float, 3> angles{};
  bool follow = false;
  std::uint32_t follow_ref = 0;
  friend bool operator==(const CameraOverrides&, const CameraOverrides&) = default;
};

struct ScreenPoint {
  double sx = 0, sy = 0;  // 0 at the left and top edges, 1 at the right and bottom
  double depth = 0;       // the depth-buffer value, near plane 5, far plane 5000
  bool on_screen = false;
};

// Points off screen or behind the camera are pulled onto the square edge
// (edge mode 0) or the unit circle (1) of device coordinates, so that an
// indicator points toward them; other modes leave them where they fall.
ScreenPoint world_to_screen(const Camera& camera, std::array<float, 3> point, std::uint32_t edge_mode);

}  // namespace ziz::game
