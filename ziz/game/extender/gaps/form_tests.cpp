/*
 * Answers questions about forms and actors, and picks the menu mode to report. The functions read
 * the game state through a const reference, so they can be called in any order. Where a lookup
 * finds nothing, the answer is false or an empty optional.
 */
#include "ziz/game/extender/gaps/form_tests.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t PAUSE_MENU = 1013;
constexpr std::uint8_t VATS_TARGETING = 1;

}  // namespace

bool ingestible_is_poison(const Game& game, FormId item) {
  if (!ingestible_data(game, item)) return false;
  const MagicItemEffects effects = magic_item_effects(game, item);
  // The loop below would let an empty list through, so an item without effects is turned down
  // here.
  if (effects.items().empty()) return false;
  for (const snap::EffectItem& e : effects.items()) {
    if (!item_data(game, e.effect)) return false;
    // Both bits must be set: flags of 0x4 mask to 0x4, not 0x5, and one such effect rejects the
    // item.
    if ((base_effect_flags(game, e.effect) & POISON_EFFECT_FLAGS) != POISON_EFFECT_FLAGS) return false;
  }
  return true;
}

bool is_item_form(const Game& game, FormId form) {
  const auto type = game.data.record_types.find(form);
  if (type == game.data.record_types.end()) return false;
  if (form_type_of_signature(type->second)) return true;
  constexpr std::array<std::string_view, 4> OTHER_CARRIED{"IMOD", "CCRD", "CHIP", "CMNY"};
  const std::string_view sig(reinterpret_cast<const char*>(type->second.data()), type->second.size());
  return std::ranges::find(OTHER_CARRIED, sig) != OTHER_CARRIED.end();
}

bool in_combat_with(const Game& game, FormId actor, FormId target) {
  if (combat_target_of(game, actor) == target) return true;
  const auto it = game.awareness.find(actor);
  return it != game.awareness.end() && is_in_combat(game, actor) && it->second.targets.contains(target);
}

std::optional<std::uint16_t> menu_mode_or_pause(std::optional<std::uint16_t> menu, const Game& game) {
  if (menu) return menu;
  // The open and pending menus count even while loading or targeting; those states hold back only
  // the base menu.
  if (game.menu == PAUSE_MENU || game.menu_under == PAUSE_MENU) return PAUSE_MENU;
  if (!game.loading && game.vats_mode != VATS_TARGETING && game.base_menu == PAUSE_MENU) return PAUSE_MENU;
  return std::nullopt;
}

}  // namespace ziz::game
