// The per-element HUD values: each section writes what exists and skips the
// rest. A tile is "marked" when its menu definition gives it the trait
// "_TMRHudTemplate"; marked-only writes leave other tiles of the path alone.

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <string_view>

#include "ziz/game/menus/hud.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using ui::TileId;
using ui::Ui;

// Mostly only the presence of this trait counts. For compass icons its text counts too: it names
// the template the icon was made from.
constexpr std::string_view MARK = "_TMRHudTemplate";

// Does not turn a NaN into a number, so callers that need one check std::isfinite first, as
// meter_width does.
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// min(a, b) where a NaN b leaves a.
double min_keep_first(double a, double b) { return std::isnan(b) ? a : std::min(a, b); }

bool marked(const Ui& ui, TileId t) { return ui::find_trait(ui::tile_or_empty(ui, t), MARK).has_value(); }

// A path that leads nowhere and a tile without the mark both give nullopt, so callers can write
// inside a plain if and leave everything else alone.
std::optional<TileId> marked_at(const Ui& ui, TileId from, std::string_view path) {
  auto t = ui::find_tile_from(ui, from, path);
  if (t && marked(ui, *t)) return t;
  return std::nullopt;
}

// Rounds down to whole steps so that a meter ends on a segment edge: 0.5 with 37 steps of 8 gives
// floor(18.5) * 8 = 144, and a full meter 296. NaN and infinity give an empty meter.
double meter_width(double v, double steps, double step) {
  return std::isfinite(v) ? std::floor(clamp01(v) * steps) * step : 0;
}

void meters(Ui& ui, TileId hud, const HudInput& in) {
  if (auto t = marked_at(ui, hud, "HitPoints/meter")) {
    ui::set_trait(ui, *t, "width", meter_width(in.health, 37, 8));
    ui::set_trait(ui, *t, "x", 20.0);
  }
  if (auto t = marked_at(ui, hud, "ActionPoints/meter:1")) {
    const double w = meter_width(in.action_points, 37, 8);
    ui::set_trait(ui, *t, "width", w);
    // Keeps the right edge at 326 while the width changes: a width of 144 starts at 182, a full
    // 296 at 30.
    ui::set_trait(ui, *t, "x", 326 - w);
  }
  if (auto t = marked_at(ui, hud, "ActionPoints/meter:0")) {
    // An absent value counts as empty. This meter rounds to the nearest unit instead of down, so
    // 0.5 gives round(29.5) = 30.
    const double v = in.ap_meter_0.value_or(0);
    ui::set_trait(ui, *t, "width", std::isfinite(v) ? std::round(clamp01(v) * 59) : 0.0);
  }
  if (auto t = marked_at(ui, hud, "ActionPoints/justify_right_text:1")) ui::set_trait_text(ui, *t, "string", in.ap_text);
}

void reticle(Ui& ui, TileId hud, const HudFlags& flags, const HudInput& in) {
  auto t = marked_at(ui, hud, "ReticleCenter/reticle_center");
  if (!t) return;
  // flags[1] holds back the alert colour only; the choice of image below still follows
  // reticle_alert.
  ui::set_trait(ui, *t, "systemcolor", in.reticle_alert && !flags[1] ? 2.0 : 1.0);
  const std::string_view source = flags[9] && !in.reticle_alert ? "user1" : "user0";
  const ui::Tile& tile = ui::tile_or_empty(ui, *t);
  if (auto i = ui::find_trait(tile, source)) {
    // Copied out before the write, because the source is a trait of the same tile that set_trait
    // is about to change.
    ui::TraitValue v = tile.traits[*i].value;
    ui::set_trait(ui, *t, "filename", std::move(v));
  }
}

constexpr std::array<std::string_view, 8> PROMPT_CHILDREN{
    "info_seperator",        "justify_left_text:0",   "justify_right_text:0",  "justify_left_text:1",
    "justify_right_text:1",  "justify_center_text:0", "justify_center_text:1", "justify_center_text:2"};

