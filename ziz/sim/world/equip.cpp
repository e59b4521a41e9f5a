#include "ziz/sim/world/equip.hpp"

#include <algorithm>

#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

using snap::ItemKind;

std::optional<EquipLock> lock_of(const std::map<FormId, EquipLock>& locks, FormId item) {
  auto it = locks.find(item);
  if (it == locks.end()) return std::nullopt;
  return it->second;
}

std::int32_t units_outside_live(const Inventory& inv, FormId item) {
  auto it = inv.items.find(item);
  if (it == inv.items.end()) return 0;
  std::int64_t n = 0;
  for (const ItemStack& s : it->second)
    if (!s.extra.live) n += s.count;
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}

}  // namespace

bool items_conflict(const World& w, FormId a, FormId b) {
  const snap::BaseItem* da = base_data(w, a);
  const snap::BaseItem* db = base_data(w, b);
  if (da == nullptr || db == nullptr) return false;
  if (da->kind == ItemKind::Weapon && db->kind == ItemKind::Weapon) return true;
  if (da->kind != ItemKind::Armor || db->kind != ItemKind::Armor) return false;
  return (base_slot_mask(w, a).value_or(0) & base_slot_mask(w, b).value_or(0)) != 0;
}

std::vector<FormId> equip_conflicts(const World& w, FormId item,
                                    const std::vector<FormId>& equipped) {
  std::vector<FormId> out;
  for (FormId e : equipped)
    if (items_conflict(w, item, e)) out.push_back(e);
  return out;
}

std::optional<FormId> locked_conflict(const World& w, FormId item,
                                      const std::vector<FormId>& equipped,
                                      const std::map<FormId, EquipLock>& locks) {
  for (FormId e : equipped) {
    if (e == item || !items_conflict(w, item, e)) continue;
    if (lock_of(locks, e) == EquipLock::NoUnequip) return e;
  }
  return std::nullopt;
}

SimResult<EquipOutcome> equip_item(World& w, FormId actor, FormId item, const StackFilter& filter,
                                   bool allow_broken) {
  const snap::BaseItem* data = base_data(w, item);
  if (data == nullptr) return std::unexpected(SimError::not_inventory_item(item));
  RefState* s = ZIZ_TRY(ref_inventory(w, actor));

  const ItemKind kind = data->kind;
  const bool used_up = kind == ItemKind::Kind3 || (kind == ItemKind::Kind4 && item_usable(*data));
  if (kind == ItemKind::Kind4 && !item_usable(*data))
    return std::unexpected(SimError::cannot_equip(item));
  if (used_up) {
    if (!has_equip_candidate(*s->inventory, item, filter, true))
      return std::unexpected(SimError::no_unequipped(actor, item));
    s = ZIZ_TRY(ref_inventory(w, actor));
    ItemStacks taken = take_items(*s->inventory, item, 1, filter);
    if (taken.size() == 1 && taken[0].count == 1) return EquipOutcome{{}, true};
    return std::unexpected(SimError::no_unequipped(actor, item));
  }
  if (kind != ItemKind::Weapon && kind != ItemKind::Armor)
    return std::unexpected(SimError::cannot_equip(item));
  if (kind == ItemKind::Armor && base_slot_mask(w, item).value_or(0) == 0)
    return std::unexpected(SimError::cannot_equip(item));

  Inventory& inv = *s->inventory;
  if (units_outside_live(inv, item) < 1)
    return std::unexpected(SimError::no_unequipped(actor, item));
  const bool worn = is_equipped(inv, item);
  if (kind == ItemKind::Weapon && !allow_broken && !has_unbroken_unit(inv, item, filter) && !worn)
    return std::unexpected(SimError::broken(item));
  if (actor == PLAYER_REF && base_flag(w, item) && !w.power_armor_training && !worn)
    return std::unexpected(SimError::power_armour(item));
  if (lock_of(s->equip_locks, item) == EquipLock::NoEquip)
    return std::unexpected(SimError::script_locked(item, false));
  if (auto locked = locked_conflict(w, item, inv.equipped_index, s->equip_locks))
    return std::unexpected(SimError::script_locked(*locked, true));
  const bool exclusive = items_conflict(w, item, item);
  if (!has_equip_candidate(inv, item, filter, exclusive))
    return std::unexpected(SimError::no_unequipped(actor, item));

  std::vector<FormId> displaced = equip_conflicts(w, item, inv.equipped_index);
  s = ZIZ_TRY(ref_inventory(w, actor));
  EquipOutcome out;
  for (FormId e : displaced)
    if (unequip_all_units(*s->inventory, e)) out.unequipped.push_back(e);
  equip_one_unit(*s->inventory, item, filter);
  return out;
}

SimResult<void> check_unequip_lock(const World& w, FormId ref, FormId item) {
  const RefState* s = w.live_ref(ref);
  if (s == nullptr || !s->inventory || !is_equipped(*s->inventory, item)) return {};
  if (lock_of(s->equip_locks, item) == EquipLock::NoUnequip)
    return std::unexpected(SimError::script_locked(item, true));
  return {};
}

SimResult<bool> unequip_item(World& w, FormId ref, FormId item) {
  ZIZ_TRY(ref_inventory(w, ref));
  ZIZ_TRY(check_unequip_lock(w, ref, item));
  RefState* s = ZIZ_TRY(ref_inventory(w, ref));
  return unequip_all_units(*s->inventory, item);
}

SimResult<void> set_equip_lock(World& w, FormId ref, FormId item, std::optional<EquipLock> lock) {
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  if (lock) {
    s->equip_locks.insert_or_assign(item, *lock);
  } else {
    s->equip_locks.erase(item);
  }
  return {};
}

std::vector<std::pair<FormId, std::vector<FormId>>> equipment_review(World& w, FormId actor) {
  std::vector<std::pair<FormId, std::vector<FormId>>> out;
  if (actor == PLAYER_REF || w.live_refs.empty()) return out;
  const RefState* s = w.live_ref(actor);
  if (s == nullptr || !s->outfitted || !s->inventory) return out;
  const FormId source = inventory_source(w, actor, s->base);
  auto outfit = choose_outfit(w, source, *s->inventory);
  if (!outfit) return out;
  std::erase_if(*outfit, [&](FormId item) { return is_equipped(*s->inventory, item); });
  for (FormId item : *outfit) {
    auto done = equip_item(w, actor, item, {}, false);
    if (done) out.emplace_back(item, std::move(done->unequipped));
  }
  return out;
}

}  // namespace ziz::sim
