/*
 * Changes what one reference holds, and reports what really moved. An operation checks its
 * arguments, reaches the live inventory through the world, then works on item stacks with
 * insert_items and take_items. Adding and removing each have one template body that takes the way
 * of reaching as a callable, so a plain id and a HeldRef share the same steps. Rebuilding,
 * refilling and emptying assemble a separate Inventory first and move it into the state at the
 * end. Stacks marked live stay with their holder when an inventory is moved, rebuilt or emptied.
 */
#include "ziz/sim/world/items.hpp"

#include <algorithm>
#include <cstdint>

#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {

namespace {

// Called ahead of any reach for the inventory, so a count of 0 or less is refused before the
// reference is touched.
SimResult<void> positive(std::int32_t count) {
  if (count < 1) return std::unexpected(SimError::non_positive_count(count));
  return {};
}

// The pointer leads into the state's own optional inventory: it is good only while that state
// stays in place and its inventory is not reset.
SimResult<Inventory*> reach(World& w, FormId ref) {
  RefState* s = ZIZ_TRY(ref_inventory(w, ref));
  return &*s->inventory;
}

bool any_live(const Inventory& inv) {
  for (const auto& [item, stacks] : inv.items)
    for (const ItemStack& s : stacks)
      if (s.extra.live) return true;
  return false;
}

}  // namespace

SimResult<std::int32_t> item_count(World& w, FormId ref, FormId item) {
  Inventory* inv = ZIZ_TRY(reach(w, ref));
  return item_units(*inv, item);
}

SimResult<Inventory*> inventory_mut(World& w, FormId ref) { return reach(w, ref); }

SimResult<ItemCounts> add_item(World& w, FormId ref, FormId item, std::int32_t count,
                               AddCondition condition) {
  // The item's record is found once: whether it is a leveled list, whether
  // it is an item, and what a roll would make of it.
  ItemCounts added;
  ZIZ_TRY(add_item_into(w, ref, item, base_record(*w.sim, item), count, condition, added));
  return added;
}

// A null record is not refused outright, since a clone is known by its entry in clone_aliases
// instead.
SimResult<void> addable_item(const World& w, FormId item, const snap::BaseRecord* record) {
  const bool leveled = record != nullptr && std::holds_alternative<snap::BaseLeveled>(record->data);
  const bool plain_item = record != nullptr && std::holds_alternative<snap::BaseItem>(record->data);
  if (!leveled && !plain_item && !w.clone_aliases.contains(item)) return inventory_item_check(w, item);
  return {};
}

namespace {

// `add_item_into` with the inventory reached by `reach_inventory()`, asked
// only once the count and the item passed, and again after a leveled list
// rolled.
template <class Reach>
SimResult<void> add_reaching(World& w, Reach&& reach_inventory, FormId item, const snap::BaseRecord* record,
                             std::int32_t count, AddCondition condition, ItemCounts& added) {
  // Emptied before the first check, so a refused call does not leave the caller's previous results
  // in it.
  added.clear();
  ZIZ_TRY(positive(count));
  ZIZ_TRY(addable_item(w, item, record));
  const bool leveled = record != nullptr && std::holds_alternative<snap::BaseLeveled>(record->data);
  // Reached before the roll, so a reference without an inventory is refused before w.rng is handed
  // out.
  Inventory* inv = ZIZ_TRY(reach_inventory());
  // Holds `inv` by reference, so after a roll it inserts through the pointer reached anew below.
  const auto put = [&](ItemEntry& e) {
    if (e.count < 1) return;
    if (condition.mode == AddCondition::Mode::Full) e.extra.condition.reset();
    if (condition.mode == AddCondition::Mode::Set) e.extra.condition = condition.value;
    // A full stack takes fewer than asked: what was added is what the
    // item's units grew by, counted past the largest total.
    const std::int64_t before = item_units_wide(*inv, e.item);
    insert_items(*inv, e.item, e.count, e.extra);
    // With 10 asked and room for 4, the wide total grows by 4 and 4 is reported. Entries are not
    // merged: an item rolled twice can appear twice in `added`.
    const std::int64_t got = std::min<std::int64_t>(item_units_wide(*inv, e.item) - before, e.count);
    if (got >= 1) added.emplace_back(e.item, static_cast<std::int32_t>(got));
  };
  // Neither a leveled list nor replaced by one: the roll would give the item
  // itself, once, at the count asked.
  if (!leveled && !w.leveled_overrides.contains(item)) {
    ItemEntry e;
    e.item = item;
    e.count = count;
    put(e);
    return {};
  }
  std::vector<ItemEntry> resolved;
  // The whole roll lands in `resolved` before anything is inserted, so nesting that goes too deep
  // adds no items.
  if (auto bad = resolve_leveled(LeveledContext::of(w), item, count, 1, std::nullopt,
                                 w.player_level(), w.rng, resolved, 0))
    return std::unexpected(SimError::leveled_nesting(*bad));
  inv = ZIZ_TRY(reach_inventory());
  for (ItemEntry& e : resolved) put(e);
  return {};
}

}  // namespace

