/*
 * Holds one combat style as a flat record and declares the readers that fill it, singly or as a
 * table keyed by form id. The members stand in stream order: 12 floats, a flag, 12 floats, the
 * restriction word, 6 floats, a flag, 32 floats and six flags. Nothing in the stream names a
 * field, so position alone ties a value to its member.
 */
#pragma once
// Combat style records: 62 floats, one weapon-restriction word and eight
// flags, in stream order (not the order of the CSTD/CSAD/CSSD subrecords).

#include <cstdint>

#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Every member starts at zero or false, so a default-built style is fully defined and two of them
// compare equal.
struct CombatStyleData {
  float block_chance = 0;                        // CSTD
  float attack_chance = 0;                       // CSTD
  float hand_to_hand_bonus_to_attack = 0;        // CSTD
  float power_attack_chance = 0;                 // CSTD
  float power_attack_normal = 0;                 // CSTD, five in a row
  float power_attack_forward = 0;
  float power_attack_back = 0;
  float power_attack_left = 0;
  float power_attack_right = 0;
  float recoil_stagger_bonus_to_power = 0;       // CSTD
  float unconscious_bonus_to_power_attack = 0;   // CSTD
  float unconscious_bonus_to_attack = 0;         // CSTD
  // One byte in the stream, between the 12th and 13th floats. Taking it out of turn would shift
  // every later float by a byte.
  bool flag_a = false;
  float hold_timer_min = 0;                      // CSTD
  float hold_timer_max = 0;
  float attack_skill_modifier_base = 0;          // CSAD
  float attack_skill_modifier_mult = 0;
  float attack_while_under_attack_mult = 0;      // CSAD
  float attack_not_under_attack_mult = 0;        // CSAD
  float recoil_stagger_bonus_to_attack = 0;      // CSTD
  float block_skill_modifier_base = 0;           // CSAD
  float block_skill_modifier_mult = 0;
  float block_while_under_attack_mult = 0;       // CSAD
  float block_not_under_attack_mult = 0;         // CSAD
  float attack_during_block_mult = 0;            // CSAD
  // A varint in the stream, not a fixed four bytes: 127 takes one byte and 0xFFFFFFFF takes five.
  // Offsets are therefore fixed only up to here, at 24 * 4 + 1 = 97 bytes; a value of 2^32 or more
  // is a fault.
  std::uint32_t weapon_restrictions = 0;         // CSSD
  float ranged_weapon_range_mult_min = 0;        // CSSD
  float ranged_weapon_range_mult_max = 0;
  float semi_auto_firing_delay_mult_min = 0;     // CSSD
  float semi_auto_firing_delay_mult_max = 0;
  float max_targeting_fov = 0;                   // CSSD
  float combat_radius = 0;                       // CSSD
  // Follows the 30th float and precedes the last 32.
  bool flag_b = false;
  float cover_search_radius = 0;                 // CSSD
  float take_cover_chance = 0;                   // CSSD
  float wait_timer_min = 0;                      // CSSD
  float wait_timer_max = 0;
  float wait_to_fire_timer_min = 0;              // CSSD
  float wait_to_fire_timer_max = 0;
  float fire_timer_min = 0;                      // CSSD
  float fire_timer_max = 0;
  float dodge_chance = 0;                        // CSTD
  float left_right_chance = 0;                   // CSTD
  float dodge_lr_timer_min = 0;                  // CSTD
  float dodge_lr_timer_max = 0;
  float dodge_forward_timer_min = 0;             // CSTD
  float dodge_forward_timer_max = 0;
  float dodge_back_timer_min = 0;                // CSTD
  float dodge_back_timer_max = 0;
  float idle_timer_min = 0;                      // CSTD
  float idle_timer_max = 0;
  float dodge_fatigue_mod_base = 0;              // CSAD
  float dodge_fatigue_mod_mult = 0;
  float encumbered_speed_mod_base = 0;           // CSAD
  float encumbered_speed_mod_mult = 0;
  float dodge_while_under_attack_mult = 0;       // CSAD
  float dodge_not_under_attack_mult = 0;
  float dodge_back_while_under_attack_mult = 0;  // CSAD
  float dodge_back_not_under_attack_mult = 0;
  float dodge_forward_while_attacking_mult = 0;  // CSAD
  float dodge_forward_not_attacking_mult = 0;
  float power_attack_fatigue_mod_base = 0;       // CSAD
  float power_attack_fatigue_mod_mult = 0;
  float rushing_attack_chance = 0;               // CSTD
  float rushing_attack_distance_mult = 0;        // CSTD
  // The last six flags close the record with no float between them.
  bool flag_c = false;
  bool flag_d = false;
  bool flag_e = false;
  bool flag_f = false;
  bool flag_g = false;
  bool flag_h = false;
  // Compares member by member with float equality, so a style holding a NaN is unequal even to its
  // own copy.
  friend bool operator==(const CombatStyleData&, const CombatStyleData&) = default;
};

// Reads one style without its form id and reports a short or out-of-range stream as an error in
// the Result.
Result<CombatStyleData> read_combat_style(SnapReader& r);
Result<FormTable<CombatStyleData>> read_combat_style_map(SnapReader& r);

}  // namespace ziz::snap
