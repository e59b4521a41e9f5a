#pragma once
// A mod's HUD bar: a meter, a frame, a text and an extra image, drawn as the
// tiles "TMRHudBar{id}" inside "HUDMainMenu".

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ziz::game {

using FormId = std::uint32_t;

struct HudBarElement {
  std::optional<double> zoom;
  std::optional<std::array<double, 3>> color;
  std::optional<double> font;     // the Text element only
  std::optional<double> justify;  // 1 right, 2 center, 3 left
  std::string filename;
  double x = 0, y = 0, width = 0, height = 0, alpha = 255, depth = 100;
  double rotate_angle = 0, rotate_axis_x = 0, rotate_axis_y = 0;
  double system_color = 1;
  std::array<double, 3> indent{};  // the meter's least length, then the auto-position size
  bool visible = true;
  friend bool operator==(const HudBarElement&, const HudBarElement&) = default;
};

// Element codes; 10 selects every element a setter allows.
enum HudBarPart : std::uint8_t { METER = 0, FRAME = 1, TEXT = 2, IMAGE_EX = 3 };
inline constexpr std::array<const char*, 4> HUD_BAR_ELEMENT_NAMES{"Meter", "Frame", "Text", "ImageEx"};

struct HudBar {
  std::string owner;
  std::string name;
  std::uint32_t id = 0;
  std::uint8_t bar_type = 0;  // 0 horizontal, 1 vertical, 2 alpha, 3 value text, 4 percent text, 5 size
  std::array<HudBarElement, 4> elements{};
  std::array<std::string, 3> texts{};
  std::optional<FormId> item;
  std::optional<FormId> item_list;
  double x = 0, y = 0;
  std::map<std::int64_t, double> codes;
  // alpha from, alpha to, show maximum, width from, width to, height from, height to
  std::array<double, 7> type_params{0, 255, 0, 0, 0, 0, 0};
  double value = 0, max = 100, fraction = 0;
  double fade = 1, fade_target = 1;
  std::array<double, 2> slide_target{};
  bool fade_from_full = true;
  bool shown = false;
  bool hidden_by_rule = false;
  friend bool operator==(const HudBar&, const HudBar&) = default;
};

}  // namespace ziz::game