SimResult<RefState*> HeldRef::look_up(World& w) {
  // On failure ZIZ_TRY returns before the assignment, which leaves state_ null for the next
  // attempt.
  state_ = placed_ != nullptr ? ZIZ_TRY(ref_mut_placed(w, id_, *placed_)) : ZIZ_TRY(ref_mut(w, id_));
  return state_;
}

SimResult<Inventory*> HeldRef::inventory(World& w) {
  RefState* s = ZIZ_TRY(state(w));
  RefState* holder = ZIZ_TRY(inventory_holder(id_, *s));
  return &*holder->inventory;
}

SimResult<void> add_item_into(World& w, FormId ref, FormId item, const snap::BaseRecord* record,
                              std::int32_t count, AddCondition condition, ItemCounts& added) {
  return add_reaching(w, [&] { return reach(w, ref); }, item, record, count, condition, added);
}

SimResult<void> add_item_into(World& w, HeldRef& ref, FormId item, const snap::BaseRecord* record,
                              std::int32_t count, AddCondition condition, ItemCounts& added) {
  return add_reaching(w, [&] { return ref.inventory(w); }, item, record, count, condition, added);
}

// Takes no part in leveled rolls: the item goes in under `key` exactly as given, and its condition
// is not adjusted.
SimResult<std::int32_t> add_item_plain(World& w, FormId ref, FormId item, std::int32_t count,
                                       const ItemExtra& key) {
  ZIZ_TRY(positive(count));
  ZIZ_TRY(inventory_item_check(w, item));
  Inventory* inv = ZIZ_TRY(reach(w, ref));
  return insert_items(*inv, item, count, key);
}

namespace {

// Sums the pieces actually taken, so the result can be compared with the count asked. The item
// itself is not checked, unlike when adding.
template <class Reach>
SimResult<std::int32_t> remove_reaching(Reach&& reach_inventory, FormId item, std::int32_t count) {
  ZIZ_TRY(positive(count));
  Inventory* inv = ZIZ_TRY(reach_inventory());
  std::int32_t taken = 0;
  for (const ItemStack& p : take_items(*inv, item, count, {})) taken += p.count;
  return taken;
}

}  // namespace

SimResult<std::int32_t> remove_item(World& w, FormId ref, FormId item, std::int32_t count) {
  return remove_reaching([&] { return reach(w, ref); }, item, count);
}

SimResult<std::int32_t> remove_item(World& w, HeldRef& ref, FormId item, std::int32_t count) {
  return remove_reaching([&] { return ref.inventory(w); }, item, count);
}

SimResult<std::vector<FormId>> drop_items(World& w, FormId ref, FormId item, std::int32_t count,
                                          const StackFilter& filter) {
  ZIZ_TRY(positive(count));
  Inventory* inv = ZIZ_TRY(reach(w, ref));
  ItemStacks pieces = take_items(*inv, item, count, filter);
  // The pieces have left the holder, so they must not reach the ground still marked as worn.
  for (ItemStack& p : pieces) p.extra.equipped = false;
  return drop_stacks(w, ref, item, std::move(pieces), false);
}

SimResult<ItemCounts> transfer_all_items(World& w, FormId source, FormId dest, bool keep_owner) {
  // Checks the destination before anything is taken, so a bad one leaves the source's items where
  // they are.
  ZIZ_TRY(reach(w, dest));
  Inventory* from = ZIZ_TRY(reach(w, source));
  // Taking items changes the map being walked, so the amounts are settled first and moved in a
  // second loop. An item with 5 units, 2 of them live, is planned as 3.
  ItemCounts plan;
  for (const auto& [item, stacks] : from->items) {
    const std::int32_t movable = units_outside_live(*from, item);
    if (movable < 1) continue;
    if (is_undroppable(w, source, item)) continue;
    plan.emplace_back(item, movable);
  }
  for (const auto& [item, units] : plan) {
    // Both sides are reached again for each item, so no inventory pointer is kept from one round
    // to the next.
    from = ZIZ_TRY(reach(w, source));
    ItemStacks pieces = take_items(*from, item, units, {});
    Inventory* to = ZIZ_TRY(reach(w, dest));
    for (ItemStack& p : pieces) {
      p.extra.equipped = false;
      if (!keep_owner) p.extra.owner.reset();
      insert_items(*to, item, p.count, p.extra);
    }
  }
  return plan;
}

SimResult<void> keep_live_stacks_only(World& w, FormId ref) {
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  // Having no inventory counts as success here, which is why this goes through ref_mut and not
  // `reach`.
  if (!s->inventory) return {};
  if (!any_live(*s->inventory)) {
    s->inventory.reset();
    return {};
  }
  Inventory live;
  copy_live_stacks(live, *s->inventory);
  s->inventory = std::move(live);
  return {};
}

