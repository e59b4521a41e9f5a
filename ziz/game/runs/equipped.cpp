/*
 * Looks for a weapon among an actor's equipped items by resolving each item to its original form
 * and reading that form's static base data.
 */
#include "ziz/game/runs/equipped.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

FormId clone_original(const Game& game, FormId item) { return clone_source(game, item); }

bool is_weapon_base(const Game& game, FormId item) {
  // An id without base data yields null and so counts as no weapon.
  const snap::BaseItem* data = sim::base_data_static(*game.sim.sim, clone_original(game, item));
  return data != nullptr && data->kind == snap::ItemKind::Weapon;
}

std::optional<FormId> has_equipped_weapon(Game& game, FormId actor) {
  auto state = sim::ref_mut(game.sim, actor);
  if (!state || !(*state)->inventory) return std::nullopt;
  // The id returned is the equipped one itself: a clone stays a clone, since just the weapon test
  // follows it to its original.
  for (FormId item : (*state)->inventory->equipped_index)
    if (is_weapon_base(game, item)) return item;
  return std::nullopt;
}

}  // namespace ziz::game
