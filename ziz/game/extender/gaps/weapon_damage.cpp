/*
 * Computes a weapon's damage for a given wielder and edits the enchantment of weapons, explosions
 * and armour. weapon_calc_target first settles wielder, weapon, condition and mods from a receiver
 * and an optional argument. weapon_damage then takes that target through the mod factors, the
 * condition penalty, the wielder's skill and the perks. set_object_effect stands apart from this
 * path: it writes a field edit and, for armour, brings the wearers up to date.
 */
#include "ziz/game/extender/gaps/weapon_damage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/abilities.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/extender/actor_detail/actor_detail.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::ScriptValue;

namespace {

// The two skill codes are compared with the weapon's own skill, while the two damage codes are
// actor values added to the result.
constexpr std::uint16_t MELEE_SKILL = 38, UNARMED_SKILL = 45, MELEE_DAMAGE = 17, UNARMED_DAMAGE = 56;
constexpr std::uint8_t ENTRY_POINT_WEAPON_DAMAGE = 0;
constexpr std::uint64_t ENCHANTMENT_WEAPON = 2;

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

// An actor value that cannot be read counts as 0, so it adds nothing and does not stop the
// calculation.
double value_or_zero(Game& game, FormId actor, std::uint16_t code) {
  const Result<double> v = actor_value(game, actor, code);
  return v ? *v : 0;
}

bool is_actor_base(const Game& game, FormId id) {
  const FormId base = resolve_form_id(game, id).value_or(id);
  return has_record_type(game.data, base, "NPC_") || has_record_type(game.data, base, "CREA");
}

// `weapon` is written only on success. The record type is checked on a clone's source, but the
// clone's own id is handed out.
bool base_is_weapon(const Game& game, FormId ref, FormId& weapon) {
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base || !has_record_type(game.data, clone_source(game, *base), "WEAP")) return false;
  weapon = *base;
  return true;
}

// A weapon reference's own condition and mods: its live state, else its
// placed record's condition.
void reference_stack(const Game& game, FormId ref, WeaponCalcTarget& t) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    t.condition = live->extra.condition;
    t.mods = live->extra.mods;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
             placed != nullptr && placed->extras->health) {
    // The record supplies a condition only, so the mods keep the value the caller put in.
    t.condition = *placed->extras->health;
  }
}

// An owner that is no actor, such as a container, cannot wield the weapon, so the player's values
// are used while condition and mods still come from the owner's stack.
WeaponCalcTarget carried_weapon(const Game& game, FormId owner, FormId item) {
  const ItemStackState s = item_stack_state(game.sim, owner, item, false);
  return {owner == PLAYER_REF || is_actor_base(game, owner) ? owner : PLAYER_REF, item, s.condition, s.mods};
}

}  // namespace

// A weapon argument takes precedence over the receiver, which then matters only as wielder.
// Without one, the receiver is tried as an inventory reference, then as a weapon, and last as an
// actor whose equipped weapon is used.
WeaponCalcTarget weapon_calc_target(Game& game, std::optional<FormId> receiver, const ScriptValue* weapon) {
  const FormId actor =
      receiver && (*receiver == PLAYER_REF || is_actor_base(game, *receiver)) ? *receiver : PLAYER_REF;
  const std::optional<FormId> w = weapon != nullptr ? arg_form_id(std::span(weapon, 1), 0) : std::nullopt;
  if (w) {
    if (const auto pair = temp_inventory_pair(game, *w)) return carried_weapon(game, pair->first, pair->second);
    WeaponCalcTarget t{actor, *w, std::nullopt, 0};
    // A base form has no wear, and its empty condition makes weapon_damage skip the penalty.
    if (has_record_type(game.data, *w, "WEAP")) return t;
    if (base_is_weapon(game, *w, t.weapon)) reference_stack(game, *w, t);
    return t;
  }
  if (!receiver) return {PLAYER_REF, 0, std::nullopt, 0};
  if (const auto pair = temp_inventory_pair(game, *receiver)) return carried_weapon(game, pair->first, pair->second);
  WeaponCalcTarget t{PLAYER_REF, 0, std::nullopt, 0};
  if (base_is_weapon(game, *receiver, t.weapon)) {
    reference_stack(game, *receiver, t);
    return t;
  }
  // With nothing equipped the actor is kept and the weapon stays 0.
  t.actor = *receiver;
  if (const std::optional<FormId> held = has_equipped_weapon(game, *receiver)) {
    const ItemStackState s = item_stack_state(game.sim, *receiver, *held, true);
    t = {*receiver, *held, s.condition, s.mods};
  }
  return t;
}