// shown may be true only when in.info_prompt holds a value, since the prompt is dereferenced on
// that condition alone; copy_hud_values computes it that way. While hidden, only the visible
// traits are written, so texts, height and alphas keep their last values.
void prompt(Ui& ui, TileId hud, const HudInput& in, bool shown) {
  auto info = ui::find_tile_from(ui, hud, "Info");
  if (!info) return;
  if (shown) {
    const InfoPrompt& p = *in.info_prompt;
    for (auto [path, text] : {std::pair{"justify_right_text:0", &p.right0_text},
                              {"justify_right_text:1", &p.right1_text},
                              {"justify_center_text:2", &p.center2_text},
                              {"justify_center_text:1", &p.center1_text}})
      if (auto t = marked_at(ui, *info, path)) ui::set_trait_text(ui, *t, "string", *text);
    if (auto t = marked_at(ui, *info, "justify_center_text:2")) ui::set_trait(ui, *t, "height", in.info_height);
  }
  for (std::string_view name : PROMPT_CHILDREN) {
    auto t = marked_at(ui, *info, name);
    if (!t) continue;
    // The two centre lines take turns. With center1 shown it gets alpha 255 and center0 is hidden;
    // otherwise center1 stays visible at alpha 0 and center0 appears if it is lit. Names without a
    // case of their own follow info_side_shown.
    double visible = 0, alpha = 255;
    if (name == "justify_center_text:2") {
      visible = shown;
    } else if (name == "justify_center_text:1") {
      visible = shown;
      alpha = in.info_center1_shown ? 255 : 0;
    } else if (name == "justify_center_text:0") {
      visible = shown && !in.info_center1_shown;
      alpha = in.info_center0_lit && !in.info_center1_shown ? 255 : 0;
    } else {
      visible = shown && in.info_side_shown;
    }
    ui::set_trait(ui, *t, "visible", visible);
    if (shown) ui::set_trait(ui, *t, "alpha", alpha);
  }
  // Unlike the children above, this tile is written without asking for the mark.
  if (auto t = ui::find_tile_from(ui, *info, "justify_center_hotrect")) {
    if (shown) {
      ui::set_trait(ui, *t, "visible", 2.0);
      if (auto label = ui::find_tile_from(ui, *t, "PCShortcutLabel")) ui::set_trait(ui, *label, "visible", 1.0);
    } else {
      ui::set_trait(ui, *t, "visible", 0.0);
    }
  }
}

// Gives 0 at scale 1, 960 at 0.5 and -480 at 2. The floor of 0.1 keeps the division away from zero
// and limits the result to 8640.
double scale_lift(double ui_scale) {
  return std::isfinite(ui_scale) ? 960 / std::max(ui_scale, 0.1) - 960 : 0;
}

// With a prompt shown the base moves up by the prompt's height plus 8, so a height of 100 gives
// 660 - 108 = 552. Without one, the base stored by an earlier call is used again, so the subtitles
// stay where the last prompt put them; 660 applies only until a base has been stored.
void subtitles(Ui& ui, TileId hud, const HudInput& in, bool shown) {
  auto t = ui::find_tile_from(ui, hud, "Subtitles");
  if (!t) return;
  double base = 660;
  if (shown) {
    base = 660 - (std::max(in.info_height, 0.0) + 8);
  } else if (auto n = ui::trait_number(ui, *t, "_TMRSubtitleY")) {
    base = *n;
  }
  // Stored without the scale part. Otherwise the next call would read it back and add the lift a
  // second time.
  ui::set_trait(ui, *t, "_TMRSubtitleY", base);
  ui::set_trait(ui, *t, "y", base + 0.5 * scale_lift(in.ui_scale));
}

