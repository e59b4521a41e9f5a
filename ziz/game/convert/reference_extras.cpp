// Placed references other than actors: the inventories of containers, the
// extra data of references (scale, lock, terminal, destruction, door,
// animation group, owner, script variables, inventory) and map markers.

#include <algorithm>
#include <cmath>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/items.hpp"
#include "ziz/game/convert/script_vars.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/save/fos/world_records.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view CONTAINER = "container";
constexpr std::string_view CONTAINERS = "containers";
constexpr std::string_view SCALE = "ref_scale";
constexpr std::string_view SCALES = "ref_scales";
constexpr std::string_view LOCK_KEY = "lock_key";
constexpr std::string_view LOCKS = "locks";
constexpr std::string_view TERMINALS = "terminals";
constexpr std::string_view HACKED_HYPOTHESIS = "terminals (extra 0x50 bit-7 hacked) [hypothesis]";
constexpr std::string_view DESTRUCTIBLE_HEALTH = "destructible_health";
constexpr std::string_view DESTRUCTIBLES = "destructibles";
constexpr std::string_view DOORS = "doors_open_state";
constexpr std::string_view ANIM_GROUPS = "object_anim_groups";
constexpr std::string_view OWNER = "ref_owner";
constexpr std::string_view OWNERS = "ref_owners";
constexpr std::string_view SCRIPT_VARS = "ref_script_vars";
constexpr std::string_view SCRIPT_VAR = "ref_script_var";
constexpr std::string_view MAP_MARKER = "map_marker";
constexpr std::string_view MAP_MARKERS = "map_markers";
}  // namespace key

namespace reason {
constexpr std::string_view INVENTORY_LAYOUT = "inventory layout not understood";
constexpr std::string_view NOT_ITEM = "not an inventory item";
constexpr std::string_view NOT_OWNER = "not an NPC_ or FACT record";
constexpr std::string_view NOT_MARKER = "not a MapMarker reference of load order";
}  // namespace reason

constexpr snap::Signature CONT{'C', 'O', 'N', 'T'}, DOOR{'D', 'O', 'O', 'R'}, TERM{'T', 'E', 'R', 'M'};
constexpr FormId MAP_MARKER_BASE = 0x10;
constexpr std::uint32_t FORM_DESTROYED = 0x00800000;

// The counts of containers' inventories, kept from one to the next.
struct InventoryTallies {
  explicit InventoryTallies(Conversion& c)
      : containers(c.converted_counts, key::CONTAINERS), items(container_item_tallies(c)) {}
  KeyTally containers;
  ItemTallies items;
};

// The inventory of a placed container (`base`: its base record); true when
// it counts as converted.
bool take_inventory(Conversion& c, InventoryTallies& tallies, std::uint32_t save_id, sim::HeldRef& ref, FormId base,
                    const std::vector<save::InventoryEntry>& items) {
  bool converted = convert_container_items(c, ref, items, tallies.items);
  // An emptied container's inventory (every count 0) counts too; the items
  // are asked first, the base's signature only for such a list.
  if (!converted)
    converted = std::ranges::all_of(items, [](const save::InventoryEntry& e) { return e.count == 0; }) &&
                sim::form_signature(c.sim, base) == CONT;
  if (!converted) return false;
  c.handled.containers.insert(save_id);
  tallies.containers.add();
  return true;
}

bool take_lock(Conversion& c, sim::HeldRef& ref, const save::RefLock& lock) {
  snap::PackedOptional<FormId> key;
  if (lock.key) {
    if (auto id = c.resolve(key::LOCK_KEY, lock.key)) {
      if (sim::base_data_static(c.sim, *id) != nullptr) key = *id;
      else c.leave_out(key::LOCK_KEY, reason::NOT_ITEM);
    }
  }
  auto s = ref.state(c.game.sim);
  if (!s) return false;
  (*s)->lock = sim::RefLock{lock.first_byte, key, (lock.second_byte & 0x01) != 0};
  c.count(key::LOCKS);
  return true;
}

