/*
 * Turns an id into its base form by asking the sources in a fixed order, where the first that
 * knows the id answers; a live state of the player therefore comes before the fixed PLAYER_BASE.
 */
#include "ziz/game/data/form_resolver.hpp"

#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> resolve_form_id(const Game& game, FormId id) {
  if (const auto held = temp_inventory_pair(game, id)) return held->second;
  if (const sim::RefState* live = game.sim.live_ref(id)) return live->base;
  if (id == PLAYER_REF) return PLAYER_BASE;
  // Without world data no reference counts as placed.
  if (const snap::PlacedRef* placed = game.sim.world_data ? game.sim.world_data->placed_ref(id) : nullptr)
    return placed->base;
  if (auto it = game.sim.deleted_created.find(id); it != game.sim.deleted_created.end()) return it->second;
  if (auto it = game.data.record_types.find(id);
      it != game.data.record_types.end() && it->second == snap::Signature{'W', 'E', 'A', 'P'})
    return id;
  return std::nullopt;
}

}  // namespace ziz::game