// Without an enemy name v stays 0, and the marked children are hidden while their last width and
// text remain. With one, flags[5] decides whether they show.
void enemy(Ui& ui, TileId hud, const HudFlags& flags, const HudInput& in) {
  auto e = ui::find_tile_from(ui, hud, "EnemyHealth");
  if (!e) return;
  double v = 0;
  if (in.enemy_name) {
    ui::set_trait(ui, *e, "systemcolor", in.enemy_alert ? 2.0 : 1.0);
    v = flags[5] ? 1 : 0;
    if (auto m = marked_at(ui, *e, "meter")) {
      const double w = meter_width(in.enemy_health, 15, 16);
      ui::set_trait(ui, *m, "width", w);
      // Centres the meter on 171: health 0.5 gives floor(7.5) * 16 = 112 wide and x = 171 - 56 =
      // 115.
      ui::set_trait(ui, *m, "x", 171 - w * 0.5);
    }
    if (auto t = marked_at(ui, *e, "justify_center_text")) ui::set_trait_text(ui, *t, "string", *in.enemy_name);
  }
  for (std::string_view name : {"enemy_health_bracket", "meter", "justify_center_text"})
    if (auto t = marked_at(ui, *e, name)) ui::set_trait(ui, *t, "visible", v);
}

void needs(Ui& ui, TileId hud, const HudInput& in) {
  auto hc = ui::find_tile_from(ui, hud, "HardcoreMode");
  if (!hc) return;
  constexpr std::array<double, 4> STAGE_ALPHA{0, 124, 255, 255};
  constexpr std::array<double, 4> STAGE_COLOUR{1, 1, 1, 2};
  constexpr std::array<double, 3> LIMB_ALPHA{0, 124, 255};
  // Swings between 128 and 255 once every 0.6 of the clock, so a pulsing icon never fades out
  // fully.
  const double pulse = 128 + 127 * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * in.clock / 0.6));
  const auto limbs = static_cast<std::size_t>(std::ranges::count(in.limb_crippled, true));
  // Stages 0 to 3 index the tables, and everything from 4 up pulses in colour 2. The early return
  // is what keeps larger stages from reading past the tables.
  const auto stage = [&](std::uint64_t s) -> std::pair<double, double> {
    if (s >= 4) return {pulse, 2};
    return {STAGE_ALPHA[s], STAGE_COLOUR[s]};
  };
  const std::array<std::pair<std::string_view, double>, 5> rows{
      {{"Dehydration", 0}, {"Hunger", 55}, {"Sleep", 109}, {"Rads", 162}, {"LMBs", 218}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto t = ui::find_tile_from(ui, *hc, rows[i].first);
    if (!t) continue;
    std::pair<double, double> ac;
    // The last row depends on the number of crippled limbs, and LIMB_ALPHA is read only for counts
    // below 3, its size. The first three rows are blanked through alpha outside hardcore mode; the
    // fourth shows its stage in either mode.
    if (i == 4)
      ac = limbs >= 3 ? std::pair{255.0, 2.0} : std::pair{LIMB_ALPHA[limbs], 1.0};
    else if (i < 3 && !in.hardcore)
      ac = {0, 1};
    else
      ac = stage(in.need_stage[i]);
    ui::set_trait(ui, *t, "x", rows[i].second);
    ui::set_trait(ui, *t, "y", 0.0);
    ui::set_trait(ui, *t, "zoom", 75.0);
    ui::set_trait(ui, *t, "visible", 1.0);
    ui::set_trait(ui, *t, "alpha", ac.first);
    ui::set_trait(ui, *t, "systemcolor", ac.second);
  }
}

