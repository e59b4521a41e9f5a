/*
 * Reaches tiles under "StartMenu/MCM" by counting loaded children from 1, then follows a
 * slash-separated path whose last piece names a trait. The commands share that lookup: the single
 * get and set use an option and a sub-option number, the mass set walks a range of sub-options,
 * and the mod list commands use the children of item 5. Setters answer 0 whether or not the target
 * was found, so a script cannot tell a miss from a success.
 */
#include "ziz/game/extender/ui_functions/mcm_commands.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;
using answers::number;

std::int64_t ui_int(Args args, std::size_t i) { return saturate_cast<std::int64_t>(ui_number_arg(args, i)); }

// The n-th loaded child (from 1); the tile itself for n below 1.
std::optional<ui::TileId> numbered_child(const ui::Ui& ui, ui::TileId tile, std::int64_t n) {
  // Lets a script name the outer tile itself: numbers 0 and 0 with the path "x" read the trait x
  // of MCM.
  if (n <= 0) return tile;
  std::int64_t seen = 0;
  for (ui::TileId c : ui::tile_or_empty(ui, tile).children)
    if (ui::tile_is_loaded(ui, c) && ++seen == n) return c;
  return std::nullopt;
}

// Without a sub the search ends at the item; a sub of 0 ends there too, by the rule for numbers
// below 1.
std::optional<ui::TileId> mcm_item(const ui::Ui& ui, std::int64_t item, std::optional<std::int64_t> sub) {
  auto t = ui::find_tile(ui, "StartMenu/MCM");
  if (t) t = numbered_child(ui, *t, item);
  if (t && sub) t = numbered_child(ui, *t, *sub);
  return t;
}

struct Target {
  ui::TileId tile;
  std::string trait;
};

// Descends by the first loaded child whose name matches, ignoring case. The last piece becomes the
// trait name without a check that the tile has such a trait; the callers deal with a missing one.
std::optional<Target> relative_trait_target(const ui::Ui& ui, ui::TileId tile, std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i <= path.size();) {
    std::size_t j = path.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = path.size();
    // Empty pieces are dropped, so "/text//width" gives the same two pieces as "text/width".
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  if (parts.empty()) return std::nullopt;
  for (std::size_t p = 0; p + 1 < parts.size(); ++p) {
    std::optional<ui::TileId> next;
    for (ui::TileId c : ui::tile_or_empty(ui, tile).children)
      if (ui::tile_is_loaded(ui, c) && iequals(ui::tile_or_empty(ui, c).name, parts[p])) {
        next = c;
        break;
      }
    if (!next) return std::nullopt;
    tile = *next;
  }
  return Target{tile, std::string(parts.back())};
}

std::optional<Target> mcm_item_target(const ui::Ui& ui, Args args) {
  const auto t = mcm_item(ui, ui_int(args, 0), ui_int(args, 1));
  if (!t) return std::nullopt;
  return relative_trait_target(ui, *t, text_arg(args, 2));
}

void mcm_mass_set(ui::Ui& ui, Args args, const ui::TraitValue& value) {
  const auto item = mcm_item(ui, ui_int(args, 0), std::nullopt);
  if (!item) return;
  const std::int64_t first = ui_int(args, 1), last = ui_int(args, 2);
  const std::int64_t start = first < 2 ? 1 : first;
  const std::string path = text_arg(args, 3);
  // Sub-items start..last in one walk over the loaded children; the walk
  // ends with them, as a count that finds no sub-item ends the set.
  const std::vector<ui::TileId> children = ui::tile_or_empty(ui, *item).children;
  std::int64_t number = 0;
  for (ui::TileId c : children) {
    // Tested before the next child is counted, so last is inclusive and a last below 1 sets
    // nothing.
    if (number >= last) return;
    // The count goes up for loaded children alone, before the comparison with start. A range of 2
    // to 5 over three loaded children passes the first by and tries the second and third.
    if (!ui::tile_is_loaded(ui, c) || ++number < start) continue;
    if (const auto t = relative_trait_target(ui, c, path)) ui::set_existing_trait(ui, t->tile, t->trait, value);
  }
}

// The option's trait gets argument 3, when the option is there.
void set_item_trait(ui::Ui& ui, Args args, ui::TraitValue value) {
  if (const auto t = mcm_item_target(ui, args)) ui::set_existing_trait(ui, t->tile, t->trait, std::move(value));
}

}  // namespace

namespace mcm {

CommandResult get_float(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const auto t = mcm_item_target(ui, call.args);
  return CommandResult{ScriptValue::num(t ? ui::trait_number(ui, t->tile, t->trait).value_or(0.0) : 0.0)};
}

CommandResult set_float(Game& game, const DispatchCall& call) {
  set_item_trait(*game.ui, call.args, ui::TraitValue{ui_number_arg(call.args, 3)});
  return number(0);
}

CommandResult set_string(Game& game, const DispatchCall& call) {
  set_item_trait(*game.ui, call.args, ui::TraitValue{text_arg(call.args, 3)});
  return number(0);
}

CommandResult set_float_mass(Game& game, const DispatchCall& call) {
  mcm_mass_set(*game.ui, call.args, ui_number_arg(call.args, 4));
  return number(0);
}

CommandResult set_string_mass(Game& game, const DispatchCall& call) {
  mcm_mass_set(*game.ui, call.args, text_arg(call.args, 4));
  return number(0);
}

CommandResult set_mod_list(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const Args args = call.args;
  // Stays empty unless argument 4 is a form reference, and is written to the row even then, which
  // clears the old name.
  std::string text;
  if (args.size() > 4)
    if (const auto* r = args[4].as_ref()) text = form_display_name(game, r->id);
  const std::int64_t r = ui_int(args, 0);
  // Rows 24 to 33 belong to list 2 of get_list_width and are not written here.
  if (r < 1 || r > 23) return number(0);
  const auto row = mcm_item(ui, 5, r);
  if (!row) return number(0);
  if (const auto t = relative_trait_target(ui, *row, "text/string"))
    ui::set_existing_trait(ui, t->tile, t->trait, text);
  ui::set_existing_trait(ui, *row, "_enable", ui_number_arg(args, 1));
  ui::set_existing_trait(ui, *row, "_modIndex", ui_number_arg(args, 2));
  ui::set_existing_trait(ui, *row, "_modIndex2", ui_number_arg(args, 3));
  return number(0);
}

CommandResult get_list_width(Game& game, const DispatchCall& call) {
  ui::Ui& ui = *game.ui;
  const std::int64_t list = ui_int(call.args, 0), r = ui_int(call.args, 1);
  // Both lists lie one after the other under item 5, so list 2 row 10 is child 33. Zero marks a
  // pair out of range and must not reach mcm_item, where it would mean the item itself.
  std::int64_t row_number = 0;
  if (list == 1 && r >= 1 && r <= 23) row_number = r;
  if (list == 2 && r >= 1 && r <= 10) row_number = r + 23;
  if (row_number == 0) return number(0);
  const auto row = mcm_item(ui, 5, row_number);
  const auto t = row ? relative_trait_target(ui, *row, "text/width") : std::nullopt;
  return CommandResult{ScriptValue::num(t ? ui::trait_number(ui, t->tile, t->trait).value_or(0.0) : 0.0)};
}

}  // namespace mcm

}  // namespace ziz::game
