/*
 * Writes a HUD input held in the menu state into the tiles under "HUDMainMenu". A path that starts
 * at the HUD first brings the pending input in, which sets positions, visibility, alphas and texts
 * in that order. Measuring comes last because it reads the strings just written. Tiles that cannot
 * be found are skipped, so an incomplete menu still gets the rest.
 */
#include "ziz/game/menus/hud.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using ui::TileId;
using ui::Ui;

// x counts from the chosen edge or the centre, and y0 is the y on a screen 960 units high. k is
// the share of any height beyond 960 that is added: 0 keeps a tile near the top, 1 near the bottom
// and 0.5 around the middle.
struct LayoutRow {
  std::string_view element;
  enum class From : std::uint8_t { Left, Right, Centre } from;
  double x;
  double y0;
  double k;
};

using F = LayoutRow::From;
// Rows from the right have negative x: with a right edge of 1706, ActionPoints lands at 1706 - 386
// = 1320.
constexpr std::array<LayoutRow, 21> HUD_LAYOUT{{
    {"HitPoints", F::Left, 40, 803, 1},
    {"ActionPoints", F::Right, -386, 803, 1},
    {"HardcoreMode", F::Left, 190, 803, 1},
    {"SneakMeter", F::Centre, 0, 30, 0},
    {"ReticleCenter", F::Centre, -34.5, 439.5, 0.5},
    {"EnemyHealth", F::Centre, -175, 843, 1},
    {"QuestReminder", F::Left, 45, 200, 0},
    {"Messages", F::Left, 25, 55, 0},
    {"Info", F::Centre, -160, 820, 0.5},
    {"Hokeys", F::Right, -371, 483, 0.5},
    {"Region_Location", F::Left, 45, 728, 1},
    {"XPMeter", F::Right, -420, 650, 1},
    {"RadiationMeter", F::Right, -417, 30, 0},
    {"BreathMeter", F::Centre, 0, 110, 0},
    {"Explosive_positioning_rect", F::Centre, 0, 480, 0.5},
    {"crippled_limb_indicator", F::Right, -230, 130, 0},
    {"DDTIcon", F::Left, 414, 852, 1},
    {"DDTIconEnemy", F::Centre, -207, 846, 1},
    {"DDTIconEnemyAP", F::Centre, -207, 846, 1},
    {"AmmoTypeLabel", F::Right, -236, 883, 1},
    {"CNDArrows", F::Right, -253, 886, 1},
}};

// Bit 0 here stands for the two reticle and enemy rows the flags decide.
struct VisibilityRow {
  std::string_view element;
  // The number written to "visible" while the row is shown. -1 and -2 are markers that
  // apply_hud_input replaces with a value picked from the flags.
  double bit;
  // A gated row needs flags[2] as well as flags[0].
  bool gated;
};
constexpr std::array<VisibilityRow, 17> HUD_VISIBILITY{{
    {"ActionPoints", 1, true},
    {"HitPoints", 2, true},
    {"RadiationMeter", 4, true},
    {"QuestReminder", 16, false},
    {"Region_Location", 32, false},
    {"ReticleCenter", -1, false},
    {"SneakMeter", 128, false},
    {"Messages", 256, false},
    {"Info", 512, false},
    {"Subtitles", 1024, false},
    {"XPMeter", 4096, false},
    {"BreathMeter", 8192, false},
    {"crippled_limb_indicator", 32768, false},
    {"HardcoreMode", 65536, false},
    {"EnemyHealth", -2, false},
    {"AmmoTypeLabel", 1, true},
    {"CNDArrows", 1, true},
}};

double flag(bool on, double yes, double no = 0) { return on ? yes : no; }

void set_text_if(Ui& ui, TileId hud, std::string_view path, std::string_view text) {
  if (auto t = ui::find_tile_from(ui, hud, path)) ui::set_trait_text(ui, *t, "string", text);
}

}  // namespace

// Empty and blank parts are skipped, so "//HUDMainMenu/Info" is accepted, while "Info/HUDMainMenu"
// is refused at its first part.
bool path_starts_at_hud(std::string_view path) {
  std::size_t i = 0;
  // The last part ends at the size of the path, which moves i one past it and stops the loop. An
  // empty path makes one pass and gives false.
  while (i <= path.size()) {
    std::size_t j = path.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = trim_white_space(path.substr(i, j - i));
    if (!part.empty()) return iequals(part, "HUDMainMenu");
    i = j + 1;
  }
  return false;
}

