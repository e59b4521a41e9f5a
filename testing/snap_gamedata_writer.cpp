/*
 * Writes the shared building blocks of the game data, such as values, conditions and number lists,
 * and the records made from them: packages, perks, combat styles, items, regions, idles and
 * recipes. Control runs from a table writer through write_form_table to a record writer, and from
 * there to the small writers. Variants go out as the index of the held alternative followed by
 * that alternative's data, if it has some. The order of the calls is the format, so a reader has
 * to take the fields in the same sequence.
 */
#include "testing/snap_gamedata_writer.hpp"

#include <bit>

namespace ziz::testing {

using namespace ziz::snap;

namespace {

// Inherits from several lambdas and brings their call operators into one overload set, so that
// std::visit can choose a lambda by the type of the held alternative.
template <class... Fs>
struct Overload : Fs... {
  using Fs::operator()...;
};
// Lets Overload{...} deduce its bases from the arguments, as lambda types cannot be written out by
// name.
template <class... Fs>
Overload(Fs...) -> Overload<Fs...>;

void opt_u16(SnapWriter& w, const std::optional<std::uint16_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint16_t x) { ww.u16(x); });
}

void opt_u8(SnapWriter& w, const std::optional<std::uint8_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint8_t x) { ww.u8(x); });
}

// Passes on the exact bit pattern, so no rounding occurs: 1.0 goes out as 0x3FF0000000000000, and
// -0.0 stays distinct from 0.0.
void f64(SnapWriter& w, double v) { w.fixed64(std::bit_cast<std::uint64_t>(v)); }

}  // namespace

// Writes the character's code as a number, not as UTF-8 text: 'A' becomes 65.
void write_char(SnapWriter& w, char32_t c) { w.varint(static_cast<std::uint32_t>(c)); }

// The index says how to read what follows: a 64-bit float for 0, a u32 for 1.
void write_value(SnapWriter& w, const Value& v) {
  w.variant(v.index());
  if (v.index() == 0) {
    f64(w, std::get<0>(v));
  } else {
    w.u32(std::get<1>(v));
  }
}

// Covers six alternatives, indices 0 to 5. They are reached by index, so the cases have to stay in
// step with the order of the variant's types.
void write_arg_value(SnapWriter& w, const ArgValue& v) {
  w.variant(v.index());
  switch (v.index()) {
    case 0: write_value(w, std::get<0>(v)); break;
    case 1: w.u16(std::get<1>(v)); break;
    case 2: write_char(w, std::get<2>(v)); break;
    case 3: w.string(std::get<3>(v)); break;
    case 4: w.list(std::get<4>(v), write_value); break;
    // Stands for index 5. With another index std::get<5> would throw, so an alternative added
    // without a case of its own fails at run time instead of being written as an i32.
    default: w.i32(std::get<5>(v)); break;
  }
}

// Only the Enum alternative has data, its name; for the others the index is all that is written.
void write_param_enc(SnapWriter& w, const ParamEnc& v) {
  w.variant(v.v.index());
  if (const auto* e = std::get_if<ParamEnc::Enum>(&v.v)) w.string(e->name);
}

void write_u32_list(SnapWriter& w, const std::vector<std::uint32_t>& v) {
  w.list(v, [](SnapWriter& ww, std::uint32_t x) { ww.u32(x); });
}

void write_string_vec(SnapWriter& w, const std::vector<std::string>& v) {
  w.list(v, [](SnapWriter& ww, const std::string& s) { ww.string(s); });
}

void write_u64_list(SnapWriter& w, const std::vector<std::uint64_t>& v) {
  w.list(v, [](SnapWriter& ww, std::uint64_t x) { ww.varint(x); });
}

void write_float_pair(SnapWriter& w, const FloatPair& v) { w.f32(v.first).f32(v.second); }

// A fixed pair, so no count goes with it.
void write_u64_pair(SnapWriter& w, const U64Pair& v) { w.varint(v.first).varint(v.second); }

void write_u32_i32_pair_list(SnapWriter& w, const std::vector<U32I32Pair>& v) {
  w.list(v, [](SnapWriter& ww, const U32I32Pair& p) { ww.u32(p.id).i32(p.count); });
}

// Two alternatives carry an id, and the one in RunOnReference may be absent.
void write_run_on(SnapWriter& w, const RunOn& v) {
  w.variant(v.index());
  // The generic lambda takes the alternatives that the two typed ones do not match. It writes
  // nothing, so a new alternative with data needs its own lambda, or only its index would reach
  // the stream.
  std::visit(Overload{
                 [&](const RunOnReference& x) { w.opt_u32(x.ref); },
                 [&](const RunOnId& x) { w.u32(x.id); },
                 [](const auto&) {},
             },
             v);
}

