#pragma once
// Leaf queries over the static data, base lookups with the world's changes
// first, and the two setters of per-reference carrying records. None fails:
// an unknown id gives an absent answer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// Item-data fields the world reads, by their meaning. The snapshot stores
// them as the base-form record's wire fields named here.
inline bool item_quest_flag(const snap::BaseItem& it) { return it.flag_g; }
inline bool item_always_worn(const snap::BaseItem& it) { return it.flag_b; }
inline std::optional<std::int32_t> item_default_count(const snap::BaseItem& it) {
  return it.opt_i32_b;
}
// The outfit rule's three weapon flags and its weapon rank.
inline bool item_outfit_eligible(const snap::BaseItem& it) { return it.flag_c; }
inline bool item_outfit_excluded(const snap::BaseItem& it) { return it.flag_d; }
inline bool item_outfit_preferred(const snap::BaseItem& it) { return it.flag_e; }
inline float item_outfit_rank(const snap::BaseItem& it) { return it.opt_f32_c.value_or(0.0f); }
// Activation leaves such an item where it lies.
inline bool item_blocks_activation(const snap::BaseItem& it) { return it.flag_f; }
// A kind-4 item is used up when equipped only with this value present.
inline bool item_usable(const snap::BaseItem& it) { return it.opt_u16_a.has_value(); }
// What a weapon mod adds to the value of the weapon it is installed on.
inline std::int32_t item_mod_value(const snap::BaseItem& it) { return it.value.value_or(0); }
inline std::optional<std::uint32_t> item_value(const snap::BaseItem& it) {
  auto v = it.unit_value();
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::optional<FormId> global_by_name(const snap::SimData& sim, std::string_view editor_id);
std::optional<snap::Signature> form_signature(const snap::SimData& sim, FormId form);
std::string signature_text(const snap::Signature& signature);
const snap::BaseItem* base_data_static(const snap::SimData& sim, FormId base);
// In line: a save's conversion asks it for each of its references.
inline const snap::BaseRecord* base_record(const snap::SimData& sim, FormId base) { return sim.bases.record(base); }

const snap::PlacedRef* placed_ref(const snap::WorldData& wd, FormId id);
// The cartridges a placed item brings along, their count signed as the
// reference stores it.
std::optional<std::pair<FormId, std::int32_t>> placed_extra_item(const snap::WorldData& wd,
                                                                 FormId id);
std::optional<FormId> cell_worldspace(const snap::WorldData& wd, FormId cell);
std::optional<FormId> exterior_cell_in_worldspace(const snap::WorldData& wd, FormId worldspace,
                                                  float x, float y);
// The same in a worldspace's grid already found.
std::optional<FormId> exterior_cell_in_grid(const snap::CellGrid& grid, float x, float y);
// The same as a pointer into the grid, null for none: for a caller that
// hands the cell on in a register rather than as an optional.
const FormId* grid_cell_at(const snap::CellGrid& grid, float x, float y);
std::optional<FormId> exterior_cell_at(const snap::WorldData& wd, FormId cell, float x, float y);
// The placed actors ("ACHR", "ACRE") of a world data's placed references,
// in id order, each with its placed base: one pass over the whole table for
// passes that visit only the actors, which then read a short list of their
// own rather than each actor's entry, apart from the next one's, in a table
// far larger than the cache. A list handed on from one step to the next says
// which world data it was found in, and a step given another's finds its
// own.
class PlacedActors {
 public:
  struct Actor {
    std::uint32_t id = 0;
    FormId base = 0;
  };

  PlacedActors() = default;

  // Whether these are the actors of `wd` as its table stands: the same
  // world data, its table neither moved nor resized since they were found.
  bool of(const snap::WorldData& wd) const {
    return source_ == &wd && table_ == table_start(wd) && table_size_ == wd.refs.size();
  }

  std::size_t size() const { return actors_.size(); }
  bool empty() const { return actors_.empty(); }
  const Actor& operator[](std::size_t i) const { return actors_[i]; }
  auto begin() const { return actors_.begin(); }
  auto end() const { return actors_.end(); }

 private:
  using Entry = std::pair<std::uint32_t, snap::PlacedRef>;
  friend PlacedActors placed_actors(const snap::WorldData& wd);
  static const Entry* table_start(const snap::WorldData& wd) {
    return wd.refs.empty() ? nullptr : &*wd.refs.begin();
  }

  const snap::WorldData* source_ = nullptr;
  const Entry* table_ = nullptr;
  std::size_t table_size_ = 0;
  std::vector<Actor> actors_;
};
PlacedActors placed_actors(const snap::WorldData& wd);
// `given` when it holds the actors of `wd`, else those found afresh in
// `found`, which holds them for as long as the answer is used.
const PlacedActors& placed_actors_of(const snap::WorldData& wd, const PlacedActors* given, PlacedActors& found);
// The placed actors ("ACHR", "ACRE") filed under the cells, in order.
std::vector<FormId> placed_actors_in_cells(const snap::WorldData& wd,
                                           const std::vector<FormId>& cells);

const snap::BaseItem* base_data(const World& w, FormId base);
const BaseOverride* base_override(const World& w, FormId base);
bool is_quest_item(const World& w, FormId base);
bool base_flag(const World& w, FormId base);  // power armour
bool base_always_worn(const World& w, FormId base);
std::optional<std::uint32_t> base_slot_mask(const World& w, FormId base);
std::optional<float> base_damage_threshold(const World& w, FormId base);
// What one worn piece adds to GetArmorRating.
std::optional<float> base_armour_rating(const World& w, FormId base);
bool equip_slots_overlap(const World& w, FormId a, FormId b);
// Armour its holder always wears, which no transfer takes away.
bool is_held_back(const World& w, FormId item);
bool is_undroppable(const World& w, FormId holder, FormId item);

void set_carry_bonus(World& w, FormId ref, double value);
void set_weight_rules(World& w, FormId ref, const WeightRules& rules);

}  // namespace ziz::sim
