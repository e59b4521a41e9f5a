/*
 * Turns hits on limbs into damage on the actor value that stands for the limb, and rolls for the
 * paralyzing palm. Limb damage is scaled by a setting for the player and by perks, then expressed
 * as a percentage of the limb's share of health. The palm goes through a row of conditions, casts
 * the game's hit effect, and reports success only if a paralysis effect was among the results.
 */
#include "ziz/game/actors/limbs.hpp"

#include <cmath>
#include <vector>

#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t ENTRY_POINT_LIMB_DAMAGE = 6;
constexpr std::uint8_t ENTRY_POINT_PARALYZING_PALM = 29;
constexpr std::uint8_t VATS_PLAYER_ATTACK = 4;
constexpr std::uint16_t AV_POISON_RESIST = 19;
constexpr std::uint16_t AV_FIRE_RESIST = 52;
constexpr std::int64_t ARCHETYPE_PARALYSIS = 24;
constexpr std::uint16_t STAT_PARALYZED = 21;
constexpr std::uint32_t NOTICE_PARALYZED = 3;

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

std::optional<std::uint16_t> effect_actor_value(const Game& game, FormId effect) {
  const std::optional<snap::ItemData> data = item_data(game, effect);
  return data ? data->short_a : std::nullopt;
}

}  // namespace

double limb_damage_multiplier(Game& game, FormId actor, double damage) {
  if (actor == PLAYER_REF) damage *= setting(game, "fCombatPlayerLimbDamageMult", 0.5);
  // Perks work on the damage already scaled for the player: with the default of 0.5, a hit of 20
  // reaches them as 10.
  damage = perk_entry_point_value(game, actor, ENTRY_POINT_LIMB_DAMAGE, {}, std::nullopt, damage).value;
  return std::fmax(damage, 0.0);
}

LimbResult apply_limb_damage(Game& game, FormId target, const LimbHit& limb, double max_health) {
  const Result<double> read = actor_value(game, target, limb.actor_value);
  const double current = read ? *read : 100.0;
  double points = 0;
  if (limb.direct) {
    points = std::fmax(limb.damage, 0.0);
  } else {
    // With 200 maximum health and a limb worth 25 percent, the share is 50, so 20 damage after
    // scaling takes 40 points.
    const double share = max_health * limb.body_part_percent / 100;
    // Written as a negation so that NaN is refused along with zero, which the next line would
    // divide by.
    if (!(share > 0)) return {false, current};
    points = limb_damage_multiplier(game, target, limb.damage) / share * 100;
  }
  // A limb already at 0 reports false, so true marks only the hit that brings it down.
  if (current <= 0 || !(points > 0)) return {false, current};
  const double taken = std::isnan(current) ? points : std::fmin(points, current);
  add_actor_value_damage(game, target, limb.actor_value, taken);
  return {current - taken <= 0, current - taken};
}

bool paralyze_palm_roll(Game& game, FormId target, std::optional<FormId> weapon, double u) {
  // The palm's paralysis is the game's hit effect.
  const FormId spell = snap::hit_effect_form(game.data.default_objects);
  if (game.vats_mode != VATS_PLAYER_ATTACK || actor_is_dead(game, target)) return false;
  if (!game.data.effect_lists.contains(spell)) return false;
  // No weapon means bare hands and passes; a weapon must use the unarmed skill.
  if (weapon) {
    if (weapon_skill_code(game, *weapon) != UNARMED_SKILL) return false;
  }
  if (!(perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_PARALYZING_PALM, {}, std::nullopt, 0).value > 0))
    return false;
  // With the default chance of 0.3, a roll of 0.29 succeeds and 0.3 fails.
  if (!(u < setting(game, "fVATSParalyzePalmChance", 0.3))) return false;
  if (actor_is_dead(game, target) || is_unkillable(game, target)) return false;

  const std::vector<CastEffect> effects =
      apply_magic_item(game, {.item = spell, .caster = PLAYER_REF, .target = target}, MagicOptions{});
  const char* line = nullptr;
  // Fire is looked for through all effects before poison, so the fire line wins whatever order the
  // effects come in.
  for (const std::uint16_t value : {AV_FIRE_RESIST, AV_POISON_RESIST}) {
    for (const CastEffect& e : effects) {
      if (!e.not_applied && effect_actor_value(game, e.magic_effect) == value) {
        line = value == AV_FIRE_RESIST ? "OnFire" : "Poisoned";
        break;
      }
    }
    if (line != nullptr) break;
  }
  if (line != nullptr) (void)say_combat_topic(game, target, line, PLAYER_REF);

  // The first paralysis effect ends the search, so the statistic and the notice are added once per
  // palm even if the spell holds several.
  for (const CastEffect& e : effects) {
    const std::optional<snap::ItemData> data = item_data(game, e.magic_effect);
    if (!data || data->kind != ARCHETYPE_PARALYSIS) continue;
    add_misc_stat(game, STAT_PARALYZED, 1.0);
    game.effect_notices.push_back(EffectNotice{NOTICE_PARALYZED, target});
    return true;
  }
  return false;
}

}  // namespace ziz::game