// Index 0 is a literal number; the other alternative names a global, which may be absent.
void write_operand(SnapWriter& w, const Operand& v) {
  w.variant(v.index());
  if (v.index() == 0) {
    f64(w, std::get<0>(v));
  } else {
    w.opt_u32(std::get<1>(v).global);
  }
}

// Parameters go out as tagged values, so one list can mix numbers, text and characters. `or_next`
// is written with its own condition, which makes the order of a condition list part of its
// content.
void write_condition(SnapWriter& w, const Condition& v) {
  w.variant(static_cast<std::uint64_t>(v.cmp)).boolean(v.or_next);
  write_run_on(w, v.run_on);
  w.u16(v.function);
  w.list(v.params, write_arg_value);
  write_operand(w, v.operand);
}

// Gives the list writer a name, so that it can be handed to opt, list and other writers as a value
// writer.
void write_condition_list(SnapWriter& w, const ConditionList& v) { w.list(v, write_condition); }

// Only index 16 is followed by the byte; for other indices `byte` is dropped, so two types that
// differ only there give equal output.
void write_package_type(SnapWriter& w, const PackageType& v) {
  w.variant(v.index);
  if (v.index == 16) w.u8(v.byte);
}

void write_package_schedule(SnapWriter& w, const PackageSchedule& v) {
  w.bytes(v.bytes).u32(v.duration);
}

// Indices 0, 1, 4, 5 and 8 are followed by data, the rest by nothing. Index 8 holding 3 writes 8
// and then 3; index 2 writes just 2. For 0, 1 and 4 the id itself may be absent.
void write_location_kind(SnapWriter& w, const LocationKind& v) {
  w.variant(v.index());
  switch (v.index()) {
    case 0: w.opt_u32(std::get<0>(v)); break;
    case 1: w.opt_u32(std::get<1>(v)); break;
    case 4: w.opt_u32(std::get<4>(v)); break;
    case 5: w.u32(std::get<5>(v)); break;
    case 8: w.i64(std::get<8>(v)); break;
    default: break;
  }
}

// Looks like write_location_kind but is numbered differently: the plain u32 sits at index 2 here
// and at 5 there, the i64 at 4 here and at 8 there. The two switches cannot be shared.
void write_target_kind(SnapWriter& w, const TargetKind& v) {
  w.variant(v.index());
  switch (v.index()) {
    case 0: w.opt_u32(std::get<0>(v)); break;
    case 1: w.opt_u32(std::get<1>(v)); break;
    case 2: w.u32(std::get<2>(v)); break;
    case 4: w.i64(std::get<4>(v)); break;
    default: break;
  }
}

void write_package_event_forms(SnapWriter& w, const PackageEventForms& v) {
  w.opt_u32(v.form_a).opt_u32(v.form_b);
}

// Used for the idles inside a package and for the idle marker table, so a change affects both.
void write_idle_set(SnapWriter& w, const IdleSet& v) {
  w.boolean(v.flag_a).boolean(v.flag_b).f32(v.timer);
  write_u32_list(w, v.animations);
}

// Each range is two numbers taken by position, with no count.
void write_package_range_data(SnapWriter& w, const PackageRangeData& v) {
  w.boolean(v.flag_a).boolean(v.flag_b).boolean(v.flag_c).boolean(v.flag_d);
  w.boolean(v.flag_e).boolean(v.flag_f).u16(v.count);
  w.u16(v.count_range[0]).u16(v.count_range[1]);
  w.f32(v.time_range[0]).f32(v.time_range[1]);
}

void write_package_form_data(SnapWriter& w, const PackageFormData& v) {
  w.f32(v.value).opt_u32(v.form).boolean(v.flag_a).boolean(v.flag_b).boolean(v.flag_c);
}