// Everything follows xp_time. The meter group fades in from 0 to 2, its pointer travels from the
// old fill to the new one between 2 and 4, and it fades out from 4 to 6. The level-up label fades
// in from 7.2 and is gone by 9.35.
void experience(Ui& ui, TileId hud, const HudFlags& flags, const HudInput& in) {
  auto xp = ui::find_tile_from(ui, hud, "XPMeter");
  if (!xp) return;
  const double t = in.xp_time;
  const double p = clamp01((t - 2) * 0.5);
  const double fill = in.xp_fill_from + (in.xp_fill_to - in.xp_fill_from) * p;
  // Maps the fill to 55 through 270: halfway through a gain from 0.2 to 0.6 the fill is 0.4 and
  // the pointer stands at 55 + 86 = 141.
  const double pointer = std::isfinite(fill) ? 55 + 215 * clamp01(fill) : 55;
  const double a = 255 * clamp01(min_keep_first(t / 2, (6 - t) / 2));
  const double v = t < 7.2 ? (7.03 - t) / 0.67 : min_keep_first((t - 7.2) / 0.34, (9.35 - t) / 0.35);
  const double b = 255 * clamp01(v);
  for (std::string_view name :
       {"XPBracket", "XPPointer", "XPAmount", "XPLabel", "XPLastLevel", "XPNextLevel", "XPLevelUp"}) {
    auto c = ui::find_tile_from(ui, *xp, name);
    if (!c) continue;
    // State 2 hides every child and skips the rest of the loop body, so texts and the pointer keep
    // their earlier values.
    if (in.xp_state == 2) {
      ui::set_trait(ui, *c, "alpha", name == "XPLevelUp" ? 255.0 : 0.0);
      ui::set_trait(ui, *c, "visible", 0.0);
      continue;
    }
    if (name == "XPLevelUp") {
      ui::set_trait(ui, *c, "alpha", b);
      ui::set_trait(ui, *c, "visible", flags[2] && t >= 7.2 && in.xp_state != 0 ? 1.0 : 0.0);
    } else {
      ui::set_trait(ui, *c, "alpha", a);
      ui::set_trait(ui, *c, "visible", flags[2] && t < 6 ? 1.0 : 0.0);
    }
    if (name == "XPAmount") ui::set_trait_text(ui, *c, "string", fmt::format("+{:.0f}", in.xp_gained));
    if (name == "XPPointer") ui::set_trait(ui, *c, "x", pointer);
    if (name == "XPLastLevel") ui::set_trait_text(ui, *c, "string", fmt::format("{}", in.level));
    // Widened to 64 bits before the addition, so the highest level of a narrower type cannot wrap
    // to 0.
    if (name == "XPNextLevel") ui::set_trait_text(ui, *c, "string", fmt::format("{}", std::uint64_t{in.level} + 1));
  }
}

// The limb number indexes limb_marked. A part with -1 is never crippled and gets position, size
// and alpha, but no colour or image.
struct LimbPart {
  std::string_view name;
  int limb;  // -1 for the face box
  std::string_view image;
  double x, y, width, height;
  std::string_view crippled_image;
};
constexpr std::array<LimbPart, 7> LIMB_PARTS{{
    {"Head", 0, "Interface\\Stats\\head.dds", 0, 40, 63.75, 69, "Interface\\Stats\\head_broken.dds"},
    {"Face", -1, "", 13.88, 62.5, 36, 48, ""},
    {"Torso", 1, "Interface\\Stats\\torso.dds", -10.5, 104.5, 76.5, 96, "Interface\\Stats\\torso_broken.dds"},
    {"Left_Arm", 2, "Interface\\Stats\\left_arm.dds", 57, 104.5, 75, 39, "Interface\\Stats\\left_arm_broken.dds"},
    {"Right_Arm", 3, "Interface\\Stats\\right_arm.dds", -76.5, 100.75, 72, 40.5,
     "Interface\\Stats\\right_arm_broken.dds"},
    {"Left_Leg", 4, "Interface\\Stats\\left_leg.dds", 24.75, 169, 54, 84, "Interface\\Stats\\left_leg_broken.dds"},
    {"Right_Leg", 5, "Interface\\Stats\\right_leg.dds", -38.25, 166.75, 63, 84,
     "Interface\\Stats\\right_leg_broken.dds"},
}};

