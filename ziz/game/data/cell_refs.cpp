/*
 * Filters a cell's listed references by what the running world has done to them.
 */
#include "ziz/game/data/cell_refs.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::vector<FormId> cell_listed_references(const Game& game, FormId cell) {
  std::vector<FormId> refs;
  auto listed = game.data.cell_listed_refs.find(cell);
  if (listed == game.data.cell_listed_refs.end()) return refs;
  for (FormId ref : listed->second) {
    if (game.sim.deleted_created.contains(ref)) continue;
    // A reference without live state counts as still in place; one that was moved away is dropped
    // here.
    if (const sim::RefState* live = game.sim.live_ref(ref); live != nullptr && (live->deleted || live->cell != cell))
      continue;
    refs.push_back(ref);
  }
  return refs;
}

}  // namespace ziz::game
