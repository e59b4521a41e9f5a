/*
 * Collects the enchantments of the armour a live actor wears, by filtering the simulation's worn
 * items through the game's record tables into one sorted list of pairs.
 */
#include "ziz/game/extender/worn_enchantments.hpp"

#include <algorithm>

#include "ziz/game/data/items.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::vector<std::pair<FormId, FormId>> worn_apparel_enchantments(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, FormId>> out;
  if (!game.sim.is_live(actor)) return out;
  const std::optional<std::vector<FormId>> worn = sim::worn_items(game.sim, actor);
  if (!worn) return out;
  for (const FormId item : *worn) {
    // The record type is looked up under the item's source, while the object effect below is asked
    // of the worn item itself.
    const FormId source = instance_source(game, item);
    auto type = game.data.record_types.find(source);
    if (type == game.data.record_types.end() || type->second != snap::Signature{'A', 'R', 'M', 'O'}) continue;
    const std::optional<FormId> enchantment = object_effect_of(game, item);
    if (!enchantment || enchantment_type(game, *enchantment) != ENCHANTMENT_APPAREL ||
        !game.data.effect_lists.contains(*enchantment))
      continue;
    out.emplace_back(item, *enchantment);
  }
  // std::ranges::unique drops only neighbouring duplicates, so the sort has to come first.
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

}  // namespace ziz::game