void write_package(SnapWriter& w, const PackageData& v) {
  // Each lambda serves two optional slots, so `location` and `location_b` share one layout, as do
  // the two targets.
  auto location = [](SnapWriter& ww, const PackageLocation& l) {
    write_location_kind(ww, l.kind);
    ww.i32(l.number);
  };
  auto target = [](SnapWriter& ww, const PackageTarget& t) {
    write_target_kind(ww, t.kind);
    ww.i32(t.number);
  };
  write_package_type(w, v.package_type);
  w.u32(v.flags).u16(v.flags_b).u16(v.flags_c);
  w.opt(v.location, location).opt(v.location_b, location);
  w.opt(v.target, target).opt(v.target_b, target);
  write_package_schedule(w, v.schedule);
  write_condition_list(w, v.conditions);
  w.opt_u32(v.combat_style);
  w.opt(v.idles, write_idle_set);
  // Three states are possible: absent, false and true. A plain boolean would merge the first two.
  w.opt(v.flag_opt, [](SnapWriter& ww, bool b) { ww.boolean(b); });
  w.opt_u32(v.form_b).opt_f32(v.value);
  w.opt(v.range_data, write_package_range_data);
  w.opt(v.form_data, write_package_form_data);
  // No count is written, so the reader has to know how many events a package holds.
  for (const auto& e : v.events) write_package_event_forms(w, e);
}

void write_perk_entry_point(SnapWriter& w, const PerkEntryPoint& v) {
  w.u8(v.entry_point).u8(v.entry_function).opt_f32(v.value);
  opt_u8(w, v.extra_byte);
  w.list(v.data_bytes, [](SnapWriter& ww, std::uint8_t b) { ww.u8(b); });
  // Absent tabs and an empty list of tabs are different values. Each entry names its tab itself,
  // so several conditions can belong to the same tab.
  w.opt(v.condition_tabs, [](SnapWriter& ww, const std::vector<PerkConditionTab>& tabs) {
    ww.list(tabs, [](SnapWriter& www, const PerkConditionTab& t) {
      www.u8(t.tab);
      write_condition(www, t.condition);
    });
  });
  w.opt_string(v.text).boolean(v.flag);
  w.opt(v.wide_number, [](SnapWriter& ww, std::uint64_t x) { ww.varint(x); });
  w.opt_u32(v.number);
}

// Cases 0, 1 and 2 write the data of the alternative held; for a further index only the index goes
// out.
void write_perk_effect(SnapWriter& w, const PerkEffect& v) {
  w.variant(v.index());
  switch (v.index()) {
    case 0: w.u32(std::get<0>(v)); break;
    case 1: write_perk_entry_point(w, std::get<1>(v)); break;
    case 2: w.u32(std::get<2>(v).id).u8(std::get<2>(v).byte); break;
    default: break;
  }
}

// `value` comes after the effect, whose length depends on its kind, so a reader has to parse the
// whole effect to reach it.
void write_perk_entry(SnapWriter& w, const PerkEntry& v) {
  w.u8(v.rank).u8(v.priority);
  write_perk_effect(w, v.effect);
  w.u32(v.value);
}

void write_perk(SnapWriter& w, const PerkData& v) {
  w.string(v.name).string(v.text_b).opt_string(v.text_c);
  w.boolean(v.is_trait).u8(v.min_level).u8(v.ranks).boolean(v.playable).boolean(v.hidden);
  // The conditions are an optional list here, so a perk with none set differs from one with an
  // empty list. Quests and packages write the bare list.
  w.opt(v.conditions, write_condition_list);
  w.list(v.entries, write_perk_entry);
}

