/*
 * Reads loosely typed script arguments without ever failing on their kind, and turns tiles and
 * traits into text lines or single numbers. The number readers build on each other: the optional
 * one tells a missing argument from an unreadable one, the plain one folds both into 0, and the
 * finite one also removes infinities and NaN. The dump of all menus walks each loaded menu root
 * and reuses the dump of one tile. The dump functions only build lines, and a separate function
 * sends them to the console or the log.
 */
#include "ziz/game/menus/ui_args.hpp"

#include <cmath>
#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {

std::optional<double> optional_number_arg(std::span<const script::ScriptValue> args, std::size_t i) {
  // Only an index past the end gives no value. An argument that is there but cannot be read as a
  // number gives 0, so a caller can still tell that it was passed.
  if (i >= args.size()) return std::nullopt;
  const script::ScriptValue& a = args[i];
  if (const auto* n = a.as_num()) return n->value;
  if (const auto* r = a.as_ref()) return static_cast<double>(r->id);
  if (const auto* s = a.as_str()) return ui::parse_number(s->text).value_or(0.0);
  return 0.0;
}

double number_arg(std::span<const script::ScriptValue> args, std::size_t i) {
  return optional_number_arg(args, i).value_or(0.0);
}

double finite_number_arg(std::span<const script::ScriptValue> args, std::size_t i) {
  const double v = number_arg(args, i);
  // A text such as "inf" or "NaN" parses to a non-finite number, so the check is needed for texts
  // as well as for numbers.
  return std::isfinite(v) ? v : 0.0;
}

std::string text_arg(std::span<const script::ScriptValue> args, std::size_t i) {
  if (i >= args.size()) return {};
  if (const auto* n = args[i].as_num()) return ui::value_to_text(n->value);
  if (const auto* s = args[i].as_str()) return s->text;
  return {};
}

std::vector<std::string> tile_dump_lines(const ui::Ui& ui, ui::TileId tile) {
  const ui::Tile& t = ui::tile_or_empty(ui, tile);
  std::vector<std::string> lines;
  lines.reserve(t.traits.size() + 1);
  lines.push_back(fmt::format("[ Tilename ] : {}", t.name));
  for (const ui::Trait& trait : t.traits) {
    // A text is printed as it is stored; everything else goes through its number with six
    // decimals, so the text "12" stays 12 and the number 12 becomes 12.000000.
    if (const auto* s = std::get_if<std::string>(&trait.value))
      lines.push_back(fmt::format("[ {} ] : {}", trait.name, *s));
    else
      lines.push_back(fmt::format("[ {} ] : {:.6f}", trait.name, ui::value_to_number(trait.value)));
  }
  return lines;
}

std::vector<std::string> all_menus_dump_lines(const ui::Ui& ui) {
  std::vector<std::string> lines;
  for (ui::TileId root : ui.roots) {
    if (!ui::tile_is_loaded(ui, root) || ui::tile_or_empty(ui, root).tag != "menu") continue;
    std::vector<ui::TileId> stack{root};
    while (!stack.empty()) {
      const ui::TileId t = stack.back();
      stack.pop_back();
      lines.push_back(ui::tile_path(ui, t) + ":");
      std::vector<std::string> own = tile_dump_lines(ui, t);
      lines.insert(lines.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
      const std::vector<ui::TileId>& children = ui::tile_or_empty(ui, t).children;
      // Children go on the stack in reverse, so the first child is popped next and its whole
      // subtree is listed before its siblings.
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }
  return lines;
}

void emit_dump_lines(Game& game, bool to_log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (to_log)
      log::info("telmoor::ui", line);
    else
      game.console_output.push_back(line);
  }
}

std::string trait_name_at(const ui::Ui& ui, ui::TileId tile, std::uint32_t index) {
  // `at` throws std::out_of_range when the tile has no trait of that index, so the caller must
  // pass a valid one.
  return ui::tile_or_empty(ui, tile).traits.at(index).name;
}

double element_type_code(const ui::Ui& ui, std::optional<ui::TileId> tile) {
  if (!tile) return 0;
  const std::string& tag = ui::tile_or_empty(ui, *tile).tag;
  if (tag == "rect") return 1;
  if (tag == "image") return 2;
  if (tag == "text") return 3;
  if (tag == "nif") return 4;
  if (tag == "menu") return 5;
  return 0;
}

double value_type_code(const ui::Ui& ui, std::optional<ui::TraitRef> trait) {
  if (!trait) return -1;
  const ui::Tile& t = ui::tile_or_empty(ui, trait->first);
  // The index may point past the tile's traits, for instance when the tile is gone and the empty
  // one stands in for it.
  if (trait->second >= t.traits.size()) return -1;
  const ui::Trait& tr = t.traits[trait->second];
  // Tested before the value, so a computed trait answers 3 whether its current result is a text or
  // a number.
  if (tr.program) return 3;
  return std::holds_alternative<std::string>(tr.value) ? 2 : 1;
}

double cached_trait_number(const ui::Ui& ui, std::optional<std::pair<ui::TileId, std::string>> trait) {
  if (!trait) return -999;
  const ui::Tile& t = ui::tile_or_empty(ui, trait->first);
  const auto i = ui::find_trait(t, trait->second);
  return i ? ui::value_to_number(t.traits[*i].value) : -999;
}

}  // namespace ziz::game
