#include "ziz/sim/world/refs.hpp"

#include <algorithm>

#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {

namespace {

// Whether `container_contents` finds anything to give `base` (its record
// `r`): contents set for it, or a container or actor record, which carry an
// inventory.
bool may_hold_contents(const World& w, FormId base, const snap::BaseRecord* r) {
  if (w.content_overrides.contains(base)) return true;
  return r != nullptr &&
         (std::holds_alternative<snap::BaseContainer>(r->data) || std::holds_alternative<snap::BaseActor>(r->data));
}

// `recorded`: the state's mark, set once its id went into `changed_ids`,
// which then holds it already. The look-up set the mark; a record that
// fails takes it off again, so that the next change records the reference.
RefState* touch_live(World& w, FormId id, RefState& s, bool recorded) {
  try {
    register_dynamic_object(w, id, s.base);
    if (!recorded) w.changed_ids.insert(id);
  } catch (...) {
    if (!recorded) w.live_refs.unmark(id);
    throw;
  }
  note_ref_changed(w, id);
  return &s;
}

// The first live state of `id`, from its placed record (none: not placed);
// `home`, when given, `id`'s place in the live states' index.
SimResult<RefState*> first_touch(World& w, FormId id, const snap::PlacedRef* placed,
                                 const LiveRefs::Home* home = nullptr) {
  FormId base = 0;
  if (placed != nullptr) {
    base = placed_base(w, id, *placed);
  } else if (id == PLAYER_REF) {
    base = PLAYER_BASE;
  } else {
    return std::unexpected(SimError::unknown_ref(id));
  }
  FormId source = base;
  if (auto it = w.created_inventory_sources.find(id); it != w.created_inventory_sources.end()) {
    source = it->second;
  } else if (auto jt = w.inventory_sources.find(id); jt != w.inventory_sources.end()) {
    source = jt->second;
  }

  // The base's record is looked up once, for its contents and its count.
  const snap::BaseRecord* base_rec = base_record(*w.sim, base);
  const snap::BaseItem* base_item = base_rec == nullptr ? nullptr : std::get_if<snap::BaseItem>(&base_rec->data);

  // The level (through the reference's zone, cell and worldspace) only for
  // what is rolled from leveled lists: most bases hold no contents, so the
  // inventory is boxed as the state keeps it, an empty box one pointer.
  snap::BoxedOptional<Inventory> inventory;
  if (may_hold_contents(w, source, source == base ? base_rec : base_record(*w.sim, source)))
    inventory = ZIZ_TRY(container_contents(w, source, ref_level_now(w, id).level));

  if (auto it = w.death_items.find(id); it != w.death_items.end()) {
    FormId item = it->second;
    w.death_items.erase(it);  // given once, also when it does not resolve
    std::vector<ItemEntry> items =
        ZIZ_TRY(resolve_leveled_items(w, item, ref_level_now(w, id).level));
    if (!inventory) inventory.emplace();
    for (const ItemEntry& e : items) insert_items(*inventory, e.item, e.count, e.extra);
  }

  if (id == PLAYER_REF && inventory) {
    std::vector<FormId> worn;
    for (const auto& [item, stacks] : inventory->items) {
      if (is_held_back(w, item)) worn.push_back(item);
    }
    for (FormId item : worn) equip_one_unit(*inventory, item, {});
  }

  // The state is made in its pool entry and filled there, rather than
  // built aside and moved in. The caller found no state for the id and
  // nothing above makes one; were there one, it would be kept, as an insert
  // keeps it.
  auto [slot, inserted] = home != nullptr ? w.live_refs.try_emplace(*home) : w.live_refs.try_emplace(id);
  if (inserted) {
    RefState& s = slot->second;
    s.base = base;
    // A fresh state's box is empty: most bases hold no contents, and the
    // assignment would read the box just written to free it.
    if (inventory) s.inventory = std::move(inventory);
    s.enabled = true;
    s.count = 1;
    if (placed != nullptr) {
      s.cell = placed->cell();
      s.pos = placed->pos;
      s.rot = placed->rot;
      s.enabled = placed->initially_enabled();
      if (placed->extras->count) {
        s.count = *placed->extras->count;
      } else if (base_item != nullptr && item_default_count(*base_item)) {
        s.count = *item_default_count(*base_item);
      }
      s.extra.condition = placed->extras->health;
      s.extra.owner = placed->owner();
      if (placed->has_lock()) {
        RefLock& held = s.lock.emplace();
        held.level = placed_lock_level(w, id, placed->held_lock_level(), placed->held_lock_leveled());
        if (placed->held_lock_keyed()) held.key = placed->extras->lock_key;
        held.locked = true;
      }
    } else if (base_item != nullptr && item_default_count(*base_item)) {
      s.count = *item_default_count(*base_item);
    }
    if (auto it = w.default_open.find(id); it != w.default_open.end()) {
      s.open = it->second;
    } else {
      s.open = placed != nullptr && placed->extras->default_open;
    }
  }
  // A state made here whose id cannot join the live set goes again: left,
  // it would be a state that the walks over the live ids never see.
  try {
    w.live_ids.add(id);
  } catch (...) {
    if (inserted) w.live_refs.erase(id);
    throw;
  }
  if (placed == nullptr) {
    w.change_stamp += 1;
    journal_change(w, id, w.change_stamp);
  }
  w.changed_ids.insert(id);
  w.live_refs.mark(slot);
  // Asked in line: the cell index queues nothing until its first query
  // builds it, and a save's conversion makes its hundreds of thousands of
  // states before any query.
  if (w.cell_index->index.built) note_ref_changed(w, id);
  return &slot->second;
}

}  // namespace

