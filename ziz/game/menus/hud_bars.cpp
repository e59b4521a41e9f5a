/*
 * Keeps mod HUD bars as plain records in the menu state and draws them from there. A script's bar
 * is found by name and owner, a setter changes its stored elements, and refresh_hud_bar then
 * copies the record into tiles, creating them when absent. Filled meter sizes, texts and slide
 * offsets are worked out for each draw and not stored back, so the record keeps the full sizes.
 * Bars are passed around as indexes into the list, which hold only while it keeps its order.
 */
#include "ziz/game/menus/hud_bars.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {

// Empty when the calling source has no name; find_hud_bar then accepts a bar of any owner.
std::string current_mod(const Game& game) { return game.calling_source.name.value_or(std::string()); }

// A plain cast of a double outside the integer's range is undefined, and codes come from script
// numbers, so they pass through here.
std::int64_t code_integer(double v) { return saturate_cast<std::int64_t>(v); }

// Names match without case but owners must match exactly. The first match in list order wins.
std::optional<std::size_t> find_hud_bar(Game& game, std::string_view name) {
  const std::string mod = current_mod(game);
  const std::vector<HudBar>& bars = menu_ui(game).hud_bars;
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (iequals(bars[i].name, name) && (mod.empty() || bars[i].owner == mod)) return i;
  return std::nullopt;
}

namespace {

// A code that was never set gives nullopt, which equals no number, so comparisons such as
// code(bar, 25) == 1 are simply false for it.
std::optional<std::int64_t> code(const HudBar& bar, std::int64_t c) {
  auto it = bar.codes.find(c);
  if (it == bar.codes.end()) return std::nullopt;
  return code_integer(it->second);
}

bool contains(std::span<const FormId> forms, FormId id) { return std::ranges::find(forms, id) != forms.end(); }

}  // namespace

// False unless code 25 is 1. A single item takes precedence: when one is set, the item list is not
// looked at.
bool hud_bar_item_check(const Game& game, const HudBar& bar, std::span<const FormId> player_forms) {
  if (code(bar, 25) != 1) return false;
  if (bar.item) return contains(player_forms, *bar.item);
  if (bar.item_list)
    return std::ranges::any_of(form_list_members(game, *bar.item_list),
                               [&](FormId m) { return contains(player_forms, m); });
  return false;
}

// Gives two separate reasons to hide: the first from the player's condition, the second from the
// menu and camera mode. Both are worked out in full, so a caller can tell them apart.
std::pair<bool, bool> hud_bar_rules(const HudBar& bar, const PlayerHudStatus& s, bool item_check) {
  // A code of 1 hides the bar while the state holds and 2 hides it while it does not. With code 22
  // at 2, a bar shows only while sneaking, as far as this rule goes.
  const auto either = [&](std::int64_t c, bool state) -> bool {
    const auto v = code(bar, c);
    return (v == 1 && state) || (v == 2 && !state);
  };
  bool condition_hidden = false;
  if (code(bar, 21) == 1 && s.movement_disabled != 0)
    condition_hidden = true;
  else if (either(22, s.sneaking) || either(23, s.in_combat) || either(24, s.aiming))
    condition_hidden = true;
  else if (code(bar, 25) == 1 && !item_check)
    condition_hidden = true;
  else if (const auto v = code(bar, 26))
    condition_hidden = *v == 1 ? s.weapon_out : *v == 2 ? !s.weapon_out : false;

  bool mode_hidden = false;
  if (either(0, s.in_menu))
    mode_hidden = true;
  else if (const auto v = code(bar, 27))
    mode_hidden = *v == 1 ? !s.first_person : *v == 2 ? s.first_person : false;
  return {condition_hidden, mode_hidden};
}

// The index must be in range, as it is not checked.
std::pair<bool, bool> hud_bar_visibility(Game& game, std::size_t index) {
  const PlayerHudStatus status = player_hud_status(game);
  const HudBar& bar = menu_ui(game).hud_bars[index];
  return hud_bar_rules(bar, status, hud_bar_item_check(game, bar, status.equipped));
}

