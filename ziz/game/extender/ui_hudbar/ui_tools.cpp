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
  if (i < args.size() && (args[i].as_str() || args[i].as_num()))
    if (auto t = ui::find_tile(*game.ui, text_arg(args, i))) return t;
  return ui::active_tile_if_loaded(menu_ui(game).input, *game.ui);
}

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
  script::sort_unique_keys(elements);
  return script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements));
}

void set_float_multiple(Game& game, Args args) {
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
    stack.insert(stack.end(), tile.children.begin(), tile.children.end());
    if (type != 0 && element_type_code(ui, t) != static_cast<double>(type)) continue;
    if (const auto i = ui::find_trait(tile, trait)) {
      const std::string name = tile.traits[*i].name;
      ui::set_trait(ui, t, name, value);
    }
  }
}

double gradual_timer(const UiGradient& g, Args args) {
  if (number_arg(args, 1) == 0) return g.elapsed;
  const double d = std::max(g.duration, 0.0);
  if (d > 0 && !g.is_text && (g.mode == 2 || g.mode == 3)) return d - std::fmod(g.elapsed, d);
  return std::max(d - g.elapsed, 0.0);
}

}  // namespace

std::optional<CommandResult> ui_tool_command(Game& game, std::string_view n, Args args) {
  if (!UI_TOOL_NAMES.find(n)) return std::nullopt;
  ui::Ui& ui = *game.ui;
  const bool flag0 = number_arg(args, 0) != 0;
  if (n == "dumptileinfo") {
    if (const auto t = tile_or_active(game, args, 1)) emit_dump_lines(game, flag0, tile_dump_lines(ui, *t));
    return number(0);
  }
  if (n == "dumptileinfoall") {
    emit_dump_lines(game, flag0, all_menus_dump_lines(ui));
    return number(0);
  }
  if (n == "getuielementtype") return number(element_type_code(ui, tile_or_active(game, args, 0)));
  if (n == "getstringuidimensions") {
    const std::vector<double> numbers = string_dimensions(game, args);
    return number(script::new_array(game.arrays, script::ArrayKind::List, numbers_to_array_elements(numbers, 0)));
  }
  const std::string path = text_arg(args, 0);
  if (n == "dumptileinfotoarray") {
    const auto t = ui::find_tile(ui, path);
    return number(t ? dump_to_array(game, *t) : 0);
  }
  if (n == "getuivaluetype") return number(value_type_code(ui, ui::resolve_trait_path(ui, path, false)));
  if (n == "addtraittotile") {
    const auto t = ui::find_tile(ui, path);
    const std::string trait = text_arg(args, 1);
    if (!t || trim_white_space(trait).empty()) return number(0);
    ui::set_trait(ui, *t, trait, finite_number_arg(args, 2));
    return number(1);
  }
  if (n == "setuifloatmultiple") {
    set_float_multiple(game, args);
    return number(0);
  }
  if (n == "sortuilistbox") return number(sort_list_box(ui, path, text_arg(args, 1)) ? 1 : 0);
  if (n == "getuifloatgradualactivefortile") {
    const auto t = ui::find_tile(ui, path);
    return number(t && tile_has_running_gradient(menu_ui(game).ui_gradients, *t) ? 1 : 0);
  }
  if (n == "getuifloatgradualmode") return number(gradient_mode_value(running_gradient_at_path(game, path)));
  if (n == "getuifloatgradualtimer") {
    const auto g = running_gradient_at_path(game, path);
    return number(g ? gradual_timer(*g, args) : -1);
  }
  if (n == "getuifloatgradualactivefortiletrait") return number(running_gradient_at_path(game, path) ? 1 : 0);
  // setuifloatgradual, setuistringreveal
  const auto r = ui::resolve_trait_path(ui, path, false);
  if (!r) return number(0);
  const std::string trait = trait_name_at(ui, r->first, r->second);
  const Args rest = args.empty() ? args : args.subspan(1);
  if (n == "setuifloatgradual") return number(set_float_gradual(game, 0, r->first, trait, rest) ? 1 : 0);
  set_string_reveal(game, r->first, trait, rest);
  return number(1);
}

}  // namespace ziz::game
