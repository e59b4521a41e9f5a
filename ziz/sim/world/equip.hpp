#pragma once
// Putting one unit of an item on an actor, taking off what it displaces, the
// script locks on equipping and unequipping, and re-dressing an outfitted actor.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

struct EquipOutcome {
  std::vector<FormId> unequipped;  // in the order taken off; may hold the item itself
  bool consumed = false;           // used up instead of worn
  friend bool operator==(const EquipOutcome&, const EquipOutcome&) = default;
};

SimResult<EquipOutcome> equip_item(World& w, FormId actor, FormId item, const StackFilter& filter,
                                   bool allow_broken);
// `equip_item` (never broken) with each filter in turn, the outcomes
// dropped. Once the item is worn, and while it displaces only itself, the
// rest go through `reequip_each`: the same stacks in the same order, without
// a scan of the item's stacks per filter.
void equip_each(World& w, FormId actor, FormId item, std::span<const StackFilter> filters);
SimResult<bool> unequip_item(World& w, FormId ref, FormId item);
SimResult<void> check_unequip_lock(const World& w, FormId ref, FormId item);
SimResult<void> set_equip_lock(World& w, FormId ref, FormId item, std::optional<EquipLock> lock);

// Both weapons, or armour sharing a biped slot.
bool items_conflict(const World& w, FormId a, FormId b);
std::vector<FormId> equip_conflicts(const World& w, FormId item,
                                    const std::vector<FormId>& equipped);
std::optional<FormId> locked_conflict(const World& w, FormId item,
                                      const std::vector<FormId>& equipped,
                                      const std::map<FormId, EquipLock>& locks);

std::vector<std::pair<FormId, std::vector<FormId>>> equipment_review(World& w, FormId actor);

}  // namespace ziz::sim
