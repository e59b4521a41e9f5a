/*
 * Finds static records by id and lays the world's own changes over them. Most queries go through
 * find_ptr and turn a missing entry into null, an empty optional or false. For item properties the
 * order is the override's field, then the static record, with a clone falling back to the form it
 * was cloned from. The actor scan makes one pass over the placed references and stamps its list
 * with the table it came from, so that later steps can reuse it. The two setters drop an entry
 * that equals the default, which keeps their maps to real differences.
 */
#include "ziz/sim/world/lookups.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"

namespace ziz::sim {

namespace {

// The pointer leads into the map itself, so it holds only until the map changes in a way that
// moves or removes the entry.
template <class Map, class Key>
auto find_ptr(const Map& m, const Key& k) -> const typename Map::mapped_type* {
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<FormId> global_by_name(const snap::SimData& sim, std::string_view editor_id) {
  if (const std::uint32_t* p = sim.global_id(editor_id)) return *p;
  return std::nullopt;
}

std::optional<snap::Signature> form_signature(const snap::SimData& sim, FormId form) {
  if (auto p = find_ptr(sim.form_types, form)) return *p;
  return std::nullopt;
}

std::string signature_text(const snap::Signature& signature) {
  // The length is given outright because a signature has four bytes and no terminator; a zero byte
  // is kept like other ASCII.
  std::string_view raw(reinterpret_cast<const char*>(signature.data()), 4);
  std::string out;
  // Bytes that do not form UTF-8 become U+FFFD one by one.
  for (std::size_t i = 0; i < raw.size();) {
    auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      out.push_back(raw[i]);
      ++i;
      continue;
    }
    // Bytes 0x80 to 0xC1 can't start a sequence and get length 0, which leads to the replacement
    // below.
    std::size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // The bounds test must come before the loop, which reads up to len - 1 bytes further on. For
    // 'D', 0xE9, 'O', 'R' the length 3 just fits, but 'O' is no continuation byte, so 0xE9 alone
    // is replaced and "OR" survives.
    bool ok = len != 0 && i + len <= raw.size();
    for (std::size_t k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
    if (ok) {
      out.append(raw.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

const snap::BaseItem* base_data_static(const snap::SimData& sim, FormId base) {
  const snap::BaseRecord* r = base_record(sim, base);
  // get_if gives null when the record holds another kind of data, such as a door's, so null means
  // either no such base or not an item.
  return r == nullptr ? nullptr : std::get_if<snap::BaseItem>(&r->data);
}

const snap::PlacedRef* placed_ref(const snap::WorldData& wd, FormId id) {
  return find_ptr(wd.refs, id);
}

std::optional<std::pair<FormId, std::int32_t>> placed_extra_item(const snap::WorldData& wd,
                                                                 FormId id) {
  const snap::PlacedRef* p = placed_ref(wd, id);
  // An unknown reference and one that carries no ammo give the same empty answer.
  if (p == nullptr || !p->extras->ammo) return std::nullopt;
  return std::pair{p->extras->ammo->ammo, p->extras->ammo->count};
}

std::optional<FormId> cell_worldspace(const snap::WorldData& wd, FormId cell) {
  if (auto p = find_ptr(wd.cell_worldspaces, cell)) return *p;
  return std::nullopt;
}

std::optional<FormId> exterior_cell_in_worldspace(const snap::WorldData& wd, FormId worldspace,
                                                  float x, float y) {
  const snap::CellGrid* grid = find_ptr(wd.cell_grid, worldspace);
  if (grid == nullptr) return std::nullopt;
  return exterior_cell_in_grid(*grid, x, y);
}

std::optional<FormId> exterior_cell_in_grid(const snap::CellGrid& grid, float x, float y) {
  if (const FormId* p = grid_cell_at(grid, x, y)) return *p;
  return std::nullopt;
}

const FormId* grid_cell_at(const snap::CellGrid& grid, float x, float y) {
  // grid_cell_of turns the position into the grid's key; a square with no cell filed gives null.
  return find_ptr(grid, snap::grid_cell_of(x, y));
}

std::optional<FormId> exterior_cell_at(const snap::WorldData& wd, FormId cell, float x, float y) {
  // The given cell serves only to name the worldspace; the answer is whichever cell lies under the
  // position, which may be a different one.
  auto ws = cell_worldspace(wd, cell);
  if (!ws) return std::nullopt;
  return exterior_cell_in_worldspace(wd, *ws, x, y);
}

PlacedActors placed_actors(const snap::WorldData& wd) {
  PlacedActors out;
  out.source_ = &wd;
  // Address, table start and size together are what of() compares later. The start is null for an
  // empty table, whose begin() must not be dereferenced.
  out.table_ = PlacedActors::table_start(wd);
  out.table_size_ = wd.refs.size();
  // Room for every placed reference, of which only the actors' part is ever
  // written: the list grows without a copy, and the pages past it are never
  // touched.
  out.actors_.reserve(wd.refs.size());
  // The table is far larger than the cache and is read once, front to
  // back, for one word of each entry: each entry is asked for 8 KiB ahead,
  // as the hardware's own stream stops at every 4 KiB page.
  constexpr std::size_t AHEAD = 8192 / sizeof(PlacedActors::Entry);
  const PlacedActors::Entry* const table = out.table_;
  const std::size_t n = out.table_size_;
  for (std::size_t i = 0; i < n; ++i) {
    // The clamp keeps the address inside the table for the last entries. n - 1 can't wrap, as the
    // body doesn't run when n is 0.
    __builtin_prefetch(table + std::min(i + AHEAD, n - 1));
    // Bound by reference, so that no placed record is copied during the scan.
    const auto& [id, placed] = table[i];
    if (placed.is_actor()) out.actors_.push_back({id, placed.base});
  }
  return out;
}

const PlacedActors& placed_actors_of(const snap::WorldData& wd, const PlacedActors* given, PlacedActors& found) {
  if (given != nullptr && given->of(wd)) return *given;
  // Overwrites whatever the caller's list held. The result refers to it, so it must outlive the
  // use and not be refilled meanwhile.
  found = placed_actors(wd);
  return found;
}

std::vector<FormId> placed_actors_in_cells(const snap::WorldData& wd,
                                           const std::vector<FormId>& cells) {
  std::vector<FormId> out;
  for (FormId cell : cells) {
    const snap::U32List* refs = find_ptr(wd.cell_refs, cell);
    if (refs == nullptr) continue;
    // Order follows the given cells and then each cell's own list, so a cell named twice yields
    // its actors twice. Ids without a placed record are skipped.
    for (FormId id : *refs) {
      const snap::PlacedRef* p = placed_ref(wd, id);
      if (p != nullptr && p->is_actor()) out.push_back(id);
    }
  }
  return out;
}

const snap::BaseItem* base_data(const World& w, FormId base) {
  if (const snap::BaseItem* it = base_data_static(*w.sim, base)) return it;
  // One alias step only: a clone of a clone has no static record to reach.
  if (auto src = find_ptr(w.clone_aliases, base)) return base_data_static(*w.sim, *src);
  return nullptr;
}

const BaseOverride* base_override(const World& w, FormId base) {
  // A clone's own override replaces its source's as a whole: a field left empty in it falls
  // through to the static record, not to the source's override.
  if (auto o = find_ptr(w.base_overrides, base)) return o;
  if (auto src = find_ptr(w.clone_aliases, base)) return find_ptr(w.base_overrides, *src);
  return nullptr;
}

bool is_quest_item(const World& w, FormId base) {
  // An entry decides in both directions, so false here clears a flag set in the record. The record
  // is looked up for the id itself, without the clone step.
  if (auto q = find_ptr(w.quest_objects, base)) return *q;
  const snap::BaseItem* it = base_data_static(*w.sim, base);
  return it != nullptr && item_quest_flag(*it);
}

bool base_flag(const World& w, FormId base) {
  const BaseOverride* o = base_override(w, base);
  // Tests that the field is present, not that it is true: an override of false must win over a
  // record that says true.
  if (o != nullptr && o->power_armour) return *o->power_armour;
  const snap::BaseItem* it = base_data(w, base);
  return it != nullptr && it->power_armor;
}

bool base_always_worn(const World& w, FormId base) {
  const BaseOverride* o = base_override(w, base);
  if (o != nullptr && o->always_worn) return *o->always_worn;
  const snap::BaseItem* it = base_data(w, base);
  return it != nullptr && item_always_worn(*it);
}

std::optional<std::uint32_t> base_slot_mask(const World& w, FormId base) {
  const BaseOverride* o = base_override(w, base);
  // An override that leaves the mask empty doesn't hide the record's mask.
  if (o != nullptr && o->slot_mask) return o->slot_mask;
  const snap::BaseItem* it = base_data(w, base);
  return it == nullptr ? std::nullopt : it->biped_flags;
}

std::optional<float> base_damage_threshold(const World& w, FormId base) {
  const BaseOverride* o = base_override(w, base);
  if (o != nullptr && o->damage_threshold) return o->damage_threshold;
  const snap::BaseItem* it = base_data(w, base);
  return it == nullptr ? std::nullopt : it->dt;
}

std::optional<float> base_armour_rating(const World& w, FormId base) {
  const BaseOverride* o = base_override(w, base);
  if (o != nullptr && o->armour_rating) return o->armour_rating;
  const snap::BaseItem* it = base_data(w, base);
  return it == nullptr ? std::nullopt : it->dr;
}

bool equip_slots_overlap(const World& w, FormId a, FormId b) {
  const snap::BaseItem* ia = base_data(w, a);
  const snap::BaseItem* ib = base_data(w, b);
  if (ia == nullptr || ib == nullptr) return false;
  // Two weapons conflict whatever their masks, and a weapon never conflicts with another kind.
  if (ia->kind == snap::ItemKind::Weapon) return ib->kind == snap::ItemKind::Weapon;
  if (ia->kind != snap::ItemKind::Armor || ib->kind != snap::ItemKind::Armor) return false;
  auto mb = base_slot_mask(w, b);
  // Armour conflicts when the masks share a bit: 0b0110 and 0b0100 do, 0b0110 and 0b1000 don't. A
  // missing mask on either side means no overlap.
  return mb && (base_slot_mask(w, a).value_or(0) & *mb) != 0;
}

bool is_held_back(const World& w, FormId item) {
  const snap::BaseItem* it = base_data(w, item);
  // The kind is tested too, so an always-worn mark on something other than armour has no effect
  // here.
  return it != nullptr && it->kind == snap::ItemKind::Armor && base_always_worn(w, item);
}

bool is_undroppable(const World& w, FormId holder, FormId item) {
  // Held-back armour binds whoever holds it, while the quest flag counts for the player alone.
  return is_held_back(w, item) || (holder == PLAYER_REF && is_quest_item(w, item));
}

void set_carry_bonus(World& w, FormId ref, double value) {
  // The tolerance catches what rounding leaves when bonuses are added and taken off again: 0.1 +
  // 0.2 - 0.3 is about 5.6e-17 in doubles and not 0. Negative bonuses beyond it are stored.
  if (std::fabs(value) < 1e-6) {
    w.carry_bonus.erase(ref);
  } else {
    w.carry_bonus.insert_or_assign(ref, value);
  }
}

void set_weight_rules(World& w, FormId ref, const WeightRules& rules) {
  // Rules equal to a default-constructed set count as none, so the entry is removed instead of
  // stored.
  if (rules == WeightRules{}) {
    w.weight_rules.erase(ref);
  } else {
    w.weight_rules.insert_or_assign(ref, rules);
  }
}

}  // namespace ziz::sim