// Moves from a starting offset to slide_target in step with the fade. With fade_from_full off,
// code 42 at 1 and code 43 at 50, the start is x = 50; a fade of 0.5 towards 1 with a target of 0
// gives x = 25.
std::pair<double, double> hud_bar_offset(const HudBar& bar) {
  double bx = 0, by = 0, lo = 1;
  if (!bar.fade_from_full) {
    lo = 0;
    const double distance = bar.codes.contains(43) ? bar.codes.at(43) : 0;
    const auto dir = code(bar, 42);
    if (dir == 1) bx = distance;
    if (dir == 2) by = distance;
  }
  const double hi = bar.fade_target;
  // Equal ends would divide by zero. A bar with the default fade fields returns here with no
  // offset.
  if (hi == lo) return {bx, by};
  const double t = std::clamp((bar.fade - lo) / (hi - lo), 0.0, 1.0);
  return {bx + t * (bar.slide_target[0] - bx), by + t * (bar.slide_target[1] - by)};
}

// Works on a copy, because scaling the stored size would shrink it again at each draw.
HudBarElement meter_with_value(const HudBar& bar) {
  HudBarElement m = bar.elements[METER];
  const double f = bar.fraction;
  const double least = m.indent[0];
  const auto& p = bar.type_params;
  switch (bar.bar_type) {
    // The least length stays visible at fraction 0: width 200 with least 20 at fraction 0.5 gives
    // 180 * 0.5 + 20 = 110.
    case 0: m.width = std::max(m.width - least, 0.0) * f + least; break;
    case 1: m.height = std::max(m.height - least, 0.0) * f + least; break;
    case 2: m.alpha = p[0] + (p[1] - p[0]) * f; break;
    case 5:
      // This type uses its own ranges and ignores the element's size: from 10 to 50 at fraction
      // 0.25 gives 20.
      m.width = p[3] + (p[4] - p[3]) * f;
      m.height = p[5] + (p[6] - p[5]) * f;
      break;
    default: break;
  }
  return m;
}

// Types 3 and 4 build the text from numbers and append texts[1] and texts[2]; other types show
// texts[0]. A nonzero type_params[2] adds the maximum after a slash.
std::string hud_bar_text(const HudBar& bar) {
  if (bar.bar_type == 3) {
    std::string t = ui::value_to_text(bar.value);
    if (bar.type_params[2] != 0) t += "/" + ui::value_to_text(bar.max);
    return t + bar.texts[1] + bar.texts[2];
  }
  // The fraction is rounded to a whole percent, so 0.256 becomes 26.
  if (bar.bar_type == 4) return ui::value_to_text(std::round(bar.fraction * 100)) + bar.texts[1] + bar.texts[2];
  return bar.texts[0];
}

std::string hud_bar_tile_path(std::uint32_t id) { return fmt::format("{}/TMRHudBar{}", "HUDMainMenu", id); }

