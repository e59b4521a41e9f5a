/*
 * Answers small questions about the world and stores small edits to it. Look-ups prefer what play
 * has changed, such as a reference's own value or a per-base override, and fall back to the loaded
 * data. Setters write into the world's maps and leave the loaded records alone.
 */
#include "ziz/sim/world/queries.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

// Expects a name already in lower case. The index is also the position of the value in an actor
// record's `special` array.
std::optional<std::size_t> special_index(std::string_view lower) {
  for (std::size_t i = 0; i < std::size(SPECIAL_NAMES); ++i)
    if (SPECIAL_NAMES[i] == lower) return i;
  return std::nullopt;
}

}  // namespace

SimResult<float> special_value(const World& w, FormId ref, std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  auto index = special_index(lower);
  if (!index) return std::unexpected(SimError::unknown_actor_value(name));
  const RefState* s = w.live_ref(ref);
  if (s != nullptr) {
    // A value set on this reference wins and is returned without looking at its base.
    const auto& values = s->rare->actor_values;
    if (auto it = values.find(lower); it != values.end()) return it->second;
  }
  // The base comes from the live state if there is one, then from the placed record. The player
  // may have neither and then uses PLAYER_BASE.
  FormId base = 0;
  if (s != nullptr) {
    base = s->base;
  } else if (const snap::PlacedRef* p = placed_ref(*w.world_data, ref)) {
    base = placed_base(w, ref, *p);
  } else if (ref == PLAYER_REF) {
    base = PLAYER_BASE;
  } else {
    return std::unexpected(SimError::unknown_ref(ref));
  }
  const snap::BaseRecord* r = base_record(*w.sim, base);
  const auto* actor = r == nullptr ? nullptr : std::get_if<snap::BaseActor>(&r->data);
  if (actor == nullptr || !actor->special) return std::unexpected(SimError::no_actor_values(ref));
  return static_cast<float>((*actor->special)[*index]);
}

SimResult<void> set_special_value(World& w, FormId ref, std::string_view name, float value) {
  const std::string lower = ascii_lowercase(name);
  // Called only for its checks: a wrong name, an unknown reference or one without SPECIAL values
  // returns here, before a writable state is asked for. The name is passed in lower case, so the
  // error shows it that way.
  ZIZ_TRY(special_value(w, ref, lower));
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  // The key must be in lower case, because `special_value` searches for it in that form.
  s->rare.edit().actor_values.insert_or_assign(lower, value);
  return {};
}

std::optional<std::vector<FormId>> worn_items(const World& w, FormId ref) {
  const RefState* s = w.live_ref(ref);
  if (s == nullptr || !s->inventory) return std::nullopt;
  // The player and dressed actors report what is equipped, even if that is nothing. Others get a
  // choice computed from their inventory, and asking does not equip it.
  if (ref == PLAYER_REF || s->outfitted) return s->inventory->equipped_index;
  return choose_outfit(w, inventory_source(w, ref, s->base), *s->inventory);
}

WeightRules weight_rules_of(const World& w, FormId actor) {
  auto it = w.weight_rules.find(actor);
  return it == w.weight_rules.end() ? WeightRules{} : it->second;
}

// A base that is unknown or not a container is ignored without an error.
void set_container_respawn(World& w, FormId base, bool respawns) {
  const snap::BaseRecord* r = base_record(*w.sim, base);
  if (r != nullptr && std::holds_alternative<snap::BaseContainer>(r->data))
    w.container_respawn_overrides.insert_or_assign(base, respawns);
}

// With 0xFF800001 already an alias of a hat, a clone of 0xFF800001 is stored as pointing at the
// hat itself. Returns false and stores nothing if the resolved source has no item data.
bool add_clone_alias(World& w, FormId clone, FormId source) {
  // One step only, so that aliases never chain.
  if (auto it = w.clone_aliases.find(source); it != w.clone_aliases.end()) source = it->second;
  if (base_data_static(*w.sim, source) == nullptr) return false;
  w.clone_aliases.insert_or_assign(clone, source);
  return true;
}

// Replaces the whole record: fields set by an earlier override are not merged in.
void set_base_override(World& w, FormId base, BaseOverride record) {
  w.base_overrides.insert_or_assign(base, std::move(record));
}

// Placed references are left out even when `dropped_by` matches, since the range starts at
// DYNAMIC_FIRST. Ids come back in ascending order.
std::vector<FormId> refs_dropped_by(const World& w, FormId dropper) {
  std::vector<FormId> out;
  for (FormId id : dynamic_ref_ids(w)) {
    const RefState* s = w.live_ref(id);
    if (s != nullptr && s->enabled && !s->deleted && s->rare->dropped_by == dropper) out.push_back(id);
  }
  return out;
}

// True for an alias and also for the real form that a copy was made from.
bool is_scene_alias(const World& w, FormId id) {
  if (w.scene_copies.contains(id)) return true;
  return std::ranges::any_of(w.scene_copies,
                             [id](const auto& entry) { return entry.second.base == id; });
}

std::optional<std::int32_t> base_health_of(const World& w, FormId base) {
  // An override without a health value falls through to the item data.
  if (const BaseOverride* o = base_override(w, base); o != nullptr && o->health) return o->health;
  const snap::BaseItem* data = base_data(w, base);
  return data == nullptr ? std::nullopt : data->health;
}

std::int32_t weapon_mods_value(const snap::SimData& sim, FormId weapon, std::uint8_t mods) {
  const snap::BaseItem* data = base_data_static(sim, weapon);
  if (data == nullptr || !data->weapon) return 0;
  // Added up in 64 bits, so that the clamp sees the true sum before it is narrowed.
  std::int64_t sum = 0;
  for (int slot = 0; slot < 3; ++slot) {
    const auto& mod = data->weapon->mod_forms[slot];
    // Bit n stands for slot n, so mods = 5 counts slots 0 and 2. A set bit over an empty slot adds
    // nothing.
    if ((mods & (1u << slot)) == 0 || !mod) continue;
    if (const snap::BaseItem* m = base_data_static(sim, *mod)) sum += item_mod_value(*m);
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace ziz::sim
