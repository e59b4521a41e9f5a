/*
 * Answers whether an actor has a weapon and which attributes an equipped item has. A live
 * inventory decides the weapon question alone; without one the starting inventory of the actor's
 * base, or of the template that supplies it, is searched instead. Item types are looked up through
 * the clone source, so run-time clones count like their originals.
 */
#include "ziz/game/ai/weapons.hpp"

#include <algorithm>
#include <variant>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature WEAPON{'W', 'E', 'A', 'P'};
constexpr snap::Signature LEVELED_ITEM{'L', 'V', 'L', 'I'};

// A form cloned at run time has the type of the form it was cloned from.
bool has_type(const Game& game, FormId form, snap::Signature a, snap::Signature b) {
  auto it = game.data.record_types.find(clone_source(game, form));
  return it != game.data.record_types.end() && (it->second == a || it->second == b);
}

}  // namespace

bool actor_has_weapon(const Game& game, FormId actor) {
  if (const sim::RefState* live = game.sim.live_ref(actor); live != nullptr && live->inventory) {
    // An entry can remain with no units left, so the type match alone does not prove a weapon.
    for (const auto& entry : live->inventory->items)
      if (has_type(game, entry.first, WEAPON, WEAPON) && sim::item_units(*live->inventory, entry.first) > 0)
        return true;
    // An actor whose live inventory has run out of weapons has none, whatever its base started
    // with.
    return false;
  }
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base || game.sim.sim == nullptr) return false;
  const TemplateAnswer source = template_source(game, *base, actor, TemplateAspect::Inventory);
  if (source.record == nullptr) return false;
  const snap::BaseRecord* record = sim::base_record(*game.sim.sim, source.base);
  const auto* data = record != nullptr ? std::get_if<snap::BaseActor>(&record->data) : nullptr;
  if (data == nullptr) return false;
  // Only the item's type is looked at: an entry's count plays no part, and a leveled list is not
  // rolled to see whether it would give a weapon.
  return std::ranges::any_of(data->inventory, [&](const snap::InventoryEntry& e) {
    return has_type(game, e.item, WEAPON, LEVELED_ITEM);
  });
}

std::optional<sim::ItemExtra> equipped_stack(const sim::Inventory& inventory, FormId item) {
  auto it = inventory.items.find(item);
  if (it == inventory.items.end()) return std::nullopt;
  for (const snap::ItemStack& s : it->second)
    if (s.count > 0 && s.extra.equipped) return s.extra;
  return std::nullopt;
}

}  // namespace ziz::game