WeaponModFactors weapon_mod_factors(const Game& game, FormId weapon, std::uint8_t mods) {
  WeaponModFactors f;
  for (int slot = 1; slot <= 3; ++slot) {
    // Bit 0 belongs to slot 1, so mods = 5 reads slots 1 and 3.
    if ((mods & (1u << (slot - 1))) == 0) continue;
    const double v = record_number_field(game, weapon, "DNAM", fmt::format("value_a_mod{}", slot));
    const std::optional<ScriptValue> effect = get_form_field(game, weapon, "DNAM", fmt::format("effect_mod{}", slot));
    int kind = 0;
    if (effect && effect->as_str() != nullptr) {
      // The effect field may come as text or as a number, and both are brought to the same codes.
      const std::string& text = effect->as_str()->text;
      kind = text == "Increase Weapon Damage" ? 1 : text == "Increase Rate of Fire" ? 8 : text == "Split Beam" ? 12 : 0;
    } else if (effect && effect->as_num() != nullptr) {
      kind = saturate_cast<int>(effect->as_num()->value);
    }
    // Effects of several slots combine: damage adds up, while rates of 0.25 and 0.2 multiply to
    // 1.25 * 1.2 = 1.5. A rate value below -1 is held at factor 0.
    if (kind == 1) f.added_damage += v;
    else if (kind == 8) f.fire_rate *= std::max(v + 1, 0.0);
    else if (kind == 12) f.projectiles *= 1.3;
  }
  return f;
}

WeaponDamage weapon_damage(Game& game, const WeaponCalcTarget& t) {
  const WeaponModFactors mods = weapon_mod_factors(game, t.weapon, t.mods);
  const double base = record_number_field(game, t.weapon, "DATA", "base_damage");
  double d = setting(game, "fDamageWeaponMult", 1.0) * (mods.added_damage + base);
  if (t.condition && !game.tweaks.bNoWeaponConditionDamagePenalty) {
    const double full = game.tweaks.bRemoveWeaponDamageBuffer ? 1.0 : 0.75;
    const double penalty = condition_damage_penalty(game);
    const double c = std::min(std::max(static_cast<double>(*t.condition), 0.0), 1.0);
    // With the 0.75 threshold, condition 0.25 and a penalty of 0.5, the factor is 1 - 0.5 * 0.5 =
    // 0.75. At condition 0.75 or better nothing is lost.
    const double factor = 1 - std::max(full - c, 0.0) * penalty;
    d *= std::max(factor, 0.0);
  }
  const std::optional<std::int64_t> skill_code = weapon_skill_code(game, t.weapon);
  const double skill =
      skill_code ? value_or_zero(game, t.actor, static_cast<std::uint16_t>(std::clamp<std::int64_t>(*skill_code, 0, 65535))) : 0;
  // With the fallback settings skill 50 gives 0.5 + 0.5 * 50 / 100 = 0.75 of the damage and skill
  // 100 all of it; more skill adds nothing.
  const double first = (setting(game, "fDamageSkillBase", 0.5) +
                        setting(game, "fDamageSkillMult", 0.5) * std::min(std::max(skill, 0.0), 100.0) / 100) *
                       d;
  // Unarmed starts from `d`, without the skill factor. Projectiles count only here: with `first`
  // at 20, a split beam passes 26 to the perks while 20 is still returned as the first figure.
  double p = 0;
  if (skill_code == MELEE_SKILL) p = first + value_or_zero(game, t.actor, MELEE_DAMAGE);
  else if (skill_code == UNARMED_SKILL) p = d + value_or_zero(game, t.actor, UNARMED_DAMAGE);
  else p = mods.projectiles * first;
  const std::array<std::optional<FormId>, 1> subjects{t.weapon};
  const double second = perk_entry_point_value(game, t.actor, ENTRY_POINT_WEAPON_DAMAGE, subjects, std::nullopt, p).value;
  return {first, second};
}

void set_object_effect(Game& game, FormId form, std::optional<FormId> effect) {
  const FormId source = clone_source(game, form);
  std::uint64_t kind = 0;
  if (has_record_type(game.data, source, "WEAP") || has_record_type(game.data, source, "EXPL")) kind = ENCHANTMENT_WEAPON;
  else if (has_record_type(game.data, source, "ARMO")) kind = ENCHANTMENT_APPAREL;
  else return;
  // An effect of the wrong type leaves the form untouched. No effect skips the check and clears
  // the enchantment by storing reference 0.
  if (effect && enchantment_type(game, *effect) != kind) return;
  // Must be read before the edit, or it would equal the new effect and the armour branch would
  // always stop.
  const std::optional<FormId> previous = object_effect_of(game, form);
  (void)set_form_field(game.field_edits, form, "EITM/", ScriptValue::ref(effect.value_or(0)));
  if (kind != ENCHANTMENT_APPAREL || previous == effect) return;
  // Pieces whose enchantment a wearer had dispelled take the new one.
  std::set<FormId> renewed;
  // Clones of the form count too unless they have an enchantment edit of their own.
  for (const auto& [actor, entry] : game.extra)
    for (FormId item : entry.worn_dispelled)
      if (item == form || (clone_source(game, item) == form && game.field_edits.find(item, "EITM/") == nullptr))
        renewed.insert(item);
  if (!renewed.empty()) {
    const auto is_renewed = [&](FormId item) { return renewed.contains(item); };
    for (auto& [actor, entry] : game.extra) {
      if (std::ranges::none_of(entry.worn_dispelled, is_renewed)) continue;
      // Actors without a renewed piece were skipped above, so only those about to change are
      // touched.
      touch_actor(game, actor);
      std::erase_if(entry.worn_dispelled, is_renewed);
    }
  }
  update_world_actors(game);
}

}  // namespace ziz::game
