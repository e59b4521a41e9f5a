/*
 * Works out an actor value by its code from records, game settings and the current values of
 * attributes. derived_actor_value tries attributes, health and conditions first, then a switch
 * over single codes, then skills, and gives 0 for a code none of them claims. Records come through
 * aspect_record, which follows templates by aspect, so two values of one actor may come from
 * different records. skill_bonus supplies the player's skills and those that a record does not
 * store.
 */
#include "ziz/game/rules/derived_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/convert/actor_presentation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

struct Skill {
  // Code of the attribute that feeds the skill. Sneak, code 42, sits at index 10 and takes
  // attribute 10.
  std::uint16_t attribute;
  std::string_view base_setting;
};

// By code − 32.
constexpr std::array<Skill, 14> SKILLS{{
    {8, "fAVDSkillBarterBase"},
    {7, "fAVDSkillBigGunsBase"},
    {6, "fAVDSkillEnergyWeaponsBase"},
    {6, "fAVDSkillExplosivesBase"},
    {6, "fAVDSkillLockpickBase"},
    {9, "fAVDSkillMedicineBase"},
    {5, "fAVDSkillMeleeWeaponsBase"},
    {9, "fAVDSkillRepairBase"},
    {9, "fAVDSkillScienceBase"},
    {10, "fAVDSkillSmallGunsBase"},
    {10, "fAVDSkillSneakBase"},
    {8, "fAVDSkillSpeechBase"},
    {7, "fAVDSkillSurvivalBase"},
    {7, "fAVDSkillUnarmedBase"},
}};

constexpr std::uint16_t SNEAK = 42;

// The fallback applies only when the world has no such setting; a setting of 0 is used as it is.
double setting(const Game& game, std::string_view name, double fallback) {
  if (auto v = sim::game_setting_f32(game.sim, name)) return *v;
  return fallback;
}

// Null when the reference resolves to no base or the template source has no record for the aspect.
const snap::ActorBaseData* aspect_record(const Game& game, FormId reference, TemplateAspect aspect) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return nullptr;
  return template_source(game, *base, reference, aspect).record;
}

bool is_creature(const snap::ActorBaseData& r) { return r.signature == snap::Signature{'C', 'R', 'E', 'A'}; }

// Combat skill for the weapon skills, stealth skill for Sneak.
std::optional<std::uint8_t> creature_skill(const snap::ActorBaseData& r, std::uint16_t skill) {
  // Any other skill gives no answer, which sends the caller on to the attribute formula.
  switch (skill) {
    case 33: case 34: case 35: case 38: case 41: return r.combat_skill;
    case SNEAK: return r.sneak_skill;
    default: return std::nullopt;
  }
}

double ai_value(const std::optional<std::int64_t>& v) { return v ? static_cast<double>(*v) : 0.0; }

}  // namespace

// The code indexes the table directly, so it must be a skill; derived_actor_value checks that
// before calling. With the fallback settings, an attribute of 5 and luck of 5 give 2 + 5 * 2 +
// ceil(2.5) = 15. Only the luck part is rounded up.
double skill_bonus(Game& game, FormId reference, std::uint16_t skill) {
  const Skill& s = SKILLS[skill - av::BARTER];
  const double attribute = std::clamp(clamped_actor_value(game, reference, s.attribute), 1.0, 10.0);
  const double luck = std::clamp(clamped_actor_value(game, reference, av::LUCK), 1.0, 10.0);
  return setting(game, s.base_setting, 2) + attribute * setting(game, "fAVDSkillPrimaryBonusMult", 2) +
         std::ceil(luck * setting(game, "fAVDSkillLuckBonusMult", 0.5));
}

// Sums only the lasting changes to this code that come from abilities; temporary, inactive and
// worn effects are left out.
double effect_damage_resistance(const Game& game, FormId reference, std::uint16_t code) {
  constexpr std::int64_t ABILITY = 4;
  double sum = 0;
  for (const ActiveEffect& e : game.effects) {
    if (e.target != reference || !e.permanent || e.inactive || e.worn || !e.change || e.change->code != code)
      continue;
    // A clone carries its own id, so the type is read from the record it was made from. A missing
    // or non-integer type leaves the effect out of the sum.
    const esm::Value* type = record_value(game.data, clone_source(game, e.source), "SPIT", "type");
    if (type != nullptr && type->is_number_integer() && type->get<std::int64_t>() == ABILITY)
      sum += e.change->amount;
  }
  return sum;
}

