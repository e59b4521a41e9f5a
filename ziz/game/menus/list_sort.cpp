/*
 * Reorders a list box by rewriting position traits; the order of the child tiles in the tree stays
 * as it is. The spec text is parsed into sort keys plus the names of a position and a size trait.
 * Children that are loaded and have the position trait are collected with their key values,
 * sorted, then stacked from the smallest position any of them had.
 */
#include "ziz/game/menus/list_sort.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "ziz/base/unicode.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {


// Empty pieces are kept, so the result has at least one element and parts[0] below is valid even
// for an empty spec. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t j = text.find(sep, i);
    out.push_back(text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return out;
    i = j + 1;
  }
}

// The path may lead to another tile than the one it starts from, so the value is read from the
// tile the lookup returns.
std::optional<ui::TraitValue> value_at(const ui::Ui& ui, ui::TileId tile, std::string_view path) {
  const auto r = ui::find_trait_from(ui, tile, path);
  if (!r) return std::nullopt;
  return ui::tile_or_empty(ui, r->first).traits[r->second].value;
}

}  // namespace

SortSpec parse_sort_spec(std::string_view spec) {
  SortSpec out;
  const std::vector<std::string_view> parts = split(spec, '$');
  for (std::string_view piece : split(parts[0], ',')) {
    piece = trim_white_space(piece);
    if (piece.empty()) continue;
    SortKey key;
    std::size_t i = 0;
    // Flags may come in any order and end at the first other character: "-#_value" gives a
    // descending numeric key with path "_value".
    for (; i < piece.size(); ++i) {
      if (piece[i] == '-')
        key.descending = true;
      else if (piece[i] == '#')
        key.numeric = true;
      else if (piece[i] == '@')
        key.normalized = true;
      else
        break;
    }
    key.path = std::string(trim_white_space(piece.substr(i)));
    out.keys.push_back(std::move(key));
  }
  // A blank part keeps the default: "name$$h" still positions through "_y" but takes sizes from
  // "h".
  if (parts.size() > 1 && !trim_white_space(parts[1]).empty()) out.position = std::string(trim_white_space(parts[1]));
  if (parts.size() > 2 && !trim_white_space(parts[2]).empty()) out.size = std::string(trim_white_space(parts[2]));
  return out;
}

std::string normalize_item_text(std::string_view text) {
  std::string t(trim_white_space(text));
  // Cutting one suffix can expose another, so passes repeat until nothing changes: "Ammo (12) +"
  // loses the plus first, then the count.
  for (bool changed = true; changed;) {
    changed = false;
    if (t.ends_with(')')) {
      const std::size_t open = t.rfind(" (");
      // Asks for at least one digit, because all_of accepts an empty range; "Box ()" stays whole.
      if (open != std::string::npos && open + 3 < t.size()) {
        const std::string_view digits = std::string_view(t).substr(open + 2, t.size() - open - 3);
        if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
          t = std::string(trim_white_space(std::string_view(t).substr(0, open)));
          changed = true;
        }
      }
    }
    const std::size_t before = t.size();
    while (!t.empty() && t.back() == '+') t.pop_back();
    t = std::string(trim_white_space(t));
    if (t.size() != before) changed = true;
  }
  return t;
}

bool sort_list_box(ui::Ui& ui, std::string_view list_path, std::string_view spec_text) {
  const auto list = ui::find_tile(ui, list_path);
  if (!list) return false;
  const SortSpec spec = parse_sort_spec(spec_text);
  struct Item {
    ui::TileId tile;
    std::vector<RowKey> keys;
  };
  std::vector<Item> items;
  for (ui::TileId c : ui::tile_or_empty(ui, *list).children) {
    // Skipped children keep their old position and take no room in the new layout.
    if (!ui::tile_is_loaded(ui, c) || !ui::find_trait_from(ui, c, spec.position)) continue;
    Item item{c, {}};
    for (const SortKey& k : spec.keys) {
      // A missing trait sorts as the number 0, or as the text of 0 for a text key.
      const ui::TraitValue v = value_at(ui, c, k.path).value_or(ui::TraitValue{0.0});
      if (k.numeric) {
        item.keys.emplace_back(ui::value_to_number(v));
      } else {
        std::string t = ui::value_to_text(v);
        if (k.normalized) t = normalize_item_text(t);
        item.keys.emplace_back(unicode_lowercase(t));
      }
    }
    items.push_back(std::move(item));
  }
  // True means the list was found, not that an entry moved.
  if (items.empty()) return true;
  std::vector<Direction> columns;
  for (const SortKey& k : spec.keys) columns.push_back(k.descending ? Direction::Descending : Direction::Ascending);
  // Entries with equal keys keep their order as children, so the sort has to be stable.
  std::ranges::stable_sort(items, [&](const Item& a, const Item& b) { return row_less(columns, a.keys, b.keys); });
  // NaN positions are left out of the minimum; if no finite start remains, stacking begins at 0.
  double start = INFINITY;
  for (const Item& item : items) {
    const double v = ui::value_to_number(*value_at(ui, item.tile, spec.position));
    if (!std::isnan(v)) start = std::min(start, v);
  }
  double current = std::isfinite(start) ? start : 0;
  for (const Item& item : items) {
    const auto r = ui::find_trait_from(ui, item.tile, spec.position);
    // The write goes to the tile and trait name the path resolved to, since spec.position may be a
    // path and not a bare name.
    const std::string name = ui::tile_or_empty(ui, r->first).traits[r->second].name;
    ui::set_trait(ui, r->first, name, current);
    // With a start of 10 and sizes 20, 30 and 5 the entries land at 10, 30 and 60. A missing size
    // counts as 0, so the next entry gets the same position.
    current += ui::value_to_number(value_at(ui, item.tile, spec.size).value_or(ui::TraitValue{0.0}));
  }
  return true;
}

}  // namespace ziz::game
