/*
 * Builds, at compile time, a table in which a row's position is its index, so the order of rows is
 * part of the contract: inserting or moving one changes what later indexes mean. Each row carries
 * a plain function pointer made from a setter template, which hides whether the field is a float
 * or an unsigned integer. A caller looks a row up with combat_style_field, tests the pointer for
 * null, and calls set on the record it wants to change. The table itself is constant and shared,
 * and only that record is written.
 */
#pragma once
// The fields of a decoded combat style (CSTY) by the index the extender's
// combat-style commands give them: each with its subrecord, its name in
// the form-field edits ("CSTD/dodge_chance") and its setter.

#include <array>
#include <cstdint>
#include <string_view>

#include "ziz/base/numeric.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"

namespace ziz::game {

// One row of the table. Its strings view literals, which last for the whole program, so a row can
// be copied or pointed to without owning anything.
struct CombatStyleField {
  std::string_view tag;   // CSSD, CSTD or CSAD
  // Unique over the whole table, not just within its tag, so a name alone identifies a row.
  std::string_view name;
  // Takes a double for both kinds of field, so the caller need not know the stored type; the
  // setter converts. It holds no state and touches no more than one field of the record.
  void (*set)(snap::CombatStyleData& style, double value);
};

namespace combat_style_setters {
using D = snap::CombatStyleData;
// The member pointer is a template argument rather than a captured value, so each field yields its
// own function and all of them share the one signature that the table needs.
template <float D::*Field>
void set_f32(D& style, double value) {
  // Rounds to float precision: 0.1 is stored as 0.1f, so reading the field back as a double does
  // not give exactly 0.1.
  style.*Field = static_cast<float>(value);
}
// The counterpart for whole-number fields; only weapon_restrictions, row 9, uses it.
template <std::uint32_t D::*Field>
void set_u32(D& style, double value) {
  // Saturates because a plain cast of an out-of-range double is undefined. So -1 and NaN store 0,
  // 5e9 stores 4294967295, and 2.9 loses its fraction and stores 2.
  style.*Field = saturate_cast<std::uint32_t>(value);
}
// A field the decoded record does not keep.
inline void drop_value(D&, double) {}
}  // namespace combat_style_setters

// The lambda is called on the spot, which keeps the using directive inside it: the rows can use
// short setter names without bringing them into ziz::game for every file that includes this
// header.
inline constexpr std::array<CombatStyleField, 64> CSTY_FIELDS = [] {
  using namespace combat_style_setters;
  // Rows 0 to 14 are CSSD, 15 to 42 CSTD and 43 to 63 CSAD. Row 40 has no field to write but keeps
  // its place, so that rushing_attack_chance stays at 41. Pairs do not follow one order: row 43 is
  // a mult and 44 its base, while 45 is a base and 46 its mult. The size rejects a 65th row, but
  // with too few rows the last ones would be left with empty strings and a null setter, so the
  // count must be kept by hand.
  return std::array<CombatStyleField, 64>{{
    {"CSSD", "cover_search_radius", set_f32<&D::cover_search_radius>},  // 0
    {"CSSD", "take_cover_chance", set_f32<&D::take_cover_chance>},  // 1
    {"CSSD", "wait_timer_min", set_f32<&D::wait_timer_min>},  // 2
    {"CSSD", "wait_timer_max", set_f32<&D::wait_timer_max>},  // 3
    {"CSSD", "wait_to_fire_timer_min", set_f32<&D::wait_to_fire_timer_min>},  // 4
    {"CSSD", "wait_to_fire_timer_max", set_f32<&D::wait_to_fire_timer_max>},  // 5
    {"CSSD", "fire_timer_min", set_f32<&D::fire_timer_min>},  // 6
    {"CSSD", "fire_timer_max", set_f32<&D::fire_timer_max>},  // 7
    {"CSSD", "ranged_weapon_range_mult_min", set_f32<&D::ranged_weapon_range_mult_min>},  // 8
    {"CSSD", "weapon_restrictions", set_u32<&D::weapon_restrictions>},  // 9
    {"CSSD", "ranged_weapon_range_mult_max", set_f32<&D::ranged_weapon_range_mult_max>},  // 10
    {"CSSD", "max_targeting_fov", set_f32<&D::max_targeting_fov>},  // 11
    {"CSSD", "combat_radius", set_f32<&D::combat_radius>},  // 12
    {"CSSD", "semi_auto_firing_delay_mult_min", set_f32<&D::semi_auto_firing_delay_mult_min>},  // 13
    {"CSSD", "semi_auto_firing_delay_mult_max", set_f32<&D::semi_auto_firing_delay_mult_max>},  // 14
    {"CSTD", "dodge_chance", set_f32<&D::dodge_chance>},  // 15
    {"CSTD", "left_right_chance", set_f32<&D::left_right_chance>},  // 16
    {"CSTD", "dodge_lr_timer_min", set_f32<&D::dodge_lr_timer_min>},  // 17
    {"CSTD", "dodge_lr_timer_max", set_f32<&D::dodge_lr_timer_max>},  // 18
    {"CSTD", "dodge_forward_timer_min", set_f32<&D::dodge_forward_timer_min>},  // 19
    {"CSTD", "dodge_forward_timer_max", set_f32<&D::dodge_forward_timer_max>},  // 20
    {"CSTD", "dodge_back_timer_min", set_f32<&D::dodge_back_timer_min>},  // 21
    {"CSTD", "dodge_back_timer_max", set_f32<&D::dodge_back_timer_max>},  // 22
    {"CSTD", "idle_timer_min", set_f32<&D::idle_timer_min>},  // 23
    {"CSTD", "idle_timer_max", set_f32<&D::idle_timer_max>},  // 24
    {"CSTD", "block_chance", set_f32<&D::block_chance>},  // 25
    {"CSTD", "attack_chance", set_f32<&D::attack_chance>},  // 26
    {"CSTD", "recoil_stagger_bonus_to_attack", set_f32<&D::recoil_stagger_bonus_to_attack>},  // 27
    {"CSTD", "unconscious_bonus_to_attack", set_f32<&D::unconscious_bonus_to_attack>},  // 28
    {"CSTD", "hand_to_hand_bonus_to_attack", set_f32<&D::hand_to_hand_bonus_to_attack>},  // 29
    {"CSTD", "power_attack_chance", set_f32<&D::power_attack_chance>},  // 30
    {"CSTD", "recoil_stagger_bonus_to_power", set_f32<&D::recoil_stagger_bonus_to_power>},  // 31
    {"CSTD", "unconscious_bonus_to_power_attack", set_f32<&D::unconscious_bonus_to_power_attack>},  // 32
    {"CSTD", "power_attack_normal", set_f32<&D::power_attack_normal>},  // 33
    {"CSTD", "power_attack_forward", set_f32<&D::power_attack_forward>},  // 34
    {"CSTD", "power_attack_back", set_f32<&D::power_attack_back>},  // 35
    {"CSTD", "power_attack_left", set_f32<&D::power_attack_left>},  // 36
    {"CSTD", "power_attack_right", set_f32<&D::power_attack_right>},  // 37
    {"CSTD", "hold_timer_min", set_f32<&D::hold_timer_min>},  // 38
    {"CSTD", "hold_timer_max", set_f32<&D::hold_timer_max>},  // 39
    {"CSTD", "acrobatic_dodge_chance", drop_value},  // 40
    {"CSTD", "rushing_attack_chance", set_f32<&D::rushing_attack_chance>},  // 41
    {"CSTD", "rushing_attack_distance_mult", set_f32<&D::rushing_attack_distance_mult>},  // 42
    {"CSAD", "dodge_fatigue_mod_mult", set_f32<&D::dodge_fatigue_mod_mult>},  // 43
    {"CSAD", "dodge_fatigue_mod_base", set_f32<&D::dodge_fatigue_mod_base>},  // 44
    {"CSAD", "encumbered_speed_mod_base", set_f32<&D::encumbered_speed_mod_base>},  // 45
    {"CSAD", "encumbered_speed_mod_mult", set_f32<&D::encumbered_speed_mod_mult>},  // 46
    {"CSAD", "dodge_while_under_attack_mult", set_f32<&D::dodge_while_under_attack_mult>},  // 47
    {"CSAD", "dodge_not_under_attack_mult", set_f32<&D::dodge_not_under_attack_mult>},  // 48
    {"CSAD", "dodge_back_while_under_attack_mult", set_f32<&D::dodge_back_while_under_attack_mult>},  // 49
    {"CSAD", "dodge_back_not_under_attack_mult", set_f32<&D::dodge_back_not_under_attack_mult>},  // 50
    {"CSAD", "dodge_forward_while_attacking_mult", set_f32<&D::dodge_forward_while_attacking_mult>},  // 51
    {"CSAD", "dodge_forward_not_attacking_mult", set_f32<&D::dodge_forward_not_attacking_mult>},  // 52
    {"CSAD", "block_skill_modifier_mult", set_f32<&D::block_skill_modifier_mult>},  // 53
    {"CSAD", "block_skill_modifier_base", set_f32<&D::block_skill_modifier_base>},  // 54
    {"CSAD", "block_while_under_attack_mult", set_f32<&D::block_while_under_attack_mult>},  // 55
    {"CSAD", "block_not_under_attack_mult", set_f32<&D::block_not_under_attack_mult>},  // 56
    {"CSAD", "attack_skill_modifier_mult", set_f32<&D::attack_skill_modifier_mult>},  // 57
    {"CSAD", "attack_skill_modifier_base", set_f32<&D::attack_skill_modifier_base>},  // 58
    {"CSAD", "attack_while_under_attack_mult", set_f32<&D::attack_while_under_attack_mult>},  // 59
    {"CSAD", "attack_not_under_attack_mult", set_f32<&D::attack_not_under_attack_mult>},  // 60
    {"CSAD", "attack_during_block_mult", set_f32<&D::attack_during_block_mult>},  // 61
    {"CSAD", "power_attack_fatigue_mod_base", set_f32<&D::power_attack_fatigue_mod_base>},  // 62
    {"CSAD", "power_attack_fatigue_mod_mult", set_f32<&D::power_attack_fatigue_mod_mult>},  // 63
  }};
}();

}  // namespace ziz::game

namespace ziz::game {

// The row of an index; none above 63.
constexpr const CombatStyleField* combat_style_field(std::size_t index) {
  // Index 63 gives the last row and 64 gives null. The index is unsigned, so a negative number
  // converted to it becomes huge and also gives null. The pointer refers to the static table and
  // stays valid; the caller must not free it.
  return index < CSTY_FIELDS.size() ? &CSTY_FIELDS[index] : nullptr;
}

}  // namespace ziz::game
