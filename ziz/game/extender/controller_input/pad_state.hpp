#pragma once
// The emulated game pad: what scripts hold, tap, release and disable, and
// the values a real pad would deliver, which nothing here fills. It belongs
// to the running game only; a new or loaded game starts from the defaults.

#include <array>
#include <cstdint>
#include <optional>

namespace ziz::game {

struct PadState {
  std::optional<float> dead_zone_left;  // none: the pad's default
  std::optional<float> dead_zone_right;
  std::uint32_t pressed_buttons = 0;  // a real pad's; nothing sets it
  std::array<float, 2> trigger_values{};   // left, right
  std::array<float, 4> stick_values{};     // left x, left y, right x, right y
  std::uint32_t disabled_buttons = 0;
  std::uint32_t held_buttons = 0;
  std::array<std::uint8_t, 2> triggers_disabled{};
  std::array<std::uint8_t, 2> sticks_disabled{};
  std::array<std::uint8_t, 2> triggers_held{};
  std::uint8_t controller_in_use = 0;
  std::int8_t input_auto_move = 0;     // written by the auto-move command
  std::uint8_t player_stance_flag = 0;
  std::int8_t in_kill_cam = 0;
  friend bool operator==(const PadState&, const PadState&) = default;
};

// The pad's dead zones while a script has set none, as the pad keeps them.
inline constexpr float DEFAULT_DEAD_ZONE_LEFT = 0.24f;
inline constexpr float DEFAULT_DEAD_ZONE_RIGHT = 0.27f;

}  // namespace ziz::game
