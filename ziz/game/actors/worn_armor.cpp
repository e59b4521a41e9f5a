#include "ziz/game/actors/worn_armor.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

std::uint8_t worn_armor_class(const Game& game, FormId reference) {
  constexpr std::uint32_t UPPER_BODY = 1u << 2;
  const sim::RefState* live = game.sim.live_ref(reference);
  if (live == nullptr || !live->inventory) return NO_WORN_ARMOR;
  for (const FormId item : live->inventory->equipped_index) {
    const snap::BaseItem* base = sim::base_data(game.sim, item);
    if (base == nullptr || base->kind != snap::ItemKind::Armor) continue;
    const sim::BaseOverride* over = sim::base_override(game.sim, item);
    const std::optional<std::uint32_t> biped = over != nullptr && over->slot_mask ? over->slot_mask : base->biped_flags;
    if (!biped || (*biped & UPPER_BODY) == 0) continue;
    const snap::ArmorClass cls = over != nullptr && over->armour_class ? *over->armour_class : base->armor_class;
    return static_cast<std::uint8_t>(cls);
  }
  return NO_WORN_ARMOR;
}

}  // namespace ziz::game
