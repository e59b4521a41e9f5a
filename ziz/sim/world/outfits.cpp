/*
 * Picks what an actor wears from an inventory, equips it, and rebuilds or forgets the live state
 * behind it. choose_outfit only reads: it returns the ids to equip, armour first and at most one
 * weapon last, and the callers then equip one unit of each. ensure_outfitted does this once per
 * reference and records it in the outfitted flag, which reset_inventory reads to decide whether
 * rebuilt contents are dressed again. Functions that change a reference fetch its state again
 * after working with the world instead of relying on the earlier pointer.
 */
#include "ziz/sim/world/outfits.hpp"

#include <algorithm>
#include <bit>

#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {

namespace {

// IEEE 754 total order of 32-bit floats as an unsigned key.
std::uint32_t total_order_key(float f) {
  auto bits = std::bit_cast<std::uint32_t>(f);
  // Negative values have all bits flipped, so a larger magnitude gives a smaller key; the others
  // get the top bit and lie above them. -0.0 becomes 0x7FFFFFFF and +0.0 becomes 0x80000000. NaNs
  // get a fixed place too, which the sort needs for a consistent order.
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

struct Candidate {
  // Position in the held list. It is the last tie-break, needed because std::sort does not keep
  // equal elements in order.
  std::size_t held = 0;
  FormId item = 0;
  std::uint32_t threshold = 0;
  std::uint32_t rating = 0;
  std::uint32_t mask = 0;
};

// The stack whose condition speaks for the whole item: an equipped one if there is one, else the
// one that would be equipped. The pointer leads into stacks and holds only while they are
// unchanged.
const ItemStack* judged_stack(const ItemStacks& stacks) {
  for (const ItemStack& s : stacks)
    if (s.extra.equipped) return &s;
  auto i = choose_equip_stack(stacks, {});
  return i ? &stacks[*i] : nullptr;
}

}  // namespace

FormId inventory_source(const World& w, FormId ref, FormId own_base) {
  // A source in this table wins over one in inventory_sources.
  if (auto it = w.created_inventory_sources.find(ref); it != w.created_inventory_sources.end())
    return it->second;
  if (auto it = w.inventory_sources.find(ref); it != w.inventory_sources.end()) return it->second;
  return own_base;
}

std::optional<std::vector<FormId>> choose_outfit(const World& w, FormId base,
                                                 const Inventory& inv) {
  const snap::BaseRecord* r = base_record(*w.sim, base);
  // None means not an actor, while an actor with nothing to wear gets an empty list.
  // outfit_inventory fails only on the first.
  if (r == nullptr || !std::holds_alternative<snap::BaseActor>(r->data)) return std::nullopt;

  std::vector<FormId> held;
  for (const auto& [item, stacks] : inv.items)
    if (item_units(inv, item) >= 1) held.push_back(item);

  std::vector<Candidate> armour;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const snap::BaseItem* data = base_data(w, held[i]);
    if (data == nullptr || data->kind != snap::ItemKind::Armor) continue;
    const ItemStack* judged = judged_stack(inv.items.find(held[i])->second);
    if (judged == nullptr) continue;
    // A NaN condition is not above 0, so it counts as broken here.
    if (judged->extra.condition && !(*judged->extra.condition > 0.0f)) continue;
    armour.push_back({i, held[i], total_order_key(base_damage_threshold(w, held[i]).value_or(0.0f)),
                      total_order_key(base_armour_rating(w, held[i]).value_or(0.0f)),
                      base_slot_mask(w, held[i]).value_or(0)});
  }
  std::sort(armour.begin(), armour.end(), [](const Candidate& a, const Candidate& b) {
    if (a.threshold != b.threshold) return a.threshold > b.threshold;
    if (a.rating != b.rating) return a.rating > b.rating;
    return a.held < b.held;
  });
  std::vector<FormId> out;
  std::uint32_t taken = 0;
  for (const Candidate& c : armour) {
    // Greedy, best piece first: with masks 1, 2 and 3 and thresholds 1, 2 and 3, the last piece
    // takes both bits and shuts out the other two. A piece without slots is never worn.
    if (c.mask == 0 || (c.mask & taken) != 0) continue;
    out.push_back(c.item);
    taken |= c.mask;
  }

