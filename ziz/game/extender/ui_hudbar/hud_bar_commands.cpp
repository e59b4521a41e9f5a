// The "hudbar" commands of table entry 86: create, change, show, query and
// destroy the calling mod's HUD bars.

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/ui_hudbar/hud_bar_commands.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/text_lists.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Reads the positions, sizes, colours and other numbers that the setters store. set_value goes to
// number_arg instead, because it has to see a non-finite input in order to refuse it.
double a(Args args, std::size_t i) { return finite_number_arg(args, i); }
std::int64_t int_arg(Args args, std::size_t i) { return code_integer(number_arg(args, i)); }
// NaN counts as set.
bool flag_arg(Args args, std::size_t i) { return number_arg(args, i) != 0; }

// These lists name the element codes a command accepts. Codes 0 to 3 index HudBar::elements and 10
// means the whole bar, so a list without 10 limits a command to single elements. Code 2 is the one
// that NO_TEXT and SHAPED leave out.
constexpr std::array<std::int64_t, 5> ALL_FIVE{0, 1, 2, 3, 10};
constexpr std::array<std::int64_t, 4> NO_TEXT{0, 1, 3, 10};
constexpr std::array<std::int64_t, 4> EACH{0, 1, 2, 3};
constexpr std::array<std::int64_t, 3> SHAPED{0, 1, 3};

// Argument 2 picks the field and argument 3 gives the value. Any axis other than 0 or 1 lands in
// rotate_axis_y, so set_rotation has to reject codes outside 0 to 2 before this runs.
void rotate(HudBarElement& e, Args x) {
  const std::int64_t axis = int_arg(x, 2);
  (axis == 0 ? e.rotate_angle : axis == 1 ? e.rotate_axis_x : e.rotate_axis_y) = a(x, 3);
}

// Builds a script list whose keys are the positions 0, 1, 2 and so on, stored as doubles. The
// values are moved out of the by-value parameter, and the result is the id of the new array.
std::uint32_t new_list(Game& game, std::vector<ScriptValue> values) {
  std::vector<script::ArrayElement> elements;
  elements.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) elements.emplace_back(static_cast<double>(i), std::move(values[i]));
  return script::new_array(game.arrays, script::ArrayKind::List, std::move(elements));
}

std::uint32_t text_list(Game& game, std::vector<std::string> t) {
  return script::new_array(game.arrays, script::ArrayKind::List, script::string_list_to_array_entries(std::move(t)));
}

// Does nothing when no tile is found at the bar's path, so it can be called for a bar that has no
// tile loaded. The path is derived from the id alone, so the bar may already be gone from the
// list.
void unload_bar_tile(Game& game, std::uint32_t id) {
  if (auto t = ui::find_tile(*game.ui, hud_bar_tile_path(id))) ui::unload_tile(*game.ui, *t);
}

// With a plugin index in argument 2, the bar of that plugin's name.
std::optional<std::size_t> bar_of_plugin(Game& game, Args args, const std::string& name) {
  // An index that resolves to a plugin is binding: if that plugin owns no bar of this name, the
  // answer is empty and the general lookup is not tried. Only a missing index, or one with no
  // plugin name behind it, reaches find_hud_bar.
  if (const auto index = optional_number_arg(args, 2))
    if (const auto plugin = plugin_name_at(game.data.plugin_names, *index)) {
      const std::vector<HudBar>& bars = menu_ui(game).hud_bars;
      for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].owner == *plugin && iequals(bars[i].name, name)) return i;
      return std::nullopt;
    }
  return find_hud_bar(game, name);
}

double create(Game& game, Args args, const std::string& name) {
  MenuUiState& st = menu_ui(game);
  const std::string mod = current_mod(game);
  // A name is taken only within one mod. A bar of the same name owned by another mod does not stop
  // the creation, and since the lookup prefers the calling mod's bar, finding a foreign one means
  // the caller has none.
  if (const auto found = find_hud_bar(game, name); found && bar_owned_by(st.hud_bars, *found, mod)) return 0;
  // The type is truncated before its range is checked: 5.9 makes a bar of
  // type 5, while a type below 0 (also -0.5) or NaN makes none.
  const double type = number_arg(args, 3);
  // Written as a negated test so that NaN, which fails every comparison, is refused along with
  // negative types and types of 6 or more.
  if (!(type >= 0 && std::trunc(type) <= 5)) return 0;
  // The counter moves only after all checks have passed, so a refused call uses up no id. Ids,
  // unlike positions in the vector, stay the same when other bars are erased, and the tile path is
  // built from them.
  st.last_hud_bar_id += 1;
  HudBar bar;
  bar.owner = mod;
  bar.name = name;
  bar.id = st.last_hud_bar_id;
  bar.bar_type = saturate_cast<std::uint8_t>(type);
  // The text element starts hidden, so it stays unseen until something turns its visible flag on.
  bar.elements[TEXT].visible = false;
  bar.x = a(args, 1);
  bar.y = a(args, 2);
  // The bar must be in the vector before the refresh, which finds it by index. The local bar is
  // moved from here and must not be read afterwards.
  st.hud_bars.push_back(std::move(bar));
  (void)refresh_hud_bar(game, st.hud_bars.size() - 1);
  return 1;
}

