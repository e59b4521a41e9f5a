/*
 * Answers mod questions from two sources: the weapon's fields, which say what each slot can take
 * and does, and a byte of installed mods, which callers can get from equipped_stack_mod_flags. The
 * weapon_ functions use only the fields; the installed ones test the slot's bit first and read the
 * effect only when it is set.
 */
#include "ziz/game/extender/jip_shared/weapon_mods.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/sim/inventory.hpp"

namespace ziz::game {

namespace {

double slot_effect(const Game& game, FormId weapon, std::uint32_t slot) {
  return form_field_as_number(game, weapon, "DNAM", fmt::format("effect_mod{}", slot));
}

// Slot 1 is bit 0, so a byte of 5 means slots 1 and 3. The range test comes first because slot 0
// or a slot above 8 has no bit, and slot - 1 would wrap at 0.
bool installed(std::uint8_t mods, std::uint32_t slot) { return slot >= 1 && slot <= 8 && ((mods >> (slot - 1)) & 1) != 0; }

std::string_view effect_name(double code) {
  if (code == 11) return "Silence";
  if (code == 14) return "Increase Zoom";
  if (code == 16) return "Suppressor";
  return "";
}

}  // namespace

bool weapon_slot_has_mod_type(const Game& game, FormId weapon, double effect, std::uint32_t slot) {
  const std::optional<script::ScriptValue> item = get_form_field(game, weapon, fmt::format("WMI{}", slot), "");
  const auto* r = item ? item->as_ref() : nullptr;
  // A reference with id 0 is an empty slot, so its effect code is not considered.
  if (r == nullptr || r->id == 0) return false;
  // Only the argument is cut: 11.9 matches code 11, and -0.5 matches 0.
  return slot_effect(game, weapon, slot) == std::trunc(effect);
}

ModSlot weapon_has_mod_type(const Game& game, double effect, FormId weapon) {
  for (std::uint32_t slot = 1; slot <= 3; ++slot)
    if (weapon_slot_has_mod_type(game, weapon, effect, slot)) return {true, slot};
  // No match gives the default, found false with slot 0.
  return {};
}

bool installed_mod_has_type(std::uint8_t mods, const Game& game, FormId weapon, double effect, std::uint32_t first,
                            std::uint32_t last) {
  // The bound of 8 also ends the loop when last is the largest 32-bit value, where slot <= last
  // alone would always hold.
  for (std::uint32_t slot = first; slot <= last && slot <= 8; ++slot)
    if (installed(mods, slot) && slot_effect(game, weapon, slot) == std::trunc(effect)) return true;
  return false;
}

bool installed_mod_name_in(std::uint8_t mods, const Game& game, FormId weapon,
                           std::span<const std::string_view> names, std::uint32_t slot) {
  if (!installed(mods, slot)) return false;
  const std::optional<script::ScriptValue> v = get_form_field(game, weapon, "DNAM", fmt::format("effect_mod{}", slot));
  if (!v) return false;
  std::string_view name;
  // A numeric field goes through the code table, so 14 is compared as "Increase Zoom"; a text is
  // compared as stored, and any other kind of value never matches.
  if (const auto* n = v->as_num()) name = effect_name(n->value);
  else if (const auto* s = v->as_str()) name = s->text;
  else return false;
  for (std::string_view listed : names)
    if (listed == name) return true;
  return false;
}

bool any_installed_mod_name_in(std::uint8_t mods, const Game& game, FormId weapon,
                               std::span<const std::string_view> names) {
  for (std::uint32_t slot = 1; slot <= 3; ++slot)
    if (installed_mod_name_in(mods, game, weapon, names, slot)) return true;
  return false;
}

std::uint8_t equipped_stack_mod_flags(const sim::SimResult<sim::Inventory*>& inventory, FormId item) {
  // The result is tested before it is dereferenced: it may hold an error, or succeed with a null
  // pointer.
  if (!inventory || *inventory == nullptr) return 0;
  return sim::equipped_mods(**inventory, item);
}

}  // namespace ziz::game
