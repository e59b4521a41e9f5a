/*
 * Judges an ingestible by its current effects, stopping at the first that fails the poison test.
 */
#include "ziz/game/extender/iteration/item_conditions.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/extender/jip_shared/effect_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool conditions_hold(const Game& game, FormId form) {
  if (!game.data.ingestibles.contains(form)) return false;
  const MagicItemEffects effects = magic_item_effects(game, form);
  if (effects.items().empty()) return false;
  for (const snap::EffectItem& e : effects.items()) {
    const snap::ItemData* d = item_data(game, e.effect);
    // Both bits are needed: 0x04 & 0x05 leaves 0x04, which is not 0x05, so the form fails.
    if (d == nullptr || (d->value_a & POISON_EFFECT_FLAGS) != POISON_EFFECT_FLAGS) return false;
  }
  return true;
}

}  // namespace ziz::game