  const snap::BaseItem* best = nullptr;
  FormId best_id = 0;
  for (FormId item : held) {
    const snap::BaseItem* data = base_data(w, item);
    if (data == nullptr || data->kind != snap::ItemKind::Weapon) continue;
    if (!item_outfit_eligible(*data) || item_outfit_excluded(*data)) continue;
    // A weapon with the preferred flag clear beats one with it set, whatever the ranks. Between
    // equal flags only a strictly higher rank wins, so a tie keeps the weapon held earlier.
    bool better = best == nullptr;
    if (!better) {
      bool pref = item_outfit_preferred(*data);
      bool best_pref = item_outfit_preferred(*best);
      better = (!pref && best_pref) ||
               (pref == best_pref && item_outfit_rank(*data) > item_outfit_rank(*best));
    }
    if (better) {
      best = data;
      best_id = item;
    }
  }
  if (best != nullptr) out.push_back(best_id);
  return out;
}

bool outfit_inventory(const World& w, FormId base, Inventory* inv) {
  if (inv == nullptr) return false;
  auto outfit = choose_outfit(w, base, *inv);
  if (!outfit) return false;
  for (FormId item : *outfit) equip_one_unit(*inv, item, {});
  return true;
}

SimResult<bool> ensure_outfitted(World& w, FormId ref) {
  if (ref == PLAYER_REF) return false;
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  if (s->outfitted) return false;
  FormId source = inventory_source(w, ref, s->base);
  // The inventory is moved out so that it can be changed while the world is only read, and it is
  // put back below.
  snap::BoxedOptional<Inventory> inv = std::move(s->inventory);
  s->inventory.reset();
  bool done = outfit_inventory(w, source, inv ? &*inv : nullptr);
  s = ZIZ_TRY(ref_mut(w, ref));
  s->inventory = std::move(inv);
  // Stays false without an inventory or when the source is not an actor, so a later call tries
  // again. An empty outfit counts as done.
  s->outfitted = done;
  return done;
}

SimResult<bool> reset_inventory(World& w, FormId ref) {
  w.death_items.erase(ref);
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  FormId source = inventory_source(w, ref, s->base);
  std::uint16_t level = ref_level_now(w, ref).level;
  std::optional<Inventory> contents = ZIZ_TRY(container_contents(w, source, level));
  // Fetched again because the calls above were given the world, and a pointer from before them may
  // no longer hold.
  s = ZIZ_TRY(ref_mut(w, ref));
  if (contents && s->outfitted) {
    if (auto outfit = choose_outfit(w, source, *contents))
      for (FormId item : *outfit) equip_one_unit(*contents, item, {});
  }
  s = ZIZ_TRY(ref_mut(w, ref));
  if (!contents) return false;
  // Must come before the old inventory is overwritten. It also comes after dressing, so
  // carried-over live stacks play no part in the choice of outfit.
  if (s->inventory) copy_live_stacks(*contents, *s->inventory);
  s->inventory = std::move(contents);
  return true;
}

std::vector<FormId> reset_cell(World& w, FormId cell) {
  std::vector<FormId> kept;
  auto it = w.world_data->cell_refs.find(cell);
  if (it == w.world_data->cell_refs.end()) return kept;
  // The ids are collected in full before anything is erased, so the search does not run over a
  // world that is changing under it.
  std::size_t cursor = 0;
  while (auto id = next_respawning_container(w, it->second, cursor)) kept.push_back(*id);
  for (FormId p : kept) {
    // The reference falls back to its placed record until touched again.
    w.live_refs.erase(p);
    w.changed_ids.insert(p);
    w.live_ids.erase(p);
    note_ref_changed(w, p);
    w.dynamic_object_refs.erase(p);
    // Raised before the journal entry is written, so each forgotten reference is journalled under
    // a new stamp.
    w.change_stamp += 1;
    journal_change(w, p, w.change_stamp);
    w.ref_levels.erase(p);
    if (p >= DYNAMIC_FIRST) w.dynamic_object_changes += 1;
  }
  return kept;
}

}  // namespace ziz::sim