// Nearly all of these are floats, so exchanging two still compiles and leaves the same sequence of
// calls. A test record needs distinct values in the fields to reveal such a swap.
void write_combat_style(SnapWriter& w, const CombatStyleData& c) {
  w.f32(c.block_chance).f32(c.attack_chance).f32(c.hand_to_hand_bonus_to_attack);
  w.f32(c.power_attack_chance);
  w.f32(c.power_attack_normal).f32(c.power_attack_forward).f32(c.power_attack_back);
  w.f32(c.power_attack_left).f32(c.power_attack_right);
  w.f32(c.recoil_stagger_bonus_to_power).f32(c.unconscious_bonus_to_power_attack);
  w.f32(c.unconscious_bonus_to_attack).boolean(c.flag_a);
  w.f32(c.hold_timer_min).f32(c.hold_timer_max);
  w.f32(c.attack_skill_modifier_base).f32(c.attack_skill_modifier_mult);
  w.f32(c.attack_while_under_attack_mult).f32(c.attack_not_under_attack_mult);
  w.f32(c.recoil_stagger_bonus_to_attack);
  w.f32(c.block_skill_modifier_base).f32(c.block_skill_modifier_mult);
  w.f32(c.block_while_under_attack_mult).f32(c.block_not_under_attack_mult);
  // weapon_restrictions is a u32 in the middle of the floats; its place in the sequence matters as
  // much as its type.
  w.f32(c.attack_during_block_mult).u32(c.weapon_restrictions);
  w.f32(c.ranged_weapon_range_mult_min).f32(c.ranged_weapon_range_mult_max);
  w.f32(c.semi_auto_firing_delay_mult_min).f32(c.semi_auto_firing_delay_mult_max);
  w.f32(c.max_targeting_fov).f32(c.combat_radius).boolean(c.flag_b);
  w.f32(c.cover_search_radius).f32(c.take_cover_chance);
  w.f32(c.wait_timer_min).f32(c.wait_timer_max);
  w.f32(c.wait_to_fire_timer_min).f32(c.wait_to_fire_timer_max);
  w.f32(c.fire_timer_min).f32(c.fire_timer_max);
  w.f32(c.dodge_chance).f32(c.left_right_chance);
  w.f32(c.dodge_lr_timer_min).f32(c.dodge_lr_timer_max);
  w.f32(c.dodge_forward_timer_min).f32(c.dodge_forward_timer_max);
  w.f32(c.dodge_back_timer_min).f32(c.dodge_back_timer_max);
  w.f32(c.idle_timer_min).f32(c.idle_timer_max);
  w.f32(c.dodge_fatigue_mod_base).f32(c.dodge_fatigue_mod_mult);
  w.f32(c.encumbered_speed_mod_base).f32(c.encumbered_speed_mod_mult);
  w.f32(c.dodge_while_under_attack_mult).f32(c.dodge_not_under_attack_mult);
  w.f32(c.dodge_back_while_under_attack_mult).f32(c.dodge_back_not_under_attack_mult);
  w.f32(c.dodge_forward_while_attacking_mult).f32(c.dodge_forward_not_attacking_mult);
  w.f32(c.power_attack_fatigue_mod_base).f32(c.power_attack_fatigue_mod_mult);
  w.f32(c.rushing_attack_chance).f32(c.rushing_attack_distance_mult);
  // These six flags close the record, while flag_a and flag_b went out earlier, among the floats.
  w.boolean(c.flag_c).boolean(c.flag_d).boolean(c.flag_e);
  w.boolean(c.flag_f).boolean(c.flag_g).boolean(c.flag_h);
}

// Optional forms and optional 16-bit numbers alternate here, so the calls cannot be grouped by
// type without changing the format.
void write_item_data(SnapWriter& w, const ItemData& v) {
  w.u32(v.value_a).i64(v.kind).opt_u32(v.form_a);
  opt_u16(w, v.short_a);
  w.opt_u32(v.form_b);
  opt_u16(w, v.short_b);
  w.opt_u32(v.form_c).opt_u32(v.form_d);
}

void write_ingestible_data(SnapWriter& w, const IngestibleData& v) {
  w.i32(v.value).u8(v.flags).opt_u32(v.withdrawal_effect).f32(v.addiction_chance);
  w.opt_u32(v.sound_consume).i64(v.equip_type);
}

// Magnitude, area and duration are always written; the actor value may be absent. The conditions
// belong to this one effect, not to the whole list.
void write_effect_item(SnapWriter& w, const EffectItem& v) {
  w.u32(v.effect).u32(v.magnitude).u32(v.area).u32(v.duration);
  opt_u16(w, v.actor_value);
  write_condition_list(w, v.conditions);
}

void write_effect_list(SnapWriter& w, const std::vector<EffectItem>& v) {
  w.list(v, write_effect_item);
}

// `index` is written as stored and is not derived from the stage's position in the list.
void write_destruction_stage(SnapWriter& w, const DestructionStage& v) {
  w.u8(v.health_percent).u8(v.index).u8(v.damage_stage).u8(v.flags);
  w.i32(v.self_damage_per_second).opt_u32(v.explosion).opt_u32(v.debris);
  w.i32(v.debris_count).opt_string(v.replacement_model);
}

void write_destruction_data(SnapWriter& w, const DestructionData& v) {
  w.i32(v.health).boolean(v.targetable);
  w.list(v.stages, write_destruction_stage);
}

void write_challenge(SnapWriter& w, const ChallengeData& v) {
  w.u32(v.id).i64(v.kind).u32(v.threshold).u32(v.flags);
  w.u32(v.interval).u32(v.data_a).u32(v.data_b).u32(v.data_c);
  w.opt_u32(v.form_a).opt_u32(v.form_b).opt_string(v.name).opt_string(v.text_b);
}

void write_region_weather_entry(SnapWriter& w, const RegionWeatherEntry& v) {
  w.u32(v.weather).i32(v.chance).opt_u32(v.global);
}