double show(Game& game, std::size_t i, Args args) {
  // Both results are taken before bar.shown changes. The flag in argument 1 goes only into
  // bar.shown; the fade values below follow these two results alone.
  const auto [condition_hidden, mode_hidden] = hud_bar_visibility(game, i);
  HudBar& bar = menu_ui(game).hud_bars[i];
  bar.shown = flag_arg(args, 1);
  bar.slide_target = {0, 0};
  // A failed condition sets the fade and its target to 0 together, so no fade is left to run, and
  // hidden_by_rule takes exactly the mode result, which may clear it.
  if (condition_hidden) {
    bar.fade_from_full = false;
    bar.fade = bar.fade_target = 0;
    bar.hidden_by_rule = mode_hidden;
  } else {
    // Without a failed condition the fade goes straight to 1, or to 0 when the mode hides the bar.
    // hidden_by_rule is only ever raised in this branch; when nothing hides the bar it keeps its
    // earlier value.
    bar.fade = bar.fade_target = mode_hidden ? 0 : 1;
    bar.fade_from_full = !mode_hidden;
    if (mode_hidden) bar.hidden_by_rule = true;
  }
  (void)refresh_hud_bar(game, i);
  return 1;
}

// Places the text element beside the box that encloses the other visible elements. With none
// visible the text stays where it is, but the bar is still refreshed; the answer is 0 in both
// cases.
double auto_position(Game& game, std::size_t i, Args args) {
  HudBar& bar = menu_ui(game).hud_bars[i];
  constexpr std::array<std::int64_t, 3> SHOWN{0, 1, 3};
  // Code 2 is left out so that the text's old position does not stretch the box it is about to be
  // placed against.
  const std::vector<HudBarElement> els = visible_elements(bar, SHOWN);
  if (!els.empty()) {
    const double inf = INFINITY;
    double left = inf, top = inf, right = -inf, bottom = -inf;
    // NaN coordinates are skipped, so one unset number does not spoil an edge that other elements
    // can still supply.
    const auto low = [](double& acc, double v) { if (!std::isnan(v)) acc = std::min(acc, v); };
    const auto high = [](double& acc, double v) { if (!std::isnan(v)) acc = std::max(acc, v); };
    for (const HudBarElement& e : els) {
      low(left, e.x);
      low(top, e.y);
      // A positive indent[1] replaces width and is measured from indent[0]. With x 10, indent 2
      // and 30 and width 100 the right edge is 10 + 2 + 30 = 42; with indent[1] at 0 it is 10 +
      // 100 = 110. The bottom edge chooses between indent[2] and height in the same way, but
      // without an offset.
      high(right, e.x + (e.indent[1] > 0 ? e.indent[0] + e.indent[1] : e.width));
      high(bottom, e.y + (e.indent[2] > 0 ? e.indent[2] : e.height));
    }
    HudBarElement& t = bar.elements[TEXT];
    // Mode 2 puts the text above the box, mode 1 below it, and any other number to its right.
    // Above needs the text's own height: a top of 50 and a height of 20 give y 30.
    const std::int64_t mode = int_arg(args, 1);
    if (mode == 2) {
      t.x = left;
      t.y = top - t.height;
    } else if (mode == 1) {
      t.x = left;
      t.y = bottom;
    } else {
      t.x = right;
      t.y = top;
    }
  }
  (void)refresh_hud_bar(game, i);
  return 0;
}

enum class BarValue { Value, Max, Fraction };

