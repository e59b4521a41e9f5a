#pragma once
// The saved world under "sim": the same text as the world's own saved form
// "ziz.sim.state/1", and the reference state that co-op partners carry too.

#include "ziz/game/json/shape.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game::shape {

inline constexpr std::array<std::string_view, 2> EQUIP_LOCK_NAMES{"NoUnequip", "NoEquip"};

template <>
struct Shape<sim::SimConfig>
    : Fields<Always<"seed", &sim::SimConfig::seed, Num>,
             Always<"player_level", &sim::SimConfig::player_level, Num>,
             Always<"hardcore", &sim::SimConfig::hardcore, Bool>,
             Always<"respawn_hours", &sim::SimConfig::respawn_hours, F32>> {};

template <>
struct Shape<sim::RefLock> : Fields<Always<"level", &sim::RefLock::level, Num>,
                                    Always<"key", &sim::RefLock::key, Form>,
                                    Always<"locked", &sim::RefLock::locked, Bool>> {};

// The extra data of a stack or of a dropped reference; with nothing set it
// is "{}", and a reference leaves its "extra" out. A reference keeps the
// same members packed, written alike.
template <class E>
using ExtraFields = Fields<WhenSet<"condition", &E::condition, F32>, WhenSet<"owner", &E::owner, Form>,
                           WhenSet<"equipped", &E::equipped, Bool>, WhenSet<"mods", &E::mods, Num>,
                           WhenSet<"live", &E::live, Bool>, WhenSet<"magazine", &E::magazine, Num>>;
template <>
struct Shape<sim::ItemExtra> : ExtraFields<sim::ItemExtra> {};
template <>
struct Shape<sim::RefExtra> : ExtraFields<sim::RefExtra> {};

// A stack: its count, then the members of its extra data.
template <>
struct Shape<snap::ItemStack> {
  using IsShape = void;
  static void write(JsonOut& o, const snap::ItemStack& s) {
    o.bytes("{\"count\":");
    o.i64(s.count);
    bool first = false;
    Shape<sim::ItemExtra>::write_members(o, s.extra, first);
    o.byte('}');
  }
};

// An item of one plain stack is its bare count; any other item its total
// (`stack_total`, as the world counts it) and all its stacks.
template <>
struct Shape<sim::Inventory> {
  using IsShape = void;
  static void write(JsonOut& o, const sim::Inventory& inv) {
    o.byte('{');
    bool first = true;
    for (const auto& [item, stacks] : inv.items) {
      FormKey::put_key(o, first, item);
      first = false;
      if (stacks.size() == 1 && sim::is_plain(stacks[0].extra)) {
        o.i64(stacks[0].count);
        continue;
      }
      o.bytes("{\"count\":");
      o.i64(snap::stack_total(stacks));
      o.bytes(",\"groups\":");
      List<Rec>::put(o, stacks);
      o.byte('}');
    }
    o.byte('}');
  }
};

// The members a reference state keeps in its box of rare fields. A state
// with no box reads them from a record of defaults made at start-up: the
// box's own defaults are made on first use, behind a guard and a call, and
// a save's slot reads six of them for each of its states.
inline const sim::RefRare NO_RARE_FIELDS{};
inline const sim::RefRare& rare_of(const sim::RefState& r) { return r.rare.boxed() ? *r.rare : NO_RARE_FIELDS; }
inline const std::map<std::string, float>& rare_actor_values(const sim::RefState& r) {
  return rare_of(r).actor_values;
}
inline const std::map<sim::FormId, sim::EquipLock>& rare_equip_locks(const sim::RefState& r) {
  return rare_of(r).equip_locks;
}
inline const std::optional<sim::MadeAt>& rare_made_at(const sim::RefState& r) { return rare_of(r).made_at; }
inline const std::optional<sim::Vec3>& rare_made_rot(const sim::RefState& r) { return rare_of(r).made_rot; }
inline const snap::PackedOptional<sim::FormId>& rare_dropped_by(const sim::RefState& r) {
  return rare_of(r).dropped_by;
}
inline const snap::PackedOptional<float>& rare_last_restock(const sim::RefState& r) {
  return rare_of(r).last_restock;
}