void write_region_weather(SnapWriter& w, const RegionWeather& v) {
  w.u8(v.override_flag).u8(v.priority);
  w.list(v.weathers, write_region_weather_entry);
}

void write_region(SnapWriter& w, const RegionData& v) {
  w.opt_u32(v.world);
  // Two nested lists: one area with three points goes out as a list of one that holds a list of
  // three, with two floats for each point.
  w.list(v.areas, [](SnapWriter& ww, const RegionArea& area) {
    ww.list(area, [](SnapWriter& www, const std::array<float, 2>& p) { www.f32(p[0]).f32(p[1]); });
  });
  w.opt(v.weather, write_region_weather);
  // The map name and its byte are present together or not at all.
  w.opt(v.map, [](SnapWriter& ww, const RegionMap& m) { ww.string(m.map_name).u8(m.map_byte); });
  w.boolean(v.flag_a);
}

void write_idle_data(SnapWriter& w, const IdleData& v) {
  w.opt_string(v.animation_file).u8(v.byte_a).u8(v.byte_b);
  w.opt(v.conditions, write_condition_list);
  w.opt_u32(v.form_a).opt_u32(v.form_b).i16(v.short_a);
  w.boolean(v.flag_a).u8(v.byte_c).boolean(v.flag_b);
}

void write_recipe(SnapWriter& w, const RecipeData& v) {
  w.u32(v.value_a).opt_string(v.name).string(v.text_b);
  write_condition_list(w, v.conditions);
  // Both numbers of the requirement hang on one optional, so neither can appear without the other.
  w.opt(v.requirement,
        [](SnapWriter& ww, const RecipeRequirement& q) { ww.u16(q.first).u32(q.second); });
  w.opt_u32(v.form_a).opt_u32(v.form_b);
  // Two lists of the same type follow each other, and only their order tells pairs_a from pairs_b.
  write_u32_i32_pair_list(w, v.pairs_a);
  write_u32_i32_pair_list(w, v.pairs_b);
}

void write_ref_point(SnapWriter& w, const RefPoint& v) {
  w.u32(v.reference).floats3(v.position).f32(v.value_a).f32(v.value_b);
}

void write_ref_point_list(SnapWriter& w, const std::vector<RefPoint>& v) {
  w.list(v, write_ref_point);
}

// Also called from the quest stage table, where each stage number holds a list of these entries.
void write_quest_stage_entry(SnapWriter& w, const QuestStageEntry& v) {
  w.u8(v.flags);
  write_condition_list(w, v.conditions);
  w.opt_string(v.text);
  // A present script is a 64-bit number written by varint, whereas the script field of write_quest
  // goes through opt_u32.
  w.opt(v.script, [](SnapWriter& ww, std::uint64_t x) { ww.varint(x); });
  w.opt_u32(v.form);
}

// From here on, each table writer ties one record writer to write_form_table and leaves the order
// of the entries to the caller.
void write_package_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::PackageData>>& entries) {
  write_form_table(w, entries, write_package);
}

void write_idle_marker_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IdleSet>>& entries) {
  write_form_table(w, entries, write_idle_set);
}

void write_perk_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::PerkData>>& entries) {
  write_form_table(w, entries, write_perk);
}

void write_combat_style_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::CombatStyleData>>& entries) {
  write_form_table(w, entries, write_combat_style);
}

void write_item_record_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::ItemData>>& entries) {
  write_form_table(w, entries, write_item_data);
}

void write_ingestible_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IngestibleData>>& entries) {
  write_form_table(w, entries, write_ingestible_data);
}

// The value is a whole list, so an id with no effects still has an entry, with an empty list.
void write_effect_list_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, std::vector<snap::EffectItem>>>& entries) {
  write_form_table(w, entries, write_effect_list);
}

void write_destructible_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::DestructionData>>& entries) {
  write_form_table(w, entries, write_destruction_data);
}

void write_challenge_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::ChallengeData>>& entries) {
  write_form_table(w, entries, write_challenge);
}

void write_region_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::RegionData>>& entries) {
  write_form_table(w, entries, write_region);
}

void write_idle_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IdleData>>& entries) {
  write_form_table(w, entries, write_idle_data);
}

void write_recipe_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::RecipeData>>& entries) {
  write_form_table(w, entries, write_recipe);
}

// Works like the effect list table: one id for each list, and the points keep their order within
// it.
void write_ref_point_list_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, std::vector<snap::RefPoint>>>& entries) {
  write_form_table(w, entries, write_ref_point_list);
}

}  // namespace ziz::testing