// Keeps value, max and fraction in step whichever of them is written. A missing bar or a
// non-finite number answers -1 and changes nothing.
double set_value(Game& game, std::optional<std::size_t> i, Args args, BarValue which) {
  const double v = number_arg(args, 1);
  if (!i || !std::isfinite(v)) return -1;
  HudBar& bar = menu_ui(game).hud_bars[*i];
  // The fraction is clamped first and value is derived from it: 0.25 with a max of 200 gives a
  // value of 50, and 1.5 gives 200. Bars of type 3 refuse this form.
  if (which == BarValue::Fraction) {
    if (bar.bar_type == 3) return -1;
    bar.fraction = std::clamp(v, 0.0, 1.0);
    bar.value = bar.fraction * bar.max;
  } else {
    if (which == BarValue::Value)
      bar.value = v;
    else
      bar.max = v;
    // Only the fraction is clamped; value and max keep what was written. A value of 80 with a max
    // of 50 stays 80 and shows as 1, and raising max to 160 later gives 0.5. The test for a max of
    // 0 avoids the division and yields an empty bar.
    bar.fraction = bar.max == 0 ? 0 : std::clamp(bar.value / bar.max, 0.0, 1.0);
  }
  (void)refresh_hud_bar(game, *i);
  return 1;
}

// The bar named by argument 0, the calling mod's own before any other's.
std::optional<std::size_t> named_bar(Game& game, Args args) { return find_hud_bar(game, text_arg(args, 0)); }

// Shared path of the plain element setters. The lookup result is passed on even when empty, so the
// answer for an unknown bar comes from apply_to_bar_elements.
CommandResult set_elements(Game& game, const DispatchCall& call, std::span<const std::int64_t> allowed,
                           ElementSetter set) {
  return number(apply_to_bar_elements(game, named_bar(game, call.args), call.args, allowed, set));
}

}  // namespace