template <>
struct Shape<sim::RefState>
    : Fields<Always<"base", &sim::RefState::base, Form>,
             Always<"cell", &sim::RefState::cell, Form>,
             Always<"pos", &sim::RefState::pos, Pos>,
             Always<"rot", &sim::RefState::rot, Pos>,
             Always<"enabled", &sim::RefState::enabled, Bool>,
             Always<"deleted", &sim::RefState::deleted, Bool>,
             Always<"count", &sim::RefState::count, Num>,
             WhenSet<"inventory", &sim::RefState::inventory, Rec>,
             WhenSet<"lock", &sim::RefState::lock, Rec>,
             Always<"open", &sim::RefState::open, Bool>,
             WhenSet<"extra", &sim::RefState::extra, Rec>,
             WhenSet<"actor_values", &rare_actor_values, TextMap<F32>>,
             WhenSet<"last_restock", &rare_last_restock, F32>,
             WhenSet<"outfitted", &sim::RefState::outfitted, Bool>,
             WhenSet<"scale", &sim::RefState::scale, F32>,
             WhenSet<"equip_locks", &rare_equip_locks, FormMap<Name<EQUIP_LOCK_NAMES>>>,
             WhenSet<"dropped_by", &rare_dropped_by, Form>,
             WhenSet<"player_drop", &sim::RefState::player_drop, Bool>,
             WhenSet<"made_at", &rare_made_at, Tuple<Form, Pos>>,
             WhenSet<"made_rot", &rare_made_rot, Pos>,
             WhenSet<"shot", &sim::RefState::shot, Bool>> {};

template <>
struct Shape<sim::LeveledEntry> : Fields<Always<"level", &sim::LeveledEntry::level, Num>,
                                         Always<"item", &sim::LeveledEntry::item, Form>,
                                         Always<"count", &sim::LeveledEntry::count, Num>,
                                         WhenSet<"condition", &sim::LeveledEntry::condition, F32>> {};

template <>
struct Shape<sim::RefLevel> : Fields<Always<"level", &sim::RefLevel::level, Num>,
                                     WhenSet<"all_levels", &sim::RefLevel::all_levels, Bool>> {};

template <>
struct Shape<sim::WeightRules>
    : Fields<Always<"light", &sim::WeightRules::light, Tuple<F32, F32>>,
             Always<"heavy_weapons", &sim::WeightRules::heavy_weapons, Tuple<F32, F32>>,
             Always<"weightless", &sim::WeightRules::weightless, Num>,
             Always<"weightless_worn_armor", &sim::WeightRules::weightless_worn_armor, Bool>,
             Always<"weightless_worn_power_armor", &sim::WeightRules::weightless_worn_power_armor,
                    Bool>,
             Always<"ammo_weight", &sim::WeightRules::ammo_weight, Bool>> {};

// A global: the 32-bit float it is, or the whole form id stored in it as a
// plain integer, as the world's own saved form writes it.
struct GlobalCodec {
  static void put(JsonOut& o, double x) {
    if (auto whole = sim::whole_global_value(x)) o.u64(*whole);
    else o.f32(sim::narrow_to_f32(x));
  }
};

template <>
struct Shape<sim::SimState>
    : Fields<Always<"format", &sim::SimState::format, Text>,
             Always<"config", &sim::SimState::config, Rec>,
             Always<"rng_word_pos", &sim::SimState::rng_word_pos, Text>,
             Always<"next_dynamic", &sim::SimState::next_dynamic, Num>,
             Always<"refs", &sim::SimState::refs, FormMap<Rec>>,
             Always<"globals", &sim::SimState::globals, FormMap<GlobalCodec>>,
             WhenSet<"clock_hour", &sim::SimState::clock_hour, Text>,
             WhenSet<"clock_days_passed", &sim::SimState::clock_days_passed, Text>,
             Always<"detached_cells", &sim::SimState::detached_cells, FormMap<F32>>,
             WhenSet<"quest_objects", &sim::SimState::quest_objects, FormMap<Bool>>,
             WhenSet<"leveled_added", &sim::SimState::leveled_added, FormMap<List<Rec>>>,
             WhenSet<"zone_levels", &sim::SimState::zone_levels, FormMap<Num>>,
             WhenSet<"zone_respawns", &sim::SimState::zone_respawns, FormMap<Bool>>,
             WhenSet<"ref_levels", &sim::SimState::ref_levels, FormMap<Rec>>,
             WhenSet<"death_items", &sim::SimState::death_items, FormMap<Form>>,
             WhenSet<"deleted_created", &sim::SimState::deleted_created, FormMap<Form>>,
             WhenSet<"created_inventory_sources", &sim::SimState::created_inventory_sources,
                     FormMap<Form>>,
             WhenSet<"power_armor_training", &sim::SimState::power_armor_training, Bool>,
             WhenSet<"carry_bonus", &sim::SimState::carry_bonus, FormMap<F64>>,
             WhenSet<"weight_rules", &sim::SimState::weight_rules, FormMap<Rec>>,
             WhenSet<"default_open", &sim::SimState::default_open, FormMap<Bool>>> {};

}  // namespace ziz::game::shape
