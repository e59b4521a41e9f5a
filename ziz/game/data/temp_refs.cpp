/*
 * Turns temporary ids back into their pairs, and hands out such ids for items a container holds.
 */
#include "ziz/game/data/temp_refs.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

std::optional<std::pair<FormId, FormId>> temp_inventory_pair(const Game& game, FormId id) {
  if (id < TEMP_INVENTORY_REF_FIRST || id >= TEMP_INVENTORY_REF_FIRST + TEMP_INVENTORY_REF_SLOTS) return std::nullopt;
  // Slot 3 is id 0xFE400003; ids below the first were turned away above, as the unsigned
  // subtraction would wrap.
  const std::size_t slot = id - TEMP_INVENTORY_REF_FIRST;
  if (slot >= game.temp_inventory_refs.size()) return std::nullopt;
  return game.temp_inventory_refs[slot];
}

Result<std::optional<FormId>> held_item_ref(Game& game, FormId container, FormId item) {
  // Checked before asking for the reference, so that an item not held adds no pair.
  auto state = sim::ref_mut(game.sim, container);
  if (!state || (*state)->deleted || !(*state)->inventory || sim::item_units(*(*state)->inventory, item) <= 0)
    return std::optional<FormId>();
  return std::optional<FormId>(ZIZ_TRY(temp_inventory_ref(game, container, item)));
}

}  // namespace ziz::game
