/*
 * Lets scripts inspect and change UI tiles: dumps, type codes, trait writes, list sorting and
 * gradual changes. The commands in ui_tool turn their arguments into a tile or a trait through the
 * helpers above them, then leave the work to shared menu functions. A path that leads nowhere is
 * no error; the command answers 0 or -1, or falls back to the active tile where tile_or_active is
 * used.
 */
#include "ziz/game/extender/ui_hudbar/ui_tools.hpp"

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/menus/hud_bars.hpp"
#include "ziz/game/menus/list_sort.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_gradient.hpp"
#include "ziz/game/menus/ui_ranges.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// A text path through `find_tile`, else the live active tile.
std::optional<ui::TileId> tile_or_active(Game& game, Args args, std::size_t i) {
  // A path that was given but finds no tile also falls through to the active tile, so a result
  // does not prove that the path was right. The result is empty only when no active tile is loaded
  // either.
  if (i < args.size() && (args[i].as_str() || args[i].as_num()))
    if (auto t = ui::find_tile(*game.ui, text_arg(args, i))) return t;
  return ui::active_tile_if_loaded(menu_ui(game).input, *game.ui);
}

// Copies the tile's name and traits into a new string-keyed script array and returns its id. An
// entity becomes its built-in number, or 0 when it is not a built-in one.
std::uint32_t dump_to_array(Game& game, ui::TileId tile) {
  const ui::Tile& t = ui::tile_or_empty(*game.ui, tile);
  std::vector<script::ArrayElement> elements;
  elements.emplace_back("Tilename", ScriptValue::str(t.name));
  for (const ui::Trait& trait : t.traits) {
    ScriptValue v = std::visit(
        Overloaded{
            [](const std::string& s) { return ScriptValue::str(s); },
            [](double n) { return ScriptValue::num(n); },
            [](const ui::Entity& e) { return ScriptValue::num(ui::is_builtin_entity(e.name).value_or(0.0)); },
        },
        trait.value);
    elements.emplace_back(trait.name, std::move(v));
  }
  // Sorting and removing duplicate keys comes last, once the name and every trait are in the list,
  // so that the map receives its keys in order and each once.
  script::sort_unique_keys(elements);
  return script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements));
}

// Sets a trait to one number on a tile and everything below it, but only where the tile already
// has that trait. An optional fourth argument limits this to one element type; 0 or no argument
// means any type.
void set_subtree_floats(Game& game, Args args) {
  ui::Ui& ui = *game.ui;
  const auto root = ui::find_tile(ui, text_arg(args, 0));
  if (!root) return;
  const std::string trait = text_arg(args, 1);
  const double value = finite_number_arg(args, 2);
  const auto filter = optional_number_arg(args, 3);
  const std::int64_t type = filter ? saturate_cast<std::int64_t>(*filter) : 0;
  std::vector<ui::TileId> stack{*root};
  while (!stack.empty()) {
    const ui::TileId t = stack.back();
    stack.pop_back();
    const ui::Tile& tile = ui::tile_or_empty(ui, t);
    // Children are pushed before the type test, so a tile the filter skips still has its subtree
    // visited.
    stack.insert(stack.end(), tile.children.begin(), tile.children.end());
    if (type != 0 && element_type_code(ui, t) != static_cast<double>(type)) continue;
    if (const auto i = ui::find_trait(tile, trait)) {
      // The name is copied because set_trait writes to the same trait list, and a reference into
      // it might not survive the call.
      const std::string name = tile.traits[*i].name;
      ui::set_trait(ui, t, name, value);
    }
  }
}

// With argument 1 equal to 0 this is the time elapsed, otherwise the time left. Modes 2 and 3
// repeat unless the gradient is a text: with duration 4 and elapsed 10, fmod gives 2, so 2 are
// left in the current round. Elsewhere the same numbers give 0, as the time left is held at 0 or
// above. The test d > 0 keeps fmod from dividing by zero.
double timer_of(const UiGradient& g, Args args) {
  if (number_arg(args, 1) == 0) return g.elapsed;
  const double d = std::max(g.duration, 0.0);
  if (d > 0 && !g.is_text && (g.mode == 2 || g.mode == 3)) return d - std::fmod(g.elapsed, d);
  return std::max(d - g.elapsed, 0.0);
}

// The trait a path names, and the arguments after the path.
struct PathTrait {
  ui::TileId tile;
  std::string trait;
  // A view into the call's arguments, so a PathTrait must not outlive the call.
  Args rest;
};