namespace hudbar {

CommandResult get_all_bars(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  MenuUiState& st = menu_ui(game);
  const std::string mod = current_mod(game);
  // Without the flag the answer is one flat list of the calling mod's bar names. With it, the
  // answer is a list of three array ids (names, owners, owner indexes), so a script has to unpack
  // one more level.
  if (!flag_arg(args, 0)) return number(text_list(game, bar_names(bars_of_owner(st.hud_bars, mod, false))));
  const std::uint32_t names = text_list(game, bar_names(st.hud_bars));
  const std::uint32_t owners = text_list(game, bar_owners(st.hud_bars));
  const std::uint32_t indexes = new_list(game, bar_owner_indexes(st.hud_bars, game.data.plugin_names));
  return number(new_list(game, {ScriptValue::array(names), ScriptValue::array(owners), ScriptValue::array(indexes)}));
}

CommandResult destroy_all_bars(Game& game, const DispatchCall&) {
  MenuUiState& st = menu_ui(game);
  // The whole list is moved out and split, so hud_bars must get the other mods' bars back before
  // anything else reads it. The tiles are unloaded last, by the ids kept in mine.
  auto [mine, others] = partition_bars_by_owner(std::move(st.hud_bars), current_mod(game));
  st.hud_bars = std::move(others);
  for (const HudBar& b : mine) unload_bar_tile(game, b.id);
  return number(0);
}

CommandResult get_all_bars_debug_info(Game& game, const DispatchCall&) {
  emit_dump_lines(game, true, all_bar_debug_lines(menu_ui(game).hud_bars));
  return number(0);
}

CommandResult create_bar(Game& game, const DispatchCall& call) {
  return number(create(game, call.args, text_arg(call.args, 0)));
}

CommandResult get_bar_trait(Game& game, const DispatchCall& call) {
  return number(bar_code_value(game, bar_of_plugin(game, call.args, text_arg(call.args, 0)), call.args));
}

// For codes 0, 1 and 3 this reports the element's own flag, whatever the state of the bar. For
// code 10 there are three answers: 0 when the bar is not shown, -1 when it is shown but a
// condition or mode hides it, and 1 otherwise. Any other code, or an unknown bar, gives 0.
CommandResult get_bar_visible(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const auto i = bar_of_plugin(game, args, text_arg(args, 0));
  if (!i) return number(0);
  const std::int64_t c = int_arg(args, 1);
  const HudBar& bar = menu_ui(game).hud_bars[*i];
  if (c == 0 || c == 1 || c == 3) return number(bar.elements[static_cast<std::size_t>(c)].visible ? 1 : 0);
  if (c != 10) return number(0);
  if (!bar.shown) return number(0);
  const auto [condition_hidden, mode_hidden] = hud_bar_visibility(game, *i);
  return number(condition_hidden || mode_hidden ? -1 : 1);
}

CommandResult set_alpha(Game& game, const DispatchCall& call) {
  return set_elements(game, call, NO_TEXT, [](HudBarElement& e, Args x) { e.alpha = a(x, 2); });
}
CommandResult set_depth(Game& game, const DispatchCall& call) {
  return set_elements(game, call, NO_TEXT, [](HudBarElement& e, Args x) { e.depth = a(x, 2); });
}
// Writes only indent[0], the offset that auto_position adds to indent[1] when it looks for the
// right edge.
CommandResult set_indent(Game& game, const DispatchCall& call) {
  return set_elements(game, call, NO_TEXT, [](HudBarElement& e, Args x) { e.indent[0] = a(x, 2); });
}
CommandResult set_visible(Game& game, const DispatchCall& call) {
  return set_elements(game, call, NO_TEXT, [](HudBarElement& e, Args x) { e.visible = a(x, 2) != 0; });
}
CommandResult set_color(Game& game, const DispatchCall& call) {
  return set_elements(game, call, ALL_FIVE,
                      [](HudBarElement& e, Args x) { e.color = std::array{a(x, 2), a(x, 3), a(x, 4)}; });
}
CommandResult set_zoom(Game& game, const DispatchCall& call) {
  return set_elements(game, call, ALL_FIVE, [](HudBarElement& e, Args x) { e.zoom = a(x, 2); });
}
CommandResult set_system_color(Game& game, const DispatchCall& call) {
  return set_elements(game, call, EACH, [](HudBarElement& e, Args x) { e.system_color = a(x, 2); });
}
CommandResult set_size(Game& game, const DispatchCall& call) {
  return set_elements(game, call, SHAPED, [](HudBarElement& e, Args x) {
    e.width = a(x, 2);
    e.height = a(x, 3);
  });
}
// Leaves width and height alone and fills indent[1] and indent[2], which auto_position prefers
// over them when they are above 0. Writing 0 here makes the set_size numbers count again.
CommandResult set_size_alt(Game& game, const DispatchCall& call) {
  return set_elements(game, call, SHAPED, [](HudBarElement& e, Args x) {
    e.indent[1] = a(x, 2);
    e.indent[2] = a(x, 3);
  });
}
CommandResult set_texture(Game& game, const DispatchCall& call) {
  return set_elements(game, call, SHAPED, [](HudBarElement& e, Args x) { e.filename = text_arg(x, 2); });
}

// Element 10 is the bar itself: it moves as a whole.
CommandResult set_pos(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::size_t> i = named_bar(game, args);
  // The size test keeps a call without an element code out of this branch. Such a call, like one
  // for an unknown bar, goes on to apply_to_bar_elements with the single-element list.
  if (i && args.size() >= 2 && int_arg(args, 1) == 10) {
    HudBar& bar = menu_ui(game).hud_bars[*i];
    bar.x = a(args, 2);
    bar.y = a(args, 3);
    (void)refresh_hud_bar(game, *i);
    return number(1);
  }
  return number(apply_to_bar_elements(game, i, args, EACH, [](HudBarElement& e, Args x) {
    e.x = a(x, 2);
    e.y = a(x, 3);
  }));
}

CommandResult set_rotation(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  const std::int64_t axis = int_arg(call.args, 2);
  // The axis is checked before the setter runs, because rotate itself would treat 3 or -1 as the y
  // axis.
  if (axis < 0 || axis > 2) return number(-1);
  return number(apply_to_bar_elements(game, i, call.args, ALL_FIVE, rotate));
}

CommandResult bar_exists(Game& game, const DispatchCall& call) { return number(named_bar(game, call.args) ? 1 : 0); }

CommandResult destroy_bar(Game& game, const DispatchCall& call) {
  if (const std::optional<std::size_t> i = named_bar(game, call.args)) {
    std::vector<HudBar>& bars = menu_ui(game).hud_bars;
    // The id is copied before the erase, since the later bars then slide down: with ids 4, 7 and
    // 9, erasing index 1 leaves 9 in that place, and reading the id there would unload the wrong
    // tile.
    const std::uint32_t id = bars[*i].id;
    bars.erase(bars.begin() + static_cast<std::ptrdiff_t>(*i));
    unload_bar_tile(game, id);
  }
  return number(0);
}

CommandResult show_bar(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  return number(i ? show(game, *i, call.args) : 0);
}

CommandResult set_value_float(Game& game, const DispatchCall& call) {
  return number(set_value(game, named_bar(game, call.args), call.args, BarValue::Value));
}
CommandResult set_value_max(Game& game, const DispatchCall& call) {
  return number(set_value(game, named_bar(game, call.args), call.args, BarValue::Max));
}
CommandResult set_value_percentage(Game& game, const DispatchCall& call) {
  return number(set_value(game, named_bar(game, call.args), call.args, BarValue::Fraction));
}

// Code 10 gives the path of the bar's tile, and codes 0 to 3 add a slash and the element's name.
// The path is put together from the id without checking that a tile exists there; an unknown bar
// or code gives an empty string.
CommandResult get_element_ui_path(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  if (!i) return CommandResult{ScriptValue::str("")};
  const std::int64_t c = int_arg(call.args, 1);
  const std::string path = hud_bar_tile_path(menu_ui(game).hud_bars[*i].id);
  if (c == 10) return CommandResult{ScriptValue::str(path)};
  if (c >= 0 && c <= 3)
    return CommandResult{ScriptValue::str(path + "/" + HUD_BAR_ELEMENT_NAMES[static_cast<std::size_t>(c)])};
  return CommandResult{ScriptValue::str("")};
}

CommandResult get_debug_info(Game& game, const DispatchCall& call) {
  if (const std::optional<std::size_t> i = named_bar(game, call.args))
    emit_dump_lines(game, true, hud_bar_debug_line(menu_ui(game).hud_bars[*i]));
  return number(0);
}

CommandResult set_auto_pos(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  return number(i ? auto_position(game, *i, call.args) : 0);
}

CommandResult set_meter_trait(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::size_t> i = named_bar(game, args);
  if (!i) return number(-1);
  const std::int64_t k = int_arg(args, 1);
  // The range check comes before the cast to an unsigned index, so a negative code cannot turn
  // into a huge one. Codes 0 to 6 are accepted.
  if (k < 0 || k > 6) return number(-1);
  menu_ui(game).hud_bars[*i].type_params[static_cast<std::size_t>(k)] = a(args, 2);
  (void)refresh_hud_bar(game, *i);
  return number(1);
}

CommandResult set_text_string(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::size_t> i = named_bar(game, args);
  if (!i) return number(-1);
  const std::int64_t k = int_arg(args, 1);
  if (k < 0 || k > 2) return number(-1);
  menu_ui(game).hud_bars[*i].texts[static_cast<std::size_t>(k)] = text_arg(args, 2);
  (void)refresh_hud_bar(game, *i);
  return number(1);
}

CommandResult set_text_trait(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::size_t> i = named_bar(game, args);
  if (!i) return number(-1);
  const std::int64_t which = code_integer(a(args, 2));
  // Argument 1 must be 0 and argument 2 chooses the field: 0 for font, 1 for justify. Everything
  // is checked before the element is touched.
  if (int_arg(args, 1) != 0 || (which != 0 && which != 1)) return number(-1);
  HudBarElement& text = menu_ui(game).hud_bars[*i].elements[TEXT];
  (which == 0 ? text.font : text.justify) = a(args, 3);
  (void)refresh_hud_bar(game, *i);
  return number(1);
}

CommandResult set_bar_trait(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  if (!i) return number(-1);
  // Any integer code is accepted, and writing a code again replaces its number. Unlike the meter
  // and text setters, this one does not refresh the bar.
  menu_ui(game).hud_bars[*i].codes.insert_or_assign(int_arg(call.args, 1), a(call.args, 2));
  return number(1);
}

namespace {

// The form of argument 1 becomes the bar's item or item list; none clears it.
CommandResult set_form(Game& game, const DispatchCall& call, std::optional<FormId> HudBar::*field) {
  const std::optional<std::size_t> i = named_bar(game, call.args);
  if (!i) return number(-1);
  // Starts empty and is filled only by a reference with a non-zero id. A missing argument, a value
  // of another kind or a null form therefore clears the field, and the answer is still 1.
  std::optional<FormId> form;
  if (call.args.size() > 1)
    if (const auto* r = call.args[1].as_ref(); r && r->id != 0) form = r->id;
  menu_ui(game).hud_bars[*i].*field = form;
  return number(1);
}

}  // namespace

CommandResult set_item(Game& game, const DispatchCall& call) { return set_form(game, call, &HudBar::item); }
CommandResult set_form_list(Game& game, const DispatchCall& call) {
  return set_form(game, call, &HudBar::item_list);
}

}  // namespace hudbar

}  // namespace ziz::game
