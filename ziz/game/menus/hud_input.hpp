#pragma once
// The values an embedding application hands the game for the heads-up
// display, applied to "HUDMainMenu" the next time a UI command touches it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ziz::game {

struct CompassMarker {
  double offset = 0;  // along the compass strip; 0..278 is on it
  double distance = 0;
  std::uint8_t kind = 0;  // 0 actor, 1 hostile actor, 2 and 3 map markers, 4 quest target, 5 the player's marker
};

struct InfoPrompt {
  std::string center2_text, right1_text, right0_text, center1_text;
};

struct HudInput {
  std::optional<double> ap_meter_0;
  bool limb_indicator_on = false;
  double limb_indicator_time = 0;
  double xp_time = 0;
  double xp_gained = 0;
  double xp_fill_from = 0;
  double xp_fill_to = 0;
  std::uint32_t level = 0;
  std::uint8_t xp_state = 0;  // 0 gain, 1 gain with level-up, 2 meter hidden
  double clock = 0;
  std::array<bool, 6> limb_marked{};  // head, torso, left arm, right arm, left leg, right leg
  std::string ap_text;
  std::vector<CompassMarker> compass_markers;
  std::optional<InfoPrompt> info_prompt;
  double info_height = 0;
  bool info_center0_lit = false;
  bool info_center1_shown = false;
  bool info_side_shown = false;
  std::optional<std::string> enemy_name;
  double enemy_health = 0;
  bool enemy_alert = false;
  double health = 0;
  double action_points = 0;
  double rads = 0;
  std::array<std::uint64_t, 4> need_stage{};  // dehydration, hunger, sleep, rads
  double ui_scale = 1;
  std::array<bool, 6> limb_crippled{};
  bool reticle_alert = false;
  bool hardcore = false;
  std::string radiation_text, radiation_value_text, xp_label_text, xp_level_up_text;
  std::string dehydration_text, hunger_text, sleep_text, rads_text, limbs_text;
  std::optional<std::string> sneak_text, shortcut_text, prompt_text;
};

// The HUD's switches by index; the bytes without a meaning here ride along.
using HudFlags = std::array<bool, 18>;

// (font, text) -> width.
using MeasureText = std::function<double(double, const std::string&)>;

struct PendingHud {
  HudInput input;
  std::shared_ptr<const MeasureText> measure_text;
  HudFlags flags{};
};

}  // namespace ziz::game
