/*
 * Finds the player's cell, looks up its worldspace grid and keeps the loaded cells in a square
 * around it. Lookups that fail end early: no cell gives an empty list, and a cell without a grid
 * position gives just itself, with no check that it is loaded.
 */
#include "ziz/game/extender/cells.hpp"

#include <algorithm>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/cell_index.hpp"

namespace ziz::game {

std::vector<FormId> loaded_cells_near_player(const Game& game, double radius) {
  constexpr FormId PLAYER = 0x14;
  const std::optional<FormId> cell = reference_cell(game, PLAYER);
  if (!cell) return {};
  const snap::WorldData& world = *game.sim.world_data;
  const auto ws = world.cell_worldspaces.find(*cell);
  const auto grid = ws == world.cell_worldspaces.end() ? world.cell_grid.end() : world.cell_grid.find(ws->second);
  if (grid == world.cell_grid.end()) return {*cell};
  const auto at = std::ranges::find_if(grid->second, [&](const auto& e) { return e.second == *cell; });
  if (at == grid->second.end()) return {*cell};
  // A negative or NaN radius takes every loaded cell of the worldspace.
  const bool near_only = radius >= 0;
  // Truncation makes a radius of 1.9 reach one cell each way, and saturation keeps a huge one in
  // range.
  const std::int64_t r = near_only ? saturate_cast<std::int64_t>(radius) : 0;
  const auto [x0, y0] = at->first;
  std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, FormId>> kept;
  for (const auto& [xy, c] : grid->second) {
    if (!game.loaded_cells.contains(c)) continue;
    // Widened first, since the difference of two 32-bit coordinates can overflow 32 bits.
    const std::int64_t dx = std::int64_t{xy.first} - x0;
    const std::int64_t dy = std::int64_t{xy.second} - y0;
    if (near_only && (dx < -r || dx > r || dy < -r || dy > r)) continue;
    // Swapped so that the sort compares the second coordinate first.
    kept.push_back({{xy.second, xy.first}, c});
  }
  std::ranges::stable_sort(kept, {}, &decltype(kept)::value_type::first);
  std::vector<FormId> out;
  out.reserve(kept.size());
  for (const auto& k : kept) out.push_back(k.second);
  return out;
}

}  // namespace ziz::game