// `ui_used` is set even when no input is pending.
void touch_hud_for_path(Game& game, std::string_view path) {
  if (!path_starts_at_hud(path)) return;
  menu_ui(game).ui_used = true;
  apply_pending_hud(game);
}

void apply_pending_hud(Game& game) {
  MenuUiState& state = menu_ui(game);
  if (!state.pending_hud) return;
  // The input is taken out and the slot cleared before any tile is touched, so one input is
  // applied once even if applying it leads back here.
  PendingHud pending = std::move(*state.pending_hud);
  state.pending_hud.reset();
  apply_hud_input(*game.ui, pending.flags, pending.input);
  if (pending.measure_text) measure_hud_texts(*game.ui, *pending.measure_text);
}

// Without the HUD tile nothing is written. flags[0] is the main switch: when it is off, the HUD
// tile and every row of the visibility table get 0.
void apply_hud_input(Ui& ui, const HudFlags& flags, const HudInput& input) {
  const std::optional<TileId> found = ui::find_tile(ui, "HUDMainMenu");
  if (!found) return;
  const TileId hud = *found;
  ui::set_trait(ui, hud, "visible", flag(flags[0], 1));

  const ui::Tile& screen = ui::tile_or_empty(ui, ui.screen_tile.value_or(TileId{}));
  const auto width_at = ui::find_trait(screen, "width");
  const auto height_at = ui::find_trait(screen, "height");
  if (width_at && height_at) {
    const double width = ui::value_to_number(screen.traits[*width_at].value);
    const double height = ui::value_to_number(screen.traits[*height_at].value);
    // A size that is not finite and positive skips the layout and avoids a division by zero.
    // Visibility and texts below are still written.
    if (std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0) {
      // The layout height is 960 units at scale 1 and shrinks as the scale grows: scale 2 gives
      // 480. The lower bound of 0.1 caps it at 9600.
      const double h = std::isfinite(input.ui_scale) ? 960 / std::max(input.ui_scale, 0.1) : 960;
      // The width keeps the screen's shape: 1920 by 1080 at scale 1 gives 1706.67, so right is
      // 1706 and centre 853.
      const double w = width * h / height;
      const double right = std::floor(w);
      const double centre = std::floor(w * 0.5);
      for (const LayoutRow& row : HUD_LAYOUT) {
        const auto t = ui::find_tile_from(ui, hud, row.element);
        if (!t) continue;
        const double base = row.from == F::Left ? 0 : row.from == F::Right ? right : centre;
        ui::set_trait(ui, *t, "x", base + row.x);
        // At a layout height of 480, HitPoints moves to 803 - 480 = 323, while SneakMeter with k =
        // 0 stays at 30.
        ui::set_trait(ui, *t, "y", row.y0 + row.k * (h - 960));
      }
      // Subtitles stand outside the table because only their x follows the screen.
      if (auto t = ui::find_tile_from(ui, hud, "Subtitles")) ui::set_trait(ui, *t, "x", centre - 400);
    }
  }
  if (auto t = ui::find_tile_from(ui, hud, "CNDArrows")) ui::set_trait(ui, *t, "height", 20.0);

  for (const VisibilityRow& row : HUD_VISIBILITY) {
    const auto t = ui::find_tile_from(ui, hud, row.element);
    if (!t) continue;
    double bit = row.bit;
    // The reticle gets 64 when flags[4] is on and flags[1] is off, and otherwise 0.
    if (bit == -1) bit = flags[1] ? 0 : flag(flags[4], 64);
    // EnemyHealth differs from the reticle here: flags[1] changes its value from 1 to 8 and does
    // not hide it.
    if (bit == -2) bit = flags[1] ? 8 : 1;
    const bool shown = flags[0] && (!row.gated || flags[2]);
    ui::set_trait(ui, *t, "visible", shown ? bit : 0.0);
  }

  if (auto t = ui::find_tile_from(ui, hud, "SneakMeter/sneak_nif")) ui::set_trait(ui, *t, "alpha", flag(flags[3], 255));
  for (std::string_view p : {"RadiationMeter/radiation_text", "RadiationMeter/radiation_text_value",
                             "RadiationMeter/radiation_pointer", "RadiationMeter/radiation_bracket"})
    if (auto t = ui::find_tile_from(ui, hud, p)) ui::set_trait(ui, *t, "alpha", flag(flags[12], 255));

  set_text_if(ui, hud, "RadiationMeter/radiation_text", input.radiation_text);
  set_text_if(ui, hud, "RadiationMeter/radiation_text_value", input.radiation_value_text);
  set_text_if(ui, hud, "XPMeter/XPLabel", input.xp_label_text);
  set_text_if(ui, hud, "XPMeter/XPLevelUp", input.xp_level_up_text);
  // An absent optional text leaves the tile's string as it was, unlike the four texts above, which
  // are written each time.
  if (input.sneak_text) set_text_if(ui, hud, "SneakMeter/sneak_nif", *input.sneak_text);
  if (input.shortcut_text) set_text_if(ui, hud, "Info/justify_center_hotrect/PCShortcutLabel", *input.shortcut_text);
  if (input.prompt_text) {
    // The prompt goes to both the rectangle and its button_text child; measured_text_tiles picks
    // the child for its width.
    set_text_if(ui, hud, "Info/justify_center_hotrect", *input.prompt_text);
    set_text_if(ui, hud, "Info/justify_center_hotrect/button_text", *input.prompt_text);
  }

  // The five names are looked up below HardcoreMode. The array holds pointers into `input`, which
  // outlives it.
  if (auto hardcore = ui::find_tile_from(ui, hud, "HardcoreMode")) {
    const std::array<std::pair<std::string_view, const std::string*>, 5> texts{{
        {"Dehydration", &input.dehydration_text},
        {"Hunger", &input.hunger_text},
        {"Sleep", &input.sleep_text},
        {"Rads", &input.rads_text},
        {"LMBs", &input.limbs_text},
    }};
    for (const auto& [name, text] : texts)
      if (auto t = ui::find_tile_from(ui, *hardcore, name)) ui::write_changed(ui, *t, "string", *text);
  }

  copy_hud_values(ui, hud, flags, input);
}