SimResult<void> regenerate_inventory(World& w, FormId ref, FormId base) {
  // Proves the reference can be reached before its recorded source is changed.
  ZIZ_TRY(ref_mut(w, ref));
  // A dynamic reference keeps its source in the created table alone; the other entry is erased so
  // that the two cannot disagree.
  if (ref >= DYNAMIC_FIRST) {
    w.inventory_sources.erase(ref);
    w.created_inventory_sources.insert_or_assign(ref, base);
  } else {
    w.inventory_sources.insert_or_assign(ref, base);
  }
  std::optional<Inventory> contents =
      ZIZ_TRY(container_contents(w, base, ref_level_now(w, ref).level));
  bool outfitted = false;
  if (contents) {
    if (auto outfit = choose_outfit(w, base, *contents)) {
      for (FormId item : *outfit) equip_one_unit(*contents, item, {});
      outfitted = true;
    }
  }
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  // Live stacks outlast the rebuild. If the base gives no contents, an empty inventory is made to
  // hold them; with no live stacks either, the reference ends with none.
  if (s->inventory && any_live(*s->inventory)) {
    if (!contents) contents.emplace();
    copy_live_stacks(*contents, *s->inventory);
  }
  s->inventory = std::move(contents);
  s->outfitted = outfitted;
  return {};
}

SimResult<ItemCounts> refill_inventory(World& w, FormId ref) {
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  const FormId source = inventory_source(w, ref, s->base);
  std::optional<Inventory> contents =
      ZIZ_TRY(container_contents(w, source, ref_level_now(w, ref).level));
  if (!contents) return ItemCounts{};
  s = ZIZ_TRY(ref_mut(w, ref));
  // Topped up as a copy, so an error on the way leaves the held inventory as it was.
  Inventory copy = s->inventory.value_or(Inventory{});
  const bool outfitted = s->outfitted;

  ItemCounts added;
  for (const auto& [item, stacks] : contents->items) {
    const std::int32_t want = item_units(*contents, item);
    for (const ItemStack& stack : stacks) {
      // Say the base gives stacks of 4 and 6, and 3 units are held: want is 10, the first stack
      // adds min(7, 4) = 4, the second min(3, 6) = 3. If more than `want` is held, n is negative
      // and the surplus stays.
      const std::int32_t n = std::min(want - item_units(copy, item), stack.count);
      if (n < 1) continue;
      insert_items(copy, item, n, stack.extra);
      // Items come in ascending order: an item already counted is the last.
      if (added.empty() || added.back().first != item) {
        added.emplace_back(item, n);
      } else {
        added.back().second += n;
      }
    }
  }

  if (!added.empty() && outfitted) {
    if (auto outfit = choose_outfit(w, source, copy)) {
      for (FormId item : *outfit) {
        if (base_record(*w.sim, item) == nullptr || is_equipped(copy, item)) continue;
        bool competes = false;
        // Something already worn in an overlapping slot wins over the outfit's piece.
        for (FormId worn : copy.equipped_index)
          competes = competes || equip_slots_overlap(w, item, worn);
        if (competes) continue;
        // Only items this refill brought back are put on; a piece that was held but not worn stays
        // off.
        bool came_back =
            std::any_of(added.begin(), added.end(), [&](const auto& e) { return e.first == item; });
        if (came_back) equip_one_unit(copy, item, {});
      }
    }
  }
  s = ZIZ_TRY(ref_mut(w, ref));
  s->inventory = std::move(copy);
  return added;
}

SimResult<ItemCounts> remove_all_items(World& w, FormId ref) {
  RefState* s = ZIZ_TRY(ref_inventory(w, ref));
  const Inventory& old = *s->inventory;
  Inventory kept;
  ItemCounts removed;
  for (const auto& [item, stacks] : old.items) {
    const bool stays = is_undroppable(w, ref, item);
    // Counted over the stacks that go, not as the difference of two totals:
    // a total stops at the largest count, so an item whose live units alone
    // reach it would seem to lose nothing.
    std::int64_t gone = 0;
    for (const ItemStack& stack : stacks) {
      if (stack.extra.live || stays) {
        // The stack's extra data goes along, so a kept stack that was worn is still marked so.
        insert_items(kept, item, stack.count, stack.extra);
      } else {
        gone += std::max(stack.count, 0);
      }
    }
    if (gone > 0) removed.emplace_back(item, static_cast<std::int32_t>(std::min<std::int64_t>(gone, INT32_MAX)));
  }
  // `old` refers to the inventory replaced here, so this has to follow the loop.
  s->inventory = std::move(kept);
  return removed;
}

}  // namespace ziz::sim