bool take_terminal(Conversion& c, FormId ref, std::uint8_t state, std::uint8_t lock) {
  bool recorded = false;
  if (state & 0x80) {
    c.game.terminals.insert_or_assign(ref, TerminalState::Hacked);
    c.hypothesis(key::HACKED_HYPOTHESIS);
    recorded = true;
  } else if (state & 0x01) {
    c.game.terminals.insert_or_assign(ref, TerminalState::LockedOut);
    recorded = true;
  }
  if (lock == 0xFE) {
    c.game.terminal_locks.insert_or_assign(ref, TerminalLock{false, -1});
    recorded = true;
  } else if (lock < 0xFD) {
    c.game.terminal_locks.insert_or_assign(ref, TerminalLock{true, lock});
    recorded = true;
  }
  if (recorded) c.count(key::TERMINALS);
  return recorded;
}

// `placed`: the reference's placed record, found once for all its extras.
bool take_destruction(Conversion& c, FormId ref, const snap::PlacedRef& placed, const save::RefChange& r) {
  // Most changes carry none of it: the base's destruction data is not looked up for them.
  if (!r.destructible_health && !r.destructible_stage && !(r.form_flags && (*r.form_flags & FORM_DESTROYED)))
    return false;
  const snap::DestructionData* d = nullptr;
  if (auto it = c.data.destructibles.find(placed.base); it != c.data.destructibles.end()) d = &it->second;
  const double max = d != nullptr ? static_cast<double>(d->health) : 0.0;

  bool applied = false;
  if (r.destructible_health) {
    const float h = *r.destructible_health;
    if (!std::isfinite(h)) {
      c.leave_out(key::DESTRUCTIBLE_HEALTH, REASON_NON_FINITE);
    } else if (d != nullptr && max > 0) {
      actor_entry_mut(c.game, ref).damage = std::clamp(max - static_cast<double>(h), 0.0, max);
      applied = true;
    }
  }
  const snap::DestructionStage* stage = nullptr;
  if (r.destructible_stage && d != nullptr) {
    auto it = std::ranges::find_if(d->stages, [&](const snap::DestructionStage& s) { return s.index == *r.destructible_stage; });
    if (it != d->stages.end()) stage = &*it;
    else if (*r.destructible_stage < d->stages.size()) stage = &d->stages[*r.destructible_stage];
  }
  const bool health_gone = r.destructible_health && std::isfinite(*r.destructible_health) &&
                           *r.destructible_health <= 0.0f && (d != nullptr || r.destructible_stage);
  const bool destroyed = (stage != nullptr && (stage->flags & 0x04)) ||
                         (r.form_flags && (*r.form_flags & FORM_DESTROYED)) || health_gone;
  if (destroyed) {
    ActorEntry& e = actor_entry_mut(c.game, ref);
    e.destroyed = true;
    if (d != nullptr && max > 0 && !e.damage) e.damage = max;
    c.count(key::DESTRUCTIBLES);
    return true;
  }
  if (d != nullptr && r.destructible_stage) {
    auto e = c.game.extra.find(ref);
    const bool has_damage = e != c.game.extra.end() && e->second.damage;
    if (!has_damage && max > 0 && stage != nullptr) {
      const double p = std::min<double>(stage->health_percent, 100.0);
      actor_entry_mut(c.game, ref).damage = std::min(max, max * (100.0 - p) / 100.0);
      c.count(key::DESTRUCTIBLES);
      return true;
    }
  }
  if (applied) c.count(key::DESTRUCTIBLES);
  return applied;
}