// Collects three fixed tiles and then the children named "text" of three parents. Under Info and
// EnemyHealth such a child must carry "_TMRHudTemplate"; under XPMeter the name is enough.
std::vector<TileId> measured_text_tiles(const Ui& ui) {
  std::vector<TileId> out;
  for (std::string_view p : {"SneakMeter/sneak_nif", "Info/justify_center_hotrect/button_text",
                             "RadiationMeter/radiation_text_value"})
    if (auto t = ui::find_tile(ui, std::string("HUDMainMenu/").append(p))) out.push_back(*t);
  for (std::string_view parent : {"Info", "EnemyHealth", "XPMeter"}) {
    const auto p = ui::find_tile(ui, std::string("HUDMainMenu/").append(parent));
    if (!p) continue;
    for (TileId c : ui::tile_or_empty(ui, *p).children) {
      if (!ui::tile_is_loaded(ui, c)) continue;
      const ui::Tile& child = ui::tile_or_empty(ui, c);
      if (child.name != "text") continue;
      if (parent != "XPMeter" && !ui::find_trait(child, "_TMRHudTemplate")) continue;
      out.push_back(c);
    }
  }
  return out;
}

// The tile list is complete before the first width is written, so the writes cannot disturb the
// search. A tile without a string keeps its width, and one without a font is measured with font 0.
void measure_hud_texts(Ui& ui, const MeasureText& measure_text) {
  for (TileId t : measured_text_tiles(ui)) {
    const ui::Tile& tile = ui::tile_or_empty(ui, t);
    const auto s = ui::find_trait(tile, "string");
    if (!s) continue;
    const std::string text = ui::value_to_text(tile.traits[*s].value);
    const auto f = ui::find_trait(tile, "font");
    const double font = f ? ui::value_to_number(tile.traits[*f].value) : 0;
    ui::set_trait(ui, t, "width", measure_text(font, text));
  }
}

}  // namespace ziz::game