// False means the bar's tile could not be created or found. Absent child elements are skipped and
// do not count as failure.
bool refresh_hud_bar(Game& game, std::size_t index) {
  MenuUiState& state = menu_ui(game);
  // A copy, so the values written do not depend on the list staying put while the tile tree
  // changes.
  const HudBar bar = state.hud_bars[index];
  ui::Ui& ui = *game.ui;
  const std::string path = hud_bar_tile_path(bar.id);
  // The tile is looked up at each draw and its id is not kept, so a bar whose tile has gone is
  // built again.
  std::optional<ui::TileId> tile = ui::find_tile(ui, path);
  if (!tile) {
    const std::string xml = fmt::format(
        "<rect name=\"TMRHudBar{}\"> <locus> &true; </locus> <image name=\"Meter\"> </image> <image "
        "name=\"Frame\"> </image> <text name=\"Text\"> </text> <image name=\"ImageEx\"> </image> </rect>",
        bar.id);
    // Stands in when the menu state has no host of its own.
    ui::GameUiHost fresh;
    if (!ui::inject_text(ui, state.ui_host ? *state.ui_host : fresh, "HUDMainMenu", xml)) return false;
    tile = ui::find_tile(ui, path);
    if (!tile) return false;
  }
  const auto [dx, dy] = hud_bar_offset(bar);
  ui::set_trait(ui, *tile, "x", bar.x + dx);
  ui::set_trait(ui, *tile, "y", bar.y + dy);
  ui::set_trait(ui, *tile, "visible", bar.shown && bar.fade > 0 ? 1.0 : 0.0);
  // e indexes both the stored elements and HUD_BAR_ELEMENT_NAMES, so the two must keep the order
  // of HudBarPart.
  for (std::size_t e = 0; e < 4; ++e) {
    const std::string_view name = HUD_BAR_ELEMENT_NAMES[e];
    std::optional<ui::TileId> child;
    for (ui::TileId c : ui::tile_or_empty(ui, *tile).children)
      if (ui::tile_or_empty(ui, c).name == name) {
        child = c;
        break;
      }
    if (!child) continue;
    const HudBarElement el = e == METER ? meter_with_value(bar) : bar.elements[e];
    const bool text = e == TEXT;
    const auto put = [&](std::string_view trait, double v) { ui::set_trait(ui, *child, trait, v); };
    put("x", el.x);
    put("y", el.y);
    // A text size of 0 means not set, so the trait is left alone and not forced to 0.
    if (!text || el.width > 0) put("width", el.width);
    if (!text || el.height > 0) put("height", el.height);
    // The fade scales the element's own alpha: 255 at fade 0.5 gives 127.5.
    put("alpha", el.alpha * bar.fade);
    put("depth", el.depth);
    put("visible", el.visible ? 1 : 0);
    put("systemcolor", el.system_color);
    // A zero is written only where the trait already exists. That clears an earlier rotation
    // without adding rotation traits to tiles that never had one.
    for (auto [trait, v] : {std::pair{"rotateangle", el.rotate_angle}, {"rotateaxisx", el.rotate_axis_x},
                            {"rotateaxisy", el.rotate_axis_y}})
      if (v != 0 || ui::find_trait(ui::tile_or_empty(ui, *child), trait)) put(trait, v);
    if (el.zoom) put("zoom", *el.zoom);
    if (el.color) {
      put("red", (*el.color)[0]);
      put("green", (*el.color)[1]);
      put("blue", (*el.color)[2]);
    }
    if (text) {
      ui::set_trait(ui, *child, "string", hud_bar_text(bar));
      if (el.font) put("font", *el.font);
      if (el.justify) {
        // Numbers outside 1 to 3 leave the alignment unchanged.
        const std::int64_t j = code_integer(*el.justify);
        if (j >= 1 && j <= 3)
          ui::set_trait(ui, *child, "justify", ui::Entity{j == 1 ? "right" : j == 2 ? "center" : "left"});
      }
    } else if (!el.filename.empty()) {
      // An empty filename skips this, so the tile keeps the image it has.
      ui::set_trait(ui, *child, "filename", el.filename);
    }
  }
  return true;
}

std::vector<std::string> hud_bar_debug_line(const HudBar& bar) {
  return {fmt::format("HUD bar {} of {}: type {}, at {} {}, shown {}, value {} of {} ({}), tile {}", bar.name,
                      bar.owner, bar.bar_type, shortest_text(bar.x), shortest_text(bar.y),
                      bar.shown ? "true" : "false", shortest_text(bar.value), shortest_text(bar.max),
                      shortest_text(bar.fraction), hud_bar_tile_path(bar.id))};
}

// Gives -1 without a bar or for a code not in `allowed`, and 1 after a change. The entries of
// `allowed` other than 10 must be 0 to 3, since they index the elements directly.
double apply_to_bar_elements(Game& game, std::optional<std::size_t> bar, std::span<const script::ScriptValue> args,
                             std::span<const std::int64_t> allowed, ElementSetter setter) {
  if (!bar) return -1;
  // Without a second argument the code is 0, the meter.
  const std::int64_t c = args.size() < 2 ? 0 : code_integer(number_arg(args, 1));
  std::vector<std::int64_t> selected;
  const bool allows = std::ranges::find(allowed, c) != allowed.end();
  if (!allows) return -1;
  // 10 stands for the other allowed codes and is left out of the selection, because it is no
  // element index itself.
  if (c == 10) {
    for (std::int64_t a : allowed)
      if (a != 10) selected.push_back(a);
  } else {
    selected.push_back(c);
  }
  HudBar& b = menu_ui(game).hud_bars[*bar];
  for (std::int64_t e : selected) setter(b.elements[static_cast<std::size_t>(e)], args);
  (void)refresh_hud_bar(game, *bar);
  // A failed redraw still gives 1, as the new values are already stored for the next one.
  return 1;
}

