/*
 * Gathers the references a door search should visit by walking the cells that share the given
 * cell's worldspace, or hands a cell without a worldspace to cell_references.
 */
#include "ziz/game/extender/doors.hpp"

#include <algorithm>

#include "ziz/game/rules/cells.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::vector<FormId> teleport_door_refs(const Game& game, FormId cell) {
  const snap::WorldData& world = *game.sim.world_data;
  auto exterior = world.cell_worldspaces.find(cell);
  if (exterior == world.cell_worldspaces.end()) return cell_references(game, cell, false);
  const FormId worldspace = exterior->second;
  std::vector<FormId> out;
  for (const auto& [c, w] : world.cell_worldspaces) {
    if (w != worldspace) continue;
    auto list = world.cell_refs.find(c);
    if (list == world.cell_refs.end()) continue;
    for (FormId ref : list->second) {
      auto placed = world.refs.find(ref);
      // The null check must come first; a reference absent from refs can still qualify through its
      // override.
      if ((placed != world.refs.end() && placed->second.extras->teleport) || game.teleport_overrides.contains(ref))
        out.push_back(ref);
    }
  }
  // unique drops only adjacent repeats, so sorting comes first.
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ziz::game
