#include "ziz/game/actors/equipped.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {
constexpr int MAX_CLONE_STEPS = 16;
}

std::optional<FormId> has_equipped_weapon(Game& game, FormId actor) {
  auto state = sim::ref_mut(game.sim, actor);
  if (!state || !(*state)->inventory) return std::nullopt;
  for (FormId item : (*state)->inventory->equipped_index) {
    FormId base = item;
    for (int i = 0; i < MAX_CLONE_STEPS; ++i) {
      auto it = game.sim.clone_aliases.find(base);
      if (it == game.sim.clone_aliases.end()) break;
      base = it->second;
    }
    const snap::BaseItem* data = sim::base_data(game.sim, base);
    if (data != nullptr && data->kind == snap::ItemKind::Weapon) return item;
  }
  return std::nullopt;
}

}  // namespace ziz::game