std::optional<PathTrait> trait_at_path(Game& game, Args args) {
  ui::Ui& ui = *game.ui;
  const auto r = ui::resolve_trait_path(ui, text_arg(args, 0), false);
  if (!r) return std::nullopt;
  // subspan(1) on an empty span is undefined, hence the test.
  return PathTrait{r->first, trait_name_at(ui, r->first, r->second), args.empty() ? args : args.subspan(1)};
}

}  // namespace

namespace ui_tool {

// Argument 0 is passed on as a flag for the output and the path is argument 1. The answer is 0
// whether or not a tile was found.
CommandResult dump_tile_info(Game& game, const DispatchCall& call) {
  if (const auto t = tile_or_active(game, call.args, 1))
    emit_dump_lines(game, number_arg(call.args, 0) != 0, tile_dump_lines(*game.ui, *t));
  return number(0);
}

CommandResult dump_tile_info_all(Game& game, const DispatchCall& call) {
  emit_dump_lines(game, number_arg(call.args, 0) != 0, all_menus_dump_lines(*game.ui));
  return number(0);
}

CommandResult get_element_type(Game& game, const DispatchCall& call) {
  return number(element_type_code(*game.ui, tile_or_active(game, call.args, 0)));
}

CommandResult get_string_dimensions(Game& game, const DispatchCall& call) {
  const std::vector<double> numbers = string_dimensions(game, call.args);
  return number(script::new_array(game.arrays, script::ArrayKind::List, numbers_to_array_elements(numbers, 0)));
}

// Unlike dump_tile_info, this has no fallback to the active tile: a path that finds nothing
// answers 0 in place of an array id.
CommandResult dump_tile_info_to_array(Game& game, const DispatchCall& call) {
  const auto t = ui::find_tile(*game.ui, text_arg(call.args, 0));
  return number(t ? dump_to_array(game, *t) : 0);
}

CommandResult get_value_type(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  return number(value_type_code(ui, ui::resolve_trait_path(ui, text_arg(call.args, 0), false)));
}

CommandResult add_trait_to_tile(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const auto t = ui::find_tile(ui, text_arg(call.args, 0));
  const std::string trait = text_arg(call.args, 1);
  // A name made only of white space is refused. Unlike set_float_multiple, this command does not
  // require the tile to have the trait already.
  if (!t || trim_white_space(trait).empty()) return number(0);
  ui::set_trait(ui, *t, trait, finite_number_arg(call.args, 2));
  return number(1);
}

CommandResult set_float_multiple(Game& game, const DispatchCall& call) {
  set_subtree_floats(game, call.args);
  return number(0);
}

CommandResult sort_list_box(Game& game, const DispatchCall& call) {
  // The full qualification is needed: inside ui_tool the bare name would find this command itself,
  // not the function that sorts. The two setters at the end do the same.
  return number(ziz::game::sort_list_box(*game.ui, text_arg(call.args, 0), text_arg(call.args, 1)) ? 1 : 0);
}

CommandResult gradual_active_for_tile(Game& game, const DispatchCall& call) {
  const auto t = ui::find_tile(*game.ui, text_arg(call.args, 0));
  return number(t && tile_has_running_gradient(menu_ui(game).ui_gradients, *t) ? 1 : 0);
}

CommandResult gradual_mode(Game& game, const DispatchCall& call) {
  return number(gradient_mode_value(running_gradient_at_path(game, text_arg(call.args, 0))));
}

CommandResult gradual_timer(Game& game, const DispatchCall& call) {
  const auto g = running_gradient_at_path(game, text_arg(call.args, 0));
  // -1 means no gradient is running there, which the time left can't be confused with, since it
  // never falls below 0.
  return number(g ? timer_of(*g, call.args) : -1);
}

CommandResult gradual_active_for_tile_trait(Game& game, const DispatchCall& call) {
  return number(running_gradient_at_path(game, text_arg(call.args, 0)) ? 1 : 0);
}

CommandResult set_float_gradual(Game& game, const DispatchCall& call) {
  const std::optional<PathTrait> t = trait_at_path(game, call.args);
  if (!t) return number(0);
  // rest starts after the path, so the shared function counts its arguments from 0.
  return number(ziz::game::set_float_gradual(game, 0, t->tile, t->trait, t->rest) ? 1 : 0);
}

CommandResult set_string_reveal(Game& game, const DispatchCall& call) {
  const std::optional<PathTrait> t = trait_at_path(game, call.args);
  if (!t) return number(0);
  ziz::game::set_string_reveal(game, t->tile, t->trait, t->rest);
  // The answer 1 says that the path resolved to a trait; it does not report on the reveal itself.
  return number(1);
}

}  // namespace ui_tool

}  // namespace ziz::game
