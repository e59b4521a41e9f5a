/*
 * Works out which ammunition goes with an actor's equipped weapon and how much of it is carried.
 * The weapon comes from the equipped list, its ammunition from the weapon's record, and the count
 * from the actor's live inventory.
 */
#include "ziz/game/runs/equipped_ammo.hpp"

#include <vector>

#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::vector<FormId> weapon_ammo_types(const Game& game, FormId weapon) {
  const std::optional<script::ScriptValue> named = get_form_field(game, weapon, "NAM0", "");
  const auto* ref = named ? named->as_ref() : nullptr;
  // A missing field, a value that is no reference and the zero id all end as an empty list.
  if (ref == nullptr || ref->id == 0) return {};
  if (auto type = game.data.record_types.find(ref->id);
      type != game.data.record_types.end() && type->second == snap::Signature{'F', 'L', 'S', 'T'})
    return form_list_members(game, ref->id);
  // A form of any other type, or of a type not on record, stands as the one ammunition itself.
  return {ref->id};
}

std::optional<EquippedAmmo> equipped_ammo_count(Game& game, FormId actor) {
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return std::nullopt;
  const std::vector<FormId> ammo = weapon_ammo_types(game, *weapon);
  if (ammo.empty()) return std::nullopt;
  // An actor the world cannot reach, or a deleted one, carries nothing.
  const sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, actor);
  // The weapon search does not look at the deleted flag, so a deleted actor can get this far and
  // is answered with a count of 0.
  const sim::Inventory* carried =
      live && !(*live)->deleted && (*live)->inventory ? &*(*live)->inventory : nullptr;
  if (carried != nullptr)
    for (FormId a : ammo)
      if (const std::int32_t n = sim::item_units(*carried, a); n >= 1) return EquippedAmmo{a, n};
  // The list is known not to be empty here. A count of 0 tells the caller that the weapon names
  // ammunition but the actor has none of it.
  return EquippedAmmo{ammo.front(), 0};
}

std::optional<FormId> equipped_ammo_form(Game& game, FormId actor) {
  const std::optional<EquippedAmmo> used = equipped_ammo_count(game, actor);
  return used ? std::optional<FormId>(used->ammo) : std::nullopt;
}

}  // namespace ziz::game
