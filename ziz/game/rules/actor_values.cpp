#include "ziz/game/rules/actor_values.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/actors/base_health.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/base_flags.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

struct SkillRow {
  std::uint16_t governing;
  std::string_view base_setting;
};
// Barter (32) to Unarmed (45).
constexpr std::array<SkillRow, 14> SKILLS{{
    {8, "fAVDSkillBarterBase"},        {7, "fAVDSkillBigGunsBase"},    {6, "fAVDSkillEnergyWeaponsBase"},
    {6, "fAVDSkillExplosivesBase"},    {6, "fAVDSkillLockpickBase"},   {9, "fAVDSkillMedicineBase"},
    {5, "fAVDSkillMeleeWeaponsBase"},  {9, "fAVDSkillRepairBase"},     {9, "fAVDSkillScienceBase"},
    {10, "fAVDSkillSmallGunsBase"},    {10, "fAVDSkillSneakBase"},     {8, "fAVDSkillSpeechBase"},
    {7, "fAVDSkillSurvivalBase"},      {7, "fAVDSkillUnarmedBase"},
}};

constexpr std::uint16_t FIRST_SKILL = 32, LAST_SKILL = 45, SNEAK = 42;

double setting(const Game& game, std::string_view name, double fallback) {
  auto v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

const snap::ActorBaseData* aspect_record(const Game& game, FormId ref, TemplateAspect aspect) {
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return nullptr;
  return template_source(game, *base, ref, aspect).record;
}

bool combat_skill_code(std::uint16_t code) { return code == 33 || code == 34 || code == 35 || code == 38 || code == 41; }

double derived_skill(Game& game, FormId ref, std::uint16_t code, const snap::ActorBaseData& stats) {
  const std::size_t i = code - FIRST_SKILL;
  if (ref == PLAYER_REF) {
    auto inc = game.player.skill_points.find(code);
    return tag_skill_bonus(game, code) + skill_bonus(game, ref, code) +
           (inc == game.player.skill_points.end() ? 0.0 : inc->second);
  }
  if (stats.skill_values)
    return static_cast<double>((*stats.skill_values)[i]) + (stats.skill_offsets ? (*stats.skill_offsets)[i] : 0);
  if (stats.signature == snap::CREA_SIGNATURE) {
    if (combat_skill_code(code) && stats.combat_skill) return *stats.combat_skill;
    if (code == SNEAK && stats.sneak_skill) return *stats.sneak_skill;
  }
  return skill_bonus(game, ref, code);
}

double optional_int(const std::optional<std::int64_t>& v) { return v ? static_cast<double>(*v) : 0.0; }

}  // namespace

double skill_bonus(Game& game, FormId ref, std::uint16_t skill) {
  const SkillRow& row = SKILLS[skill - FIRST_SKILL];
  const double g = clamped_actor_value(game, ref, row.governing);
  const double l = clamped_actor_value(game, ref, AV_LUCK);
  return setting(game, row.base_setting, 2) + g * setting(game, "fAVDSkillPrimaryBonusMult", 2) +
         std::ceil(l * setting(game, "fAVDSkillLuckBonusMult", 0.5));
}

double tag_skill_bonus(const Game& game, std::uint16_t skill) {
  return game.player.tag_skills.contains(skill) ? setting(game, "fAVDTagSkillBonus", 15) : 0.0;
}

Result<double> derived_actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (code >= AV_STRENGTH && code <= AV_LUCK) {
    if (const snap::ActorBaseData* stats = aspect_record(game, ref, TemplateAspect::Stats);
        stats != nullptr && stats->attributes)
      return static_cast<double>((*stats->attributes)[code - AV_STRENGTH]);
    auto v = sim::special_value(game.sim, ref, SPECIAL_NAMES[code - AV_STRENGTH]);
    if (!v) return fail_text(v.error().message());
    return static_cast<double>(*v);
  }
  if (code == AV_HEALTH) return npc_base_health(game, ref);
  if (code >= 25 && code <= 31) return 100.0;

  const snap::ActorBaseData* stats = aspect_record(game, ref, TemplateAspect::Stats);
  if (stats == nullptr) return code == 21 ? 100.0 : 0.0;
  const auto ai = [&]() { return aspect_record(game, ref, TemplateAspect::AiData); };
  switch (code) {
    case 0: { auto* r = ai(); return r ? optional_int(r->aggression) : 0.0; }
    case 1: { auto* r = ai(); return r ? optional_int(r->confidence) : 0.0; }
    case 2: { auto* r = ai(); return r && r->energy ? static_cast<double>(*r->energy) : 0.0; }
    case 3: { auto* r = ai(); return r ? optional_int(r->responsibility) : 0.0; }
    case 4: { auto* r = ai(); return r ? optional_int(r->mood) : 0.0; }
    case 57: { auto* r = ai(); return r ? optional_int(r->assistance) : 0.0; }
    case 12:
      return setting(game, "fAVDActionPointsBase", 65) +
             clamped_actor_value(game, ref, 10) * setting(game, "fAVDActionPointsMult", 3);
    case AV_CARRY_WEIGHT:
      return setting(game, "fAVDCarryWeightsBase", 150) +
             clamped_actor_value(game, ref, 5) * setting(game, "fAVDCarryWeightMult", 10);
    case 14:
      return setting(game, "fAVDCritLuckBase", 0) +
             clamped_actor_value(game, ref, 11) * setting(game, "fAVDCritLuckMult", 1);
    case 17:
      return setting(game, "fAVDMeleeDamageStrengthMult", 0.5) *
             (clamped_actor_value(game, ref, 5) + setting(game, "fAVDMeleeDamageStrengthOffset", 0));
    case 18: return ref == PLAYER_REF ? 0.0 : effect_damage_resistance(game, ref, 18);
    case 19: return (clamped_actor_value(game, ref, 7) - 1) * 5;
    case 20: return (clamped_actor_value(game, ref, 7) - 1) * 2;
    case 21: return static_cast<double>(stats->aux_i64_2);  // the speed multiplier
    case 22: return static_cast<double>(stats->aux_i64_1);  // fatigue
    case 23: {
      const snap::ActorBaseData* base = aspect_record(game, ref, TemplateAspect::BaseData);
      return base ? base->karma : 0.0;
    }
    case 46: {
      auto w = sim::inventory_weight(game.sim, ref);
      return w ? *w : 0.0;
    }
    case 56:
      return setting(game, "fAVDUnarmedDamageBase", 0.5) +
             clamped_actor_value(game, ref, 45) * setting(game, "fAVDUnarmedDamageMult", 0.05);
    default:
      if (code >= FIRST_SKILL && code <= LAST_SKILL) return derived_skill(game, ref, code, *stats);
      return 0.0;
  }
}

std::optional<std::uint32_t> base_flags_override(const Game& game, FormId form) {
  return actor_base_flags_override(game, form);
}

double effect_damage_resistance(const Game& game, FormId ref, std::uint16_t code) {
  double sum = 0;
  for (const ActiveEffect& e : game.effects)
    if (e.target == ref && e.permanent && !e.inactive && !e.worn && e.change && e.change->code == code &&
        spell_type(game, e.source) == SPELL_ABILITY)
      sum += e.change->amount;
  return sum;
}

float max_dive_breath(Game& game, FormId actor) {
  auto e = actor_value(game, actor, 7);
  const double endurance = e ? *e : 5.0;
  if (endurance >= 9) return 15.0f;
  if (endurance >= 6) return 12.5f;
  return 10.0f;
}

}  // namespace ziz::game
