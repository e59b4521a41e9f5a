/*
 * Decides persistence by asking sources in a fixed order, and finds created actors by scanning the
 * live references. Both functions only read the game.
 */
#include "ziz/game/ai/persistence.hpp"

#include <algorithm>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId FIRST_CREATED_REF = 0xFF000000;

}  // namespace

bool is_persistent_ref(const Game& game, FormId reference) {
  // An override wins even when it is false, so it can also deny persistence to the player or to a
  // flagged record.
  if (auto it = game.persistence_overrides.find(reference); it != game.persistence_overrides.end()) return it->second;
  if (reference == PLAYER_REF) return true;
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  return placed != nullptr && placed->is_persistent();
}

std::vector<FormId> created_actor_refs(const Game& game) {
  std::vector<FormId> out;
  for (const auto& [id, state] : game.sim.live_refs)
    if (id >= FIRST_CREATED_REF && !state.deleted && places_actor(game, state.base)) out.push_back(id);
  // Sorted here so that the result does not depend on the order in which live_refs is walked.
  std::ranges::sort(out);
  return out;
}

}  // namespace ziz::game
