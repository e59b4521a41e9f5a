/*
 * Keeps a small table of projections, keyed by reference and lower-cased name, in step with the
 * menu tile tree. A registration passes its argument checks, synchronises the table so that stale
 * entries no longer count against the limits, then removes, keeps or replaces one entry. A refused
 * request returns silently.
 */
#include "ziz/game/menus/ui_projection.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {

void sync_ui_projections(UiProjections& table, const ui::Ui& ui) {
  const ui::TileId screen = ui.screen_tile.value_or(ui::TileId{});
  // A tree without a screen tile gives the same default id as a new table, so bound tells the two
  // apart.
  if (!table.bound || table.screen != screen) {
    table.entries.clear();
    table.screen = screen;
    table.bound = true;
  }
  std::erase_if(table.entries, [&](const auto& e) {
    const UiProjection& p = e.second;
    return !ui::tile_is_loaded(ui, p.tile) || ui::find_tile(ui, p.path) != p.tile;
  });
}

void project_ui_tile(UiProjections& table, const ui::Ui& ui, FormId reference, std::string_view path,
                     std::string_view name, double x, double y, double width, double height) {
  if (reference == 0) return;
  if (path.size() > 4096 || trim_white_space(path).empty()) return;
  if (name.size() > 512 || trim_white_space(name).empty()) return;
  for (double v : {x, y, width, height})
    if (!std::isfinite(v)) return;
  if (std::abs(x) > 10'000'000 || std::abs(y) > 10'000'000) return;
  if (width <= 0 || width > 2048 || height <= 0 || height > 2048) return;
  const std::pair<FormId, std::string> key{reference, ascii_lowercase(name)};
  sync_ui_projections(table, ui);
  // Tested before rounding: 1 by 1 removes, while 0.5 by 1 goes on and registers as 1 by 1. No
  // tile is needed to remove.
  if (width == 1 && height == 1) {
    table.entries.erase(key);
    return;
  }
  const auto w = saturate_cast<std::uint32_t>(std::ceil(width));
  const auto h = saturate_cast<std::uint32_t>(std::ceil(height));
  const auto tile = ui::find_tile(ui, path);
  if (!tile || !ui::tile_is_loaded(ui, *tile)) return;
  const auto existing = table.entries.find(key);
  // A known key skips the count limit, so a full table still accepts replacements; an unchanged
  // one keeps its id.
  if (existing != table.entries.end()) {
    const UiProjection& p = existing->second;
    if (p.tile == *tile && p.x == x && p.y == y && p.width == w && p.height == h && iequals(p.path, path)) return;
  } else if (table.entries.size() >= MAX_UI_PROJECTIONS) {
    return;
  }
  // At most 16 entries of at most 2048 x 2048 pixels: the sum cannot overflow.
  std::uint64_t area = std::uint64_t{w} * h;
  // The entry about to be replaced gives its pixels back, so it is left out of the sum.
  for (const auto& [k, p] : table.entries)
    if (k != key) area += std::uint64_t{p.width} * p.height;
  if (area > MAX_UI_PROJECTION_PIXELS) return;
  if (table.last_id == UINT64_MAX) return;
  table.last_id += 1;
  table.entries.insert_or_assign(key, UiProjection{std::string(path), x, y, w, h, table.last_id, *tile});
}

}  // namespace ziz::game
