/*
 * Answers two effect properties from the item data, with a flags override taking precedence.
 */
#include "ziz/game/extender/effect_properties.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::uint32_t> form_byte_property(const Game& game, FormId effect) {
  // An override is returned even when it is zero or the effect has no item data.
  if (auto it = game.effect_flag_overrides.find(effect); it != game.effect_flag_overrides.end()) return it->second;
  const std::optional<snap::ItemData> entry = item_data(game, effect);
  if (!entry) return std::nullopt;
  return entry->value_a;
}

std::optional<FormId> form_table_u32_property(const Game& game, FormId effect) {
  const std::optional<snap::ItemData> entry = item_data(game, effect);
  // Other kinds of effect answer none, even if form_a is set.
  if (!entry || entry->kind != ARCHETYPE_SCRIPT) return std::nullopt;
  return entry->form_a;
}

}  // namespace ziz::game