// The counts that nearly every reference change makes, kept from one change
// to the next.
struct ExtraTallies {
  explicit ExtraTallies(Conversion& c)
      : scales(c.converted_counts, key::SCALES),
        owners(c.converted_counts, key::OWNERS),
        not_owner(c.left_out_counts, key::OWNER, reason::NOT_OWNER),
        inventories(c) {}
  KeyTally scales;
  KeyTally owners;
  KeyTally not_owner;
  InventoryTallies inventories;
  // The owner whose record type was asked last, and that type: a save's
  // references are owned by few, mostly one after another by the same.
  std::optional<FormId> owner_asked;
  std::optional<esm::Signature> owner_kind;
};

bool take_owner(Conversion& c, ExtraTallies& tallies, sim::HeldRef& ref, const save::ExtraRef& owner) {
  if (owner.is_absent()) return false;
  if (owner.kind == save::ExtraRef::Kind::no_form) {
    c.leave_out(key::OWNER, REASON_NOT_IN_ARRAY);
    return false;
  }
  auto id = c.resolve(key::OWNER, owner.form);
  if (!id) return false;
  // The owner's record type looked up once for both kinds.
  if (tallies.owner_asked != *id) {
    tallies.owner_kind = c.signature(*id);
    tallies.owner_asked = *id;
  }
  const std::optional<esm::Signature> kind = tallies.owner_kind;
  if (kind != esm::make_signature("NPC_") && kind != esm::make_signature("FACT")) {
    tallies.not_owner.add();
    return false;
  }
  auto s = ref.state(c.game.sim);
  if (!s) return false;
  (*s)->extra.owner = *id;
  tallies.owners.add();
  return true;
}

}  // namespace

void convert_containers(Conversion& c) {
  InventoryTallies tallies(c);
  for (const auto& entry : save::read_containers(c.save)) {
    if (!entry) {
      c.leave_out(key::CONTAINER, reason::INVENTORY_LAYOUT);
      continue;
    }
    auto ref = c.resolve(key::CONTAINER, entry->form_id);
    if (!ref) continue;
    const snap::PlacedRef* placed = c.placed_ref(*ref);
    if (placed == nullptr) {
      c.leave_out(key::CONTAINER, REASON_NOT_PLACED);
      continue;
    }
    sim::HeldRef held(*ref, placed);
    take_inventory(c, tallies, entry->form_id, held, placed->base, entry->inventory);
  }
}

