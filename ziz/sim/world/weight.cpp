/*
 * Works out what an actor can carry, what a reference's inventory weighs, and whether the second
 * exceeds the first. The load is summed stack by stack, since installed mods and being worn belong
 * to a stack, while kind, base weight and override belong to the item. The holder's rules are read
 * once and applied to each stack. A failing lookup ends the calculation with its error.
 */
#include "ziz/sim/world/weight.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::sim {

namespace {

using snap::ItemKind;

SimResult<float> numeric_setting(const World& w, std::string_view name) {
  const std::optional<float> v = game_setting_f32(w, name);
  if (!v) return std::unexpected(SimError::game_setting_undefined(name));
  return *v;
}

// Bits of the weightless set by item kind.
std::uint8_t weightless_bit(ItemKind kind) {
  switch (kind) {
    case ItemKind::Armor:
      return 1;
    case ItemKind::Kind3:
      return 2;
    case ItemKind::Ammo:
      return 4;
    case ItemKind::Weapon:
      return 8;
    case ItemKind::Kind6:
      return 16;
    // No bit of the set matches 0, so the remaining kinds are never weightless by kind.
    default:
      return 0;
  }
}

// What installed mods take off the base's own weight, each floored at 0.
float mod_reduction(const snap::BaseItem& data, std::uint8_t mods) {
  if (!data.weight) return 0.0f;
  // With a weight of 12 and slots taking 2 and 11, this goes 12, 10, 0, so the reduction is 12 and
  // not 13.
  float left = *data.weight;
  for (int slot = 0; slot < 3; ++slot) {
    if ((mods & (1u << slot)) == 0 || data.mod_weights[slot] == 0.0f) continue;
    left = std::max(left - data.mod_weights[slot], 0.0f);
  }
  return *data.weight - left;
}

}  // namespace

bool weightless_under(const World& w, const WeightRules& rules, FormId item, ItemKind kind, bool worn) {
  if ((rules.weightless & weightless_bit(kind)) != 0) return true;
  return kind == ItemKind::Armor && worn &&
         (rules.weightless_worn_armor || (rules.weightless_worn_power_armor && base_flag(w, item)));
}

SimResult<float> carry_weight(const World& w, FormId actor) {
  // Read before the settings, so a reference without actor values reports that error first.
  const float strength = ZIZ_TRY(special_value(w, actor, "strength"));
  const float base = ZIZ_TRY(numeric_setting(w, "fAVDCarryWeightsBase"));
  const float mult = ZIZ_TRY(numeric_setting(w, "fAVDCarryWeightMult"));
  return base + strength * mult;
}

SimResult<double> inventory_weight(World& w, FormId ref) {
  RefState* s = ZIZ_TRY(ref_inventory(w, ref));
  const WeightRules rules = weight_rules_of(w, ref);
  // The holder's own rule wins over the mode: false leaves ammo out even in hardcore.
  const bool ammo_counts = rules.ammo_weight.value_or(w.config.hardcore);
  double total = 0;
  for (const auto& [item, stacks] : s->inventory->items) {
    const snap::BaseItem* data = base_data(w, item);
    if (data == nullptr) continue;
    const BaseOverride* o = base_override(w, item);
    // An item without a base weight still counts when an override gives it one.
    std::optional<float> unit = o != nullptr && o->weight ? o->weight : data->weight;
    if (!unit) continue;
    if (data->kind == ItemKind::Ammo && !ammo_counts) continue;
    for (const ItemStack& stack : stacks) {
      float wt = std::max(*unit - mod_reduction(*data, stack.extra.mods), 0.0f);
      // The heavy rule is for weapons only, so it never meets worn armour.
      if (weightless_under(w, rules, item, data->kind, stack.extra.equipped)) {
        wt = 0.0f;
      } else if (data->kind == ItemKind::Weapon && rules.heavy_weapons &&
                 wt >= rules.heavy_weapons->first) {
        // A weapon scaled here is not offered to the light rule as well; below the threshold, or
        // with no heavy rule, it still is.
        wt *= rules.heavy_weapons->second;
      } else if (rules.light && wt > 0.0f && wt <= rules.light->first) {
        wt *= rules.light->second;
      }
      total += static_cast<double>(stack.count) * static_cast<double>(wt);
    }
  }
  return total;
}

SimResult<Encumbrance> encumbrance(World& w, FormId actor) {
  const float capacity = ZIZ_TRY(carry_weight(w, actor));
  float bonus = 0.0f;
  if (auto it = w.carry_bonus.find(actor); it != w.carry_bonus.end())
    bonus = narrow_to_f32(it->second);
  Encumbrance e;
  e.capacity = static_cast<double>(capacity + bonus);
  e.weight = ZIZ_TRY(inventory_weight(w, actor));
  // The fraction is dropped first: against a capacity of 200, a load of 200.9 is not over and 201
  // is.
  e.over = std::floor(e.weight) > e.capacity;
  return e;
}

}  // namespace ziz::sim
