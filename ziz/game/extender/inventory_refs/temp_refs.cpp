/*
 * Turns a temporary reference id into its (container, item) pair by its offset in the game's
 * table; an id outside the range or past the table's end gives none.
 */
#include "ziz/game/extender/inventory_refs/temp_refs.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::pair<FormId, FormId>> temp_inventory_pair(const Game& game, FormId id) {
  if (id < TEMP_INVENTORY_REF_FIRST || id >= TEMP_INVENTORY_REF_FIRST + TEMP_INVENTORY_REF_SLOTS) return std::nullopt;
  const std::size_t slot = id - TEMP_INVENTORY_REF_FIRST;
  if (slot >= game.temp_inventory_refs.size()) return std::nullopt;
  return game.temp_inventory_refs[slot];
}

}  // namespace ziz::game