Result<double> derived_actor_value(Game& game, FormId reference, std::uint16_t code) {
  // The record's own attributes win. The world is asked only when there are none, and its error is
  // passed on as a failure rather than turned into 0.
  if (av::is_attribute(code)) {
    const snap::ActorBaseData* r = aspect_record(game, reference, TemplateAspect::Stats);
    if (r != nullptr && r->attributes) return static_cast<double>((*r->attributes)[code - av::STRENGTH]);
    auto world = sim::special_value(game.sim, reference, SPECIAL_VALUE_NAMES[code - av::STRENGTH]);
    if (!world) return fail_text(world.error().message());
    return static_cast<double>(*world);
  }
  if (code == av::HEALTH) return npc_base_health(game, reference);
  if (av::is_condition(code)) return 100.0;

  constexpr std::uint16_t SPEED_MULT = 21;
  const snap::ActorBaseData* stats = aspect_record(game, reference, TemplateAspect::Stats);
  // Also guards the reads of stats further down, which do not test it again.
  if (stats == nullptr) return code == SPEED_MULT ? 100.0 : 0.0;
  auto clamped = [&](std::uint16_t c) { return clamped_actor_value(game, reference, c); };
  // Keeps an attribute within 1 to 10 in the formulas, so a value boosted to 12 counts as 10.
  auto attribute = [&](std::uint16_t c) { return std::clamp(clamped(c), 1.0, 10.0); };
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 57: {
      // The AI values follow their own template aspect, so this record may differ from stats.
      const snap::ActorBaseData* ai = aspect_record(game, reference, TemplateAspect::AiData);
      if (ai == nullptr) return 0.0;
      switch (code) {
        case 0: return ai_value(ai->aggression);
        case 1: return ai_value(ai->confidence);
        case 2: return ai->energy ? static_cast<double>(*ai->energy) : 0.0;
        case 3: return ai_value(ai->responsibility);
        case 4: return ai_value(ai->mood);
        default: return ai_value(ai->assistance);
      }
    }
    case av::ACTION_POINTS:
      // With the fallback settings an attribute of 5 gives 65 + 5 * 3 = 80.
      return setting(game, "fAVDActionPointsBase", 65) + attribute(10) * setting(game, "fAVDActionPointsMult", 3);
    case av::CARRY_WEIGHT:
      return setting(game, "fAVDCarryWeightsBase", 150) + attribute(5) * setting(game, "fAVDCarryWeightMult", 10);
    case 14: return setting(game, "fAVDCritLuckBase", 0) + attribute(11) * setting(game, "fAVDCritLuckMult", 1);
    case 17:
      // The offset is added before multiplying: with the fallbacks, an attribute of 6 gives 0.5 *
      // (6 + 0) = 3.
      return setting(game, "fAVDMeleeDamageStrengthMult", 0.5) *
             (attribute(5) + setting(game, "fAVDMeleeDamageStrengthOffset", 0));
    case 18: return reference == PLAYER_REF ? 0.0 : effect_damage_resistance(game, reference, 18);
    // An attribute of 1 gives nothing and 10 gives 45; the next case runs from 0 to 18 in the same
    // way.
    case 19: return (attribute(7) - 1) * 5;
    case 20: return (attribute(7) - 1) * 2;
    // The snapshot keeps the record's fatigue and speed multiplier as its two
    // plain integers, in the order of the record's own statistics.
    case SPEED_MULT: return static_cast<double>(stats->aux_i64_2);
    case av::FATIGUE: return static_cast<double>(stats->aux_i64_1);
    case 23: {
      const snap::ActorBaseData* b = aspect_record(game, reference, TemplateAspect::BaseData);
      return b != nullptr ? b->karma : 0.0;
    }
    case 46: {
      // A weight that cannot be had counts as 0 and does not fail the call.
      auto w = sim::inventory_weight(game.sim, reference);
      return w ? *w : 0.0;
    }
    case 56:
      // With the fallback settings a skill of 50 gives 0.5 + 50 * 0.05 = 3; a skill above 100 adds
      // no more.
      return setting(game, "fAVDUnarmedDamageBase", 0.5) +
             std::clamp(clamped(av::UNARMED), 0.0, 100.0) * setting(game, "fAVDUnarmedDamageMult", 0.05);
    default: break;
  }
  if (!av::is_skill(code)) return 0.0;
  // The player's skills ignore any stored on the record. A tagged skill with a bonus of 15 and 10
  // points spent comes to 15 + 15 + 10 = 40 with the fallback tag bonus.
  if (reference == PLAYER_REF) {
    const double tag = game.player.tag_skills.contains(code) ? setting(game, "fAVDTagSkillBonus", 15) : 0.0;
    const auto inc = game.player.skill_points.find(code);
    return tag + skill_bonus(game, reference, code) + (inc != game.player.skill_points.end() ? inc->second : 0.0);
  }
  // Stored values come before the creature rule, so a creature that has them does not use its
  // combat or stealth skill. Offsets count only on top of stored values.
  if (stats->skill_values) {
    double v = (*stats->skill_values)[code - av::BARTER];
    if (stats->skill_offsets) v += (*stats->skill_offsets)[code - av::BARTER];
    return v;
  }
  if (is_creature(*stats))
    if (auto c = creature_skill(*stats, code)) return static_cast<double>(*c);
  return skill_bonus(game, reference, code);
}

}  // namespace ziz::game