// An unset code reads as 0, except code 2, which reads as 0.1. A missing bar gives 0 for that code
// too.
double bar_code_value(Game& game, std::optional<std::size_t> bar, std::span<const script::ScriptValue> args) {
  if (!bar) return 0;
  const std::int64_t c = args.size() < 2 ? 0 : code_integer(number_arg(args, 1));
  const HudBar& b = menu_ui(game).hud_bars[*bar];
  if (auto it = b.codes.find(c); it != b.codes.end()) return it->second;
  return c == 2 ? 0.1 : 0;
}

bool bar_owned_by(std::span<const HudBar> bars, std::size_t index, std::string_view owner) {
  return bars[index].owner == owner;
}

// Takes the list by value so that bars can be moved out of it. Both halves keep their order, with
// the owner's bars first in the pair.
std::pair<std::vector<HudBar>, std::vector<HudBar>> partition_bars_by_owner(std::vector<HudBar> bars,
                                                                            std::string_view owner) {
  std::pair<std::vector<HudBar>, std::vector<HudBar>> out;
  for (HudBar& b : bars) (b.owner == owner ? out.first : out.second).push_back(std::move(b));
  return out;
}

std::vector<HudBar> bars_of_owner(std::span<const HudBar> bars, std::string_view owner, bool all) {
  std::vector<HudBar> out;
  for (const HudBar& b : bars)
    if (all || b.owner == owner) out.push_back(b);
  return out;
}

// Codes outside 0 to 3 are dropped before indexing. The result follows the order of `codes`, and a
// repeated code gives its element twice.
std::vector<HudBarElement> visible_elements(const HudBar& bar, std::span<const std::int64_t> codes) {
  std::vector<HudBarElement> out;
  for (std::int64_t c : codes)
    if (c >= 0 && c < 4 && bar.elements[static_cast<std::size_t>(c)].visible)
      out.push_back(bar.elements[static_cast<std::size_t>(c)]);
  return out;
}

std::vector<std::string> all_bar_debug_lines(std::span<const HudBar> bars) {
  std::vector<std::string> out;
  // front() is valid because hud_bar_debug_line returns exactly one line.
  for (const HudBar& b : bars) out.push_back(hud_bar_debug_line(b).front());
  return out;
}

std::vector<std::string> bar_names(std::span<const HudBar> bars) {
  std::vector<std::string> out;
  for (const HudBar& b : bars) out.push_back(b.name);
  return out;
}

std::vector<std::string> bar_owners(std::span<const HudBar> bars) {
  std::vector<std::string> out;
  for (const HudBar& b : bars) out.push_back(b.owner);
  return out;
}

// Gives one number for each bar in the same order, so results line up with bar_names. An owner
// that is not among the plugins gives -1 and keeps its place.
std::vector<script::ScriptValue> bar_owner_indexes(std::span<const HudBar> bars,
                                                   std::span<const std::string> plugin_names) {
  std::vector<script::ScriptValue> out;
  for (const HudBar& b : bars) {
    auto it = std::ranges::find_if(plugin_names, [&](const std::string& p) { return iequals(p, b.owner); });
    out.push_back(script::ScriptValue::num(it == plugin_names.end() ? -1.0
                                                                    : static_cast<double>(it - plugin_names.begin())));
  }
  return out;
}

std::optional<std::string> plugin_name_at(std::span<const std::string> plugin_names, double index) {
  // NaN and negative numbers select entry 0, so -3 gives the first plugin. An index past the end
  // gives nullopt, as does an empty list.
  const double v = std::isnan(index) ? 0 : std::max(index, 0.0);
  const std::uint64_t i = saturate_cast<std::uint64_t>(v);
  if (i >= plugin_names.size()) return std::nullopt;
  return ascii_lowercase(plugin_names[i]);
}

}  // namespace ziz::game