namespace {

// The live state of `ref` when the world holds one already recorded as
// changed (its mark set), for a held reference to be handed: its first
// touch is then what a look-up's would be, without the look-up. The places
// pass made most of these states, in this order, so each is the entry after
// the one found last. A state not yet recorded is left, unmarked,
// to the held reference's own look-up, which records it.
sim::RefState* recorded_state(Conversion& c, FormId ref) {
  const auto [state, recorded] = c.game.sim.live_refs.find_state_with_mark(ref);
  return recorded ? state : nullptr;
}

// The extra data of one reference's change form. On a cache line, as
// `convert_container_items` is, for the same reason.
[[gnu::aligned(64)]] void take_ref_change(Conversion& c, ExtraTallies& tallies,
                                          std::map<FormId, ObjectGroup>& groups, const save::RefChange& r) {
  auto resolved = resolve_save_form(c.mods, r.form_id);
  if (!resolved) return;
  const snap::PlacedRef* placed = c.placed_ref(*resolved);
  if (placed == nullptr) return;
  const FormId ref = *resolved;
  // The base's record signature, looked up only for the changes that ask
  // for it: most carry a place, a scale or an inventory alone.
  const std::optional<snap::Signature> signature =
      r.lock || r.terminal || r.door_open || r.anim_group ? sim::form_signature(c.sim, placed->base) : std::nullopt;
  bool applied = false;
  // The live state is found (or made) by the first extra that changes it,
  // or handed in when recorded already, and held for the rest and the
  // inventory's items: nothing between them erases a state, and a state
  // keeps its slot while others are made.
  sim::HeldRef held(ref, placed, recorded_state(c, ref));

  if (r.scale) {
    const float s = *r.scale;
    if (!std::isfinite(s)) {
      c.leave_out(key::SCALE, REASON_NON_FINITE);
    } else if (s > 0.0f && std::fabs(s - 1.0f) > 0.00001f) {
      if (auto state = held.state(c.game.sim)) {
        (*state)->scale = s;
        tallies.scales.add();
        applied = true;
      }
    }
  }
  if (r.lock && (signature == CONT || signature == DOOR)) applied = take_lock(c, held, *r.lock) || applied;
  if (r.terminal && signature == TERM) applied = take_terminal(c, ref, r.terminal->first, r.terminal->second) || applied;
  applied = take_destruction(c, ref, *placed, r) || applied;
  if (r.door_open && signature == DOOR) {
    if (auto state = held.state(c.game.sim)) {
      (*state)->open = *r.door_open;
      c.count(key::DOORS);
      applied = true;
    }
  }
  if (r.anim_group && signature != DOOR) {
    if (auto group = anim_group_lookup(c.game, *r.anim_group)) {
      groups.insert_or_assign(ref, ObjectGroup{*group, *r.anim_group});
      c.count(key::ANIM_GROUPS);
      applied = true;
    }
  }
  applied = take_owner(c, tallies, held, r.owner) || applied;
  if (r.script)
    applied = convert_saved_ref_vars(c.game, ref, *r.script, c.mods, c.created_ref_ids,
                                     key::SCRIPT_VARS, key::SCRIPT_VAR, c.report.converted, c.report.left_out) ||
              applied;
  if (r.inventory && !c.handled.containers.contains(r.form_id))
    applied = take_inventory(c, tallies.inventories, r.form_id, held, placed->base, *r.inventory) || applied;
  // The scan asks the set only of a form its change flags do not take.
  if (applied && !reference_change_taken_by_flags(r.change_flags)) c.handled.ref_extras.insert(r.form_id);
}

}  // namespace

void convert_reference_extras(Conversion& c) {
  std::map<FormId, ObjectGroup> groups;
  ExtraTallies tallies(c);
  // At most an id per change form in each set: each set's run is made
  // once, not grown and copied page by page.
  c.handled.ref_extras.reserve_more(c.save.change_forms.size());
  c.handled.containers.reserve_more(c.save.change_forms.size());
  save::for_each_ref_change(c.save, [&](const save::RefChange& r) { take_ref_change(c, tallies, groups, r); });
  // The new table replaces the cooked game's whole.
  if (!groups.empty()) replace_object_anim_groups(c.game, std::move(groups));
}

void convert_map_markers(Conversion& c) {
  for (const auto& entry : save::collect_map_markers(c.save)) {
    if (!entry) {
      c.leave_out(key::MAP_MARKER, REASON_LAYOUT_NOT_UNDERSTOOD);
      continue;
    }
    c.handled.map_markers.insert(entry->form_id);
    auto id = c.resolve(key::MAP_MARKER, entry->form_id);
    if (!id) continue;
    const snap::PlacedRef* p = sim::placed_ref(c.world, *id);
    if (p == nullptr || !(p->extras->map_marker || p->base == MAP_MARKER_BASE)) {
      c.leave_out(key::MAP_MARKER, reason::NOT_MARKER);
      continue;
    }
    if (entry->marker_flags & 0x01) c.game.player.map_markers.insert(*id);
    if (entry->marker_flags & 0x02) {
      c.game.player.travel_markers.insert(*id);
      c.game.player.found_markers.insert(*id);
    }
    c.count(key::MAP_MARKERS);
  }
  if (!c.game.player.found_markers.empty()) {
    JsonArray ids;
    for (FormId id : c.game.player.found_markers) ids.emplace_back(std::uint64_t{id});
    c.engine.sections.insert_or_assign("map_markers_found", JsonValue(std::move(ids)));
  }
}

}  // namespace ziz::game
