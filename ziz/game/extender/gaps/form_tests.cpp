#include "ziz/game/extender/gaps/form_tests.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/jip_shared/effect_lists.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t POISON_FLAGS = 0x1 | 0x4;

}  // namespace

bool ingestible_is_poison(const Game& game, FormId item) {
  if (!ingestible_data(game, item)) return false;
  const MagicItemEffects effects = magic_item_effects(game, item);
  if (effects.items().empty()) return false;
  for (const snap::EffectItem& e : effects.items()) {
    if (item_data(game, e.effect) == nullptr) return false;
    if ((base_effect_flags(game, e.effect) & POISON_FLAGS) != POISON_FLAGS) return false;
  }
  return true;
}

}  // namespace ziz::game
