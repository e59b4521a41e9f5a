/*
 * Works out which of a weapon's three mod slots are filled by laying field edits over the record's
 * mod items. The record is read from the clone source, while edits are sought on the form itself
 * first.
 */
#include "ziz/game/formats/item_lookups.hpp"

#include <array>
#include <string_view>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

std::uint8_t weapon_mod_slots(const Game& game, FormId weapon) {
  constexpr std::array<std::string_view, 3> SLOT_KEYS{"WMI1/", "WMI2/", "WMI3/"};
  const FormId source = clone_source(game, weapon);
  std::array<std::optional<std::uint32_t>, 3> named{};
  if (game.sim.sim != nullptr)
    if (const snap::BaseItem* item = sim::base_data_static(*game.sim.sim, source);
        item != nullptr && item->kind == snap::ItemKind::Weapon && item->weapon)
      named = item->weapon->mod_forms;
  std::uint8_t slots = 0;
  for (std::size_t k = 0; k < SLOT_KEYS.size(); ++k) {
    const script::ScriptValue* edit = game.field_edits.find(weapon, SLOT_KEYS[k]);
    if (edit == nullptr) edit = game.field_edits.find(source, SLOT_KEYS[k]);
    // An edit that is no reference falls back to the record. Mods in slots 1 and 3 give 1 | 4 = 5.
    const bool filled = edit != nullptr && edit->is_ref() ? edit->as_ref()->id != 0 : named[k].value_or(0) != 0;
    if (filled) slots |= static_cast<std::uint8_t>(1u << k);
  }
  return slots;
}

}  // namespace ziz::game
