/*
 * Keeps track of references moved during play and works out which actors stand in the loaded
 * cells. Moves are filed in the game's moved and scripted_refs sets, and loaded_actors later reads
 * both back as candidates. Being a candidate is not enough: the reference's current cell decides.
 */
#include "ziz/game/ai/moves.hpp"

#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

const snap::PlacedRef* placed(const Game& game, FormId ref) {
  return game.sim.world_data != nullptr ? game.sim.world_data->placed_ref(ref) : nullptr;
}

// Goes by the signature of the placement, not by the base. A reference that isn't in the world
// data gives false, which is why loaded_actors adds the created actors separately.
bool placed_as_actor(const Game& game, FormId ref) {
  const snap::PlacedRef* p = placed(game, ref);
  return p != nullptr && (p->signature == snap::Signature{'A', 'C', 'H', 'R'} ||
                          p->signature == snap::Signature{'A', 'C', 'R', 'E'});
}

}  // namespace

void note_reference_moved(Game& game, FormId ref, std::optional<FormId> cell, const Vec3& position) {
  if (reference_script(game, ref)) game.scripted_refs.insert(ref);
  // The player stays out of the moved sets, but its move is still recorded as an event below.
  if (ref != PLAYER_REF) {
    game.moved.insert(ref);
    // The read-only lookup comes first so that a move doesn't create an entry for an actor that
    // has none.
    if (const ActorEntry* e = actor_entry(game, ref); e != nullptr && e->current_package)
      actor_entry_mut(game, ref).package_relocated = true;
    const std::optional<FormId> base = resolve_form_id(game, ref);
    if (!base || !places_actor(game, *base)) game.moved_non_actors.insert(ref);
  }
  record_event(game, event::ReferenceMoved{cell, ref, position});
}

std::set<FormId> loaded_actors(const Game& game) {
  // A set, since an actor can be both placed in a loaded cell and filed as moved.
  std::set<FormId> candidates;
  if (game.sim.world_data != nullptr) {
    const std::vector<FormId> cells(game.loaded_cells.begin(), game.loaded_cells.end());
    for (FormId r : sim::placed_actors_in_cells(*game.sim.world_data, cells)) candidates.insert(r);
  }
  // A move files the reference as moved, scripted or not.
  for (const FormSet* refs : {&game.moved, &game.scripted_refs})
    for (FormId r : *refs)
      if (placed_as_actor(game, r)) candidates.insert(r);
  for (FormId r : created_actor_refs(game)) candidates.insert(r);
  std::set<FormId> out;
  for (FormId r : candidates) {
    // A reference the world has removed stands in no cell.
    if (const sim::RefState* live = game.sim.live_ref(r); live != nullptr && live->deleted) continue;
    // This drops an actor placed in a loaded cell that has since moved out of it.
    if (auto cell = current_cell(game, r); cell && game.loaded_cells.contains(*cell)) out.insert(r);
  }
  return out;
}

}  // namespace ziz::game