// Uncrippled parts fade in over 0.85, hold, and fade out until 5. Crippled parts blink instead
// until 4.3 and then get -16, the value they also have while the indicator is off.
void limbs(Ui& ui, TileId hud, const HudFlags& flags, const HudInput& in) {
  auto cl = ui::find_tile_from(ui, hud, "crippled_limb_indicator");
  if (!cl) return;
  const double t = in.limb_indicator_time;
  const bool show = flags[2] && in.limb_indicator_on;
  const double fade = 255 * clamp01(min_keep_first(t / 0.85, (5 - t) / 0.85));
  // A sawtooth that restarts every 255 / 470, about 0.54: at time 1 it is 470 - 255 = 215.
  // std::fmod keeps the sign of a negative time, which is why 255 is added to negative results
  // below.
  const double blink = std::fmod(470 * t, 255);
  for (const LimbPart& part : LIMB_PARTS) {
    auto c = ui::find_tile_from(ui, *cl, part.name);
    if (!c) continue;
    // The test for the limb number has to come first, since -1 cast to size_t would index far
    // outside the list.
    const bool crippled = part.limb >= 0 && in.limb_marked[static_cast<std::size_t>(part.limb)];
    ui::set_trait(ui, *c, "x", part.x);
    ui::set_trait(ui, *c, "y", part.y);
    ui::set_trait(ui, *c, "width", part.width);
    ui::set_trait(ui, *c, "height", part.height);
    ui::set_trait(ui, *c, "zoom", 75.0);
    ui::set_trait(ui, *c, "visible", 1.0);
    double alpha = 0;
    if (!show)
      alpha = crippled ? -16 : 0;
    else if (!crippled)
      alpha = fade;
    else
      alpha = t >= 4.3 ? -16 : (blink < 0 ? 255 + blink : blink);
    ui::set_trait(ui, *c, "alpha", alpha);
    if (part.limb >= 0) {
      ui::set_trait(ui, *c, "systemcolor", crippled ? 2.0 : 1.0);
      ui::set_trait_text(ui, *c, "filename", crippled ? part.crippled_image : part.image);
    }
  }
}

// Two rows may name the same group, as the player and quest icons do; the template name then tells
// their icons apart.
struct CompassGroup {
  std::string_view group;
  std::string_view template_name;
  std::string_view new_name;
  std::array<std::uint8_t, 2> kinds;  // a group of one kind repeats it
};
constexpr std::array<CompassGroup, 4> COMPASS_GROUPS{{
    {"compass_npc_icon_group", "compass_npc_icon", "compass_npc_icon", {0, 1}},
    {"compass_icon_group:0", "template_compass_icon_player", "compass_icon", {5, 5}},
    {"compass_icon_group:0", "template_compass_icon_quest", "compass_icon", {4, 4}},
    {"compass_icon_group:1", "template_compass_icon_marker", "compass_icon", {2, 3}},
}};

// Collects the icons of one template in reverse child order, the order in which compass hands out
// the markers.
std::vector<TileId> compass_icons(const Ui& ui, TileId group, std::string_view template_name) {
  std::vector<TileId> icons;
  const std::vector<TileId>& children = ui::tile_or_empty(ui, group).children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const ui::Tile& c = ui::tile_or_empty(ui, *it);
    if (auto i = ui::find_trait(c, MARK); i && ui::value_to_text(c.traits[*i].value) == template_name)
      icons.push_back(*it);
  }
  return icons;
}

