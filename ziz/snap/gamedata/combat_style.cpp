/*
 * Reads combat styles from the snapshot stream, one value after another into named fields. A small
 * helper wraps the reader so that floats, float pairs and flags each take one line, while the
 * array and the integer are read from the same reader directly. The order of the calls is the
 * format, and the first failed read ends the whole style with its error.
 */
#include "ziz/snap/gamedata/combat_style.hpp"

namespace ziz::snap {

namespace {

// Reads the stream values in order into their fields.
struct StyleReader {
  // Held by reference, so reads through the helper and direct reads of the same reader advance one
  // shared position and can be mixed freely.
  SnapReader& r;

  Result<void> f(float& out) {
    out = ZIZ_TRY(read_f32(r));
    return {};
  }
  // The first float of the stream goes to the first argument. Both are plain float references, so
  // swapped arguments would compile and exchange, say, a minimum and a maximum.
  Result<void> pair(float& first, float& second) {
    const FloatPair p = ZIZ_TRY(read_float_pair(r));
    first = p.first;
    second = p.second;
    return {};
  }
  Result<void> flag(bool& out) {
    out = ZIZ_TRY(read_bool(r));
    return {};
  }
};

}  // namespace

Result<CombatStyleData> read_combat_style(SnapReader& r) {
  CombatStyleData c;
  StyleReader s{r};
  ZIZ_TRY(s.f(c.block_chance));
  ZIZ_TRY(s.f(c.attack_chance));
  ZIZ_TRY(s.f(c.hand_to_hand_bonus_to_attack));
  ZIZ_TRY(s.f(c.power_attack_chance));
  // The five directions come as one array; the index alone decides the field, from 0 for normal to
  // 4 for right.
  const auto five = ZIZ_TRY(read_f32_array5(r));
  c.power_attack_normal = five[0];
  c.power_attack_forward = five[1];
  c.power_attack_back = five[2];
  c.power_attack_left = five[3];
  c.power_attack_right = five[4];
  ZIZ_TRY(s.f(c.recoil_stagger_bonus_to_power));
  ZIZ_TRY(s.f(c.unconscious_bonus_to_power_attack));
  ZIZ_TRY(s.f(c.unconscious_bonus_to_attack));
  ZIZ_TRY(s.flag(c.flag_a));
  ZIZ_TRY(s.pair(c.hold_timer_min, c.hold_timer_max));
  ZIZ_TRY(s.pair(c.attack_skill_modifier_base, c.attack_skill_modifier_mult));
  ZIZ_TRY(s.f(c.attack_while_under_attack_mult));
  ZIZ_TRY(s.f(c.attack_not_under_attack_mult));
  ZIZ_TRY(s.f(c.recoil_stagger_bonus_to_attack));
  ZIZ_TRY(s.pair(c.block_skill_modifier_base, c.block_skill_modifier_mult));
  ZIZ_TRY(s.f(c.block_while_under_attack_mult));
  ZIZ_TRY(s.f(c.block_not_under_attack_mult));
  ZIZ_TRY(s.f(c.attack_during_block_mult));
  // The one integer among the floats and flags, hence read without the helper.
  c.weapon_restrictions = ZIZ_TRY(read_u32(r));
  ZIZ_TRY(s.pair(c.ranged_weapon_range_mult_min, c.ranged_weapon_range_mult_max));
  ZIZ_TRY(s.pair(c.semi_auto_firing_delay_mult_min, c.semi_auto_firing_delay_mult_max));
  ZIZ_TRY(s.f(c.max_targeting_fov));
  ZIZ_TRY(s.f(c.combat_radius));
  ZIZ_TRY(s.flag(c.flag_b));
  ZIZ_TRY(s.f(c.cover_search_radius));
  ZIZ_TRY(s.f(c.take_cover_chance));
  ZIZ_TRY(s.pair(c.wait_timer_min, c.wait_timer_max));
  ZIZ_TRY(s.pair(c.wait_to_fire_timer_min, c.wait_to_fire_timer_max));
  ZIZ_TRY(s.pair(c.fire_timer_min, c.fire_timer_max));
  ZIZ_TRY(s.f(c.dodge_chance));
  ZIZ_TRY(s.f(c.left_right_chance));
  ZIZ_TRY(s.pair(c.dodge_lr_timer_min, c.dodge_lr_timer_max));
  ZIZ_TRY(s.pair(c.dodge_forward_timer_min, c.dodge_forward_timer_max));
  ZIZ_TRY(s.pair(c.dodge_back_timer_min, c.dodge_back_timer_max));
  ZIZ_TRY(s.pair(c.idle_timer_min, c.idle_timer_max));
  ZIZ_TRY(s.pair(c.dodge_fatigue_mod_base, c.dodge_fatigue_mod_mult));
  ZIZ_TRY(s.pair(c.encumbered_speed_mod_base, c.encumbered_speed_mod_mult));
  // From here three pairs hold the multipliers for two opposite situations, not a range or a base
  // with its multiplier.
  ZIZ_TRY(s.pair(c.dodge_while_under_attack_mult, c.dodge_not_under_attack_mult));
  ZIZ_TRY(s.pair(c.dodge_back_while_under_attack_mult, c.dodge_back_not_under_attack_mult));
  ZIZ_TRY(s.pair(c.dodge_forward_while_attacking_mult, c.dodge_forward_not_attacking_mult));
  ZIZ_TRY(s.pair(c.power_attack_fatigue_mod_base, c.power_attack_fatigue_mod_mult));
  ZIZ_TRY(s.f(c.rushing_attack_chance));
  ZIZ_TRY(s.f(c.rushing_attack_distance_mult));
  // Six flags in a row are told apart by position only, so a new or moved read here would shift
  // the meaning of those after it.
  ZIZ_TRY(s.flag(c.flag_c));
  ZIZ_TRY(s.flag(c.flag_d));
  ZIZ_TRY(s.flag(c.flag_e));
  ZIZ_TRY(s.flag(c.flag_f));
  ZIZ_TRY(s.flag(c.flag_g));
  ZIZ_TRY(s.flag(c.flag_h));
  return c;
}

// A style must be read through to flag_h even if a caller needs few of its values, since that
// leaves the reader at the next entry.
Result<FormTable<CombatStyleData>> read_combat_style_map(SnapReader& r) {
  return read_form_table(r, read_combat_style);
}

}  // namespace ziz::snap