SimResult<RefState*> ref_mut(World& w, FormId id) {
  if (auto [live, recorded] = w.live_refs.find_state_marking(id); live) return touch_live(w, id, *live, recorded);
  if (w.deleted_created.contains(id)) return std::unexpected(SimError::deleted(id));
  return first_touch(w, id, placed_ref(*w.world_data, id));
}

FormId placed_base(const World& w, FormId id, const snap::PlacedRef& placed) {
  auto it = w.placed_actor_bases.find(id);
  return it == w.placed_actor_bases.end() ? placed.base : it->second;
}

namespace {

// `home`, when given, is `id`'s, its hash worked out already.
SimResult<RefState*> mut_placed(World& w, FormId id, const LiveRefs::Home* home, const snap::PlacedRef& placed) {
  const auto [live, recorded] =
      home != nullptr ? w.live_refs.find_state_marking(*home) : w.live_refs.find_state_marking(id);
  if (live) return touch_live(w, id, *live, recorded);
  if (w.deleted_created.contains(id)) return std::unexpected(SimError::deleted(id));
  return first_touch(w, id, &placed, home);
}

}  // namespace

SimResult<RefState*> ref_mut_placed(World& w, FormId id, const snap::PlacedRef& placed) {
  return mut_placed(w, id, nullptr, placed);
}

SimResult<RefState*> ref_mut_placed(World& w, const LiveRefs::Home& home, const snap::PlacedRef& placed) {
  return mut_placed(w, home.id, &home, placed);
}

SimResult<void> move_ref(World& w, FormId id) {
  RefState* live = ZIZ_TRY(ref_mut(w, id));
  if (const snap::PlacedRef* placed = placed_ref(*w.world_data, id)) {
    live->cell = placed->cell();
    live->pos = placed->pos;
    live->rot = placed->rot;
  }
  return {};
}

RefState* touch_recorded_made(World& w, FormId id, RefState& s) { return touch_live(w, id, s, true); }

SimResult<RefState*> inventory_holder(FormId id, RefState& s) {
  if (holds_inventory(s)) return &s;
  if (s.deleted) return std::unexpected(SimError::deleted(id));
  if (!s.inventory) return std::unexpected(SimError::no_inventory(id));
  return &s;
}

SimResult<RefState*> ref_inventory(World& w, FormId id) {
  RefState* s = ZIZ_TRY(ref_mut(w, id));
  return inventory_holder(id, *s);
}

std::optional<FormId> next_respawning_container(const World& w, std::span<const FormId> ids,
                                                std::size_t& cursor) {
  while (cursor < ids.size()) {
    FormId id = ids[cursor++];
    const RefState* s = w.live_ref(id);
    if (s == nullptr) continue;
    const snap::BaseRecord* r = base_record(*w.sim, s->base);
    const auto* c = r == nullptr ? nullptr : std::get_if<snap::BaseContainer>(&r->data);
    if (c == nullptr) continue;
    bool respawns = c->flag;
    if (auto it = w.container_respawn_overrides.find(s->base);
        it != w.container_respawn_overrides.end())
      respawns = it->second;
    if (respawns) return id;
  }
  return std::nullopt;
}

}  // namespace ziz::sim
