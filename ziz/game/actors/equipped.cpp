/*
 * Finds an actor's equipped weapon by taking the equipped stacks in order and tracing each clone
 * back towards its source before testing the base's kind.
 */
#include "ziz/game/actors/equipped.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {
constexpr int MAX_CLONE_STEPS = 16;
}

FormId clone_original(const Game& game, FormId item) {
  for (int step = 0; step < MAX_CLONE_STEPS; ++step) {
    auto it = game.instance_parents.find(item);
    if (it == game.instance_parents.end() || it->second == item) break;
    item = it->second;
  }
  return item;
}

std::optional<FormId> has_equipped_weapon(Game& game, FormId actor) {
  auto state = sim::ref_mut(game.sim, actor);
  if (!state || !(*state)->inventory) return std::nullopt;
  for (FormId item : (*state)->inventory->equipped_index) {
    const snap::BaseItem* data = sim::base_data_static(*game.sim.sim, clone_original(game, item));
    // Returns the equipped stack's own id, even when the weapon kind was found on the clone's
    // source.
    if (data != nullptr && data->kind == snap::ItemKind::Weapon) return item;
  }
  return std::nullopt;
}

}  // namespace ziz::game
