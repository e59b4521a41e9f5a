#pragma once
// What the SUP plugin's file and interface commands keep while a game runs:
// the screenshots scripts asked for, and the interface values of the cursor,
// screen, lockpick and debug-text commands. None of it is saved.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

// A screenshot a script asked for; the game has no screen, so the request
// is only kept for a host that has one.
struct ScreenshotRequest {
  std::string path;  // below the game root, with its extension
  std::optional<std::array<float, 4>> area;
  std::uint8_t first_flag = 0;
  std::uint8_t second_flag = 0;
  std::uint8_t format = 0;
  friend bool operator==(const ScreenshotRequest&, const ScreenshotRequest&) = default;
};

struct DebugText {
  std::string text;
  float x = 0;
  float y = 0;
  float zoom = 16;
  friend bool operator==(const DebugText&, const DebugText&) = default;
};

// The interface values a host fills (mouse, screen, lockpick menu, grenade)
// and those the commands write.
struct SupInterface {
  std::array<double, 2> mouse_position{};
  std::array<std::array<double, 2>, 2> mouse_movement{};
  std::array<double, 2> mouse_wheel{};
  double screen_width = 0;
  double screen_height = 0;
  bool lockpick_menu_open = false;
  std::array<float, 3> lockpick_values{};
  float bobby_pin_health = 0;
  std::optional<float> pending_bobby_pin_health;
  double grenade_time_held = 0;
  std::uint32_t hud_visibility_flags = 0;
  std::vector<double> font_traits;  // filled on first use
  std::vector<std::pair<float, float>> fake_mouse_movements;
  std::map<std::string, DebugText> debug_texts;
};

struct SupState {
  std::vector<ScreenshotRequest> screenshot_requests;
  SupInterface ui;
};

struct Game;
// The module's state in a game, made on first use.
SupState& sup_state(Game& game);

}  // namespace ziz::game