// Keeps a pool of icons per row of the table: it grows to the number of matching markers, is never
// shrunk, and hides what it does not need.
void compass(Ui& ui, TileId hud, const HudInput& in) {
  auto window = ui::find_tile_from(ui, hud, "HitPoints/compass_window");
  if (!window) return;
  for (const CompassGroup& g : COMPASS_GROUPS) {
    const auto group = ui::find_tile_from(ui, *window, g.group);
    if (!group || !marked(ui, *group)) continue;
    const auto of_group = [&](const CompassMarker& m) { return m.kind == g.kinds[0] || m.kind == g.kinds[1]; };
    std::vector<TileId> icons = compass_icons(ui, *group, g.template_name);
    const auto need = static_cast<std::size_t>(std::ranges::count_if(in.compass_markers, of_group));
    if (icons.size() < need) {
      bool added = false;
      ui::GameUiHost empty_host;
      for (std::size_t n = icons.size(); n < need; ++n) {
        ui.operation_label = "add_code_tile_from_template";
        const std::string path = fmt::format("HUDMainMenu/HitPoints/compass_window/{}", g.group);
        const auto parent = ui::find_tile(ui, path);
        // If the parent or a new tile cannot be had, growing stops and the markers beyond the
        // existing icons go without one in this call.
        if (!parent) break;
        const auto made = ui::add_from_template(ui, empty_host, *parent, g.template_name, g.new_name);
        if (!made) break;
        // Without this mark compass_icons would not find the new tile, and each later call would
        // add more.
        ui::set_trait_text(ui, *made, MARK, g.template_name);
        added = true;
      }
      if (added) icons = compass_icons(ui, *group, g.template_name);
    }
    // Kept outside the loop so that each marker goes to one icon. Once it reaches the end it stays
    // there, and the remaining icons are hidden.
    auto marker = in.compass_markers.begin();
    for (TileId icon : icons) {
      marker = std::find_if(marker, in.compass_markers.end(), of_group);
      if (marker == in.compass_markers.end()) {
        ui::set_trait(ui, icon, "visible", 0.0);
        continue;
      }
      const CompassMarker& m = *marker++;
      // Only kinds 0 and 1 have their colour set here, and below they get a fixed _Distance of 1
      // instead of the marker's own.
      if (m.kind < 2) ui::set_trait(ui, icon, "systemcolor", m.kind == 1 ? 2.0 : 1.0);
      ui::set_trait(ui, icon, "_Heading", m.offset);
      ui::set_trait(ui, icon, "x", m.offset);
      ui::set_trait(ui, icon, "_Distance", m.kind >= 2 ? m.distance : 1.0);
      // Both ends of the strip count as on it. An offset outside, or one that is not finite, is
      // still written to x but hides the icon.
      const bool on_strip = std::isfinite(m.offset) && m.offset >= 0 && m.offset <= 278;
      ui::set_trait(ui, icon, "visible", on_strip ? 1.0 : 0.0);
    }
  }
}

}  // namespace

// Works out shown once for both the prompt and the subtitles, so the subtitles make room exactly
// when the prompt is up, and prompt can rely on info_prompt holding a value.
void copy_hud_values(Ui& ui, TileId hud, const HudFlags& flags, const HudInput& input) {
  const bool shown = input.info_prompt.has_value() && flags[9];
  meters(ui, hud, input);
  reticle(ui, hud, flags, input);
  prompt(ui, hud, input, shown);
  subtitles(ui, hud, input, shown);
  // With flags[12] off the pointer is left as it was. With it on, 500 rads put it at 15 + 150 =
  // 165, everything from 1000 up at 315, and a value that is not finite at 15.
  if (flags[12])
    if (auto t = ui::find_tile_from(ui, hud, "RadiationMeter/radiation_pointer"))
      ui::set_trait(ui, *t, "x", std::isfinite(input.rads) ? 15 + 0.3 * std::clamp(input.rads, 0.0, 1000.0) : 15.0);
  enemy(ui, hud, flags, input);
  needs(ui, hud, input);
  experience(ui, hud, flags, input);
  limbs(ui, hud, flags, input);
  compass(ui, hud, input);
}

}  // namespace ziz::game
