#include "ziz/game/rules/derived_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/convert/actor_ops.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

struct SkillRow {
  std::uint16_t attribute;
  const char* base_setting;
};
// Skills 32 to 45 in code order: the governing attribute and the base setting.
constexpr std::array<SkillRow, 14> SKILLS{{
    {8, "fAVDSkillBarterBase"},    {7, "fAVDSkillBigGunsBase"},      {6, "fAVDSkillEnergyWeaponsBase"},
    {6, "fAVDSkillExplosivesBase"}, {6, "fAVDSkillLockpickBase"},    {9, "fAVDSkillMedicineBase"},
    {5, "fAVDSkillMeleeWeaponsBase"}, {9, "fAVDSkillRepairBase"},     {9, "fAVDSkillScienceBase"},
    {10, "fAVDSkillSmallGunsBase"}, {10, "fAVDSkillSneakBase"},      {8, "fAVDSkillSpeechBase"},
    {7, "fAVDSkillSurvivalBase"},  {7, "fAVDSkillUnarmedBase"},
}};

double setting(const Game& game, const char* name, double fallback) {
  const snap::Setting* s = sim::game_setting(game.sim, name);
  if (s == nullptr) return fallback;
  if (const float* f = std::get_if<float>(s)) return *f;
  if (const std::int32_t* i = std::get_if<std::int32_t>(s)) return *i;
  return fallback;
}

double clamped(Game& game, FormId ref, std::uint16_t code) {
  const double v = actor_value(game, ref, code).value_or(0.0);
  return std::clamp(v, 1.0, 10.0);
}

TemplateAnswer stats_record(const Game& game, FormId ref) {
  auto base = resolve_form_id(game, ref);
  if (!base) return {};
  return template_source(game, *base, ref, TemplateAspect::Stats);
}

}  // namespace

double skill_bonus(Game& game, FormId ref, std::uint16_t skill) {
  const SkillRow& row = SKILLS[skill - 32];
  return setting(game, row.base_setting, 2.0) +
         std::clamp(actor_value(game, ref, row.attribute).value_or(0.0), 1.0, 10.0) *
             setting(game, "fAVDSkillPrimaryBonusMult", 2.0) +
         std::ceil(std::clamp(actor_value(game, ref, 11).value_or(0.0), 1.0, 10.0) *
                   setting(game, "fAVDSkillLuckBonusMult", 0.5));
}

Result<double> derived_actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (code >= 5 && code <= 11) {
    const TemplateAnswer stats = stats_record(game, ref);
    if (stats.record != nullptr && stats.record->attributes) return (*stats.record->attributes)[code - 5];
    auto v = sim::special_value(game.sim, ref, sim::SPECIAL_NAMES[code - 5]);
    if (!v) return fail_text(v.error().message());
    return static_cast<double>(*v);
  }
  if (code == 16) return npc_base_health(game, ref);
  if (code >= 25 && code <= 31) return 100.0;
  if (code == 13 || (code >= 32 && code <= 45)) {
    const TemplateAnswer stats = stats_record(game, ref);
    if (stats.record == nullptr) return 0.0;
    if (code == 13)
      return setting(game, "fAVDCarryWeightsBase", 150.0) + clamped(game, ref, 5) * setting(game, "fAVDCarryWeightMult", 10.0);
    if (ref == PLAYER_REF) {
      const double tag = game.player.tag_skills.contains(code) ? setting(game, "fAVDTagSkillBonus", 15.0) : 0.0;
      auto inc = game.player.skill_points.find(code);
      return tag + skill_bonus(game, ref, code) + (inc == game.player.skill_points.end() ? 0.0 : inc->second);
    }
    const snap::ActorBaseData& r = *stats.record;
    if (r.skill_values) {
      double v = (*r.skill_values)[code - 32];
      if (r.skill_offsets) v += (*r.skill_offsets)[code - 32];
      return v;
    }
    if (r.signature == snap::Signature{'C', 'R', 'E', 'A'}) {
      if ((code == 33 || code == 34 || code == 35 || code == 38 || code == 41) && r.combat_skill) return *r.combat_skill;
      if (code == 42 && r.sneak_skill) return *r.sneak_skill;
    }
    return skill_bonus(game, ref, code);
  }
  return fail("the derived value of actor value {} is not available", code);
}

}  // namespace ziz::game
