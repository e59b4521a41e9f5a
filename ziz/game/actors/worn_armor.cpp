/*
 * Walks the equipped index of a live reference and stops at the first item for which
 * upper_body_armor_class gives a class.
 */
#include "ziz/game/actors/worn_armor.hpp"

#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::uint8_t worn_armor_class(const Game& game, FormId reference) {
  const sim::RefState* live = game.sim.live_ref(reference);
  // A live reference may still have no inventory, so both are checked before the walk.
  if (live == nullptr || !live->inventory) return NO_WORN_ARMOR;
  for (const FormId item : live->inventory->equipped_index)
    if (const std::optional<std::uint8_t> armor = upper_body_armor_class(game, item)) return *armor;
  return NO_WORN_ARMOR;
}

}  // namespace ziz::game
