#include "ziz/game/extender/cells.hpp"

#include <algorithm>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/cell_index.hpp"

namespace ziz::game {

std::vector<FormId> cell_references(const Game& game, FormId cell, bool include_deleted) {
  std::vector<FormId> out;
  if (auto placed = game.sim.world_data->cell_refs.find(cell); placed != game.sim.world_data->cell_refs.end())
    for (FormId ref : placed->second) {
      const sim::RefState* live = game.sim.live_ref(ref);
      if (live == nullptr || live->cell == cell) out.push_back(ref);
    }
  sim::live_refs_in_cell(game.sim, cell, out);
  std::erase_if(out, [&](FormId ref) {
    const sim::RefState* live = game.sim.live_ref(ref);
    return !include_deleted && live != nullptr && live->deleted;
  });
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ziz::game
