/*
 * Computes and changes the numeric values of actors, addressed by a code. A reading starts from a
 * base, which comes from the live world, the actor's entry or a derivation, then adds the
 * permanent and temporary modifiers and takes off the damage. Changes refuse NaN, work out the
 * parts as they would be, store them only if the sum is finite and then refresh the carry-weight
 * bonus, with the player's handlers told last. Attributes need extra care because the world holds
 * base and permanent modifier as one float.
 */
#include "ziz/game/rules/actor_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/base_health.hpp"
#include "ziz/game/rules/fatigue_knockout.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/jg_handlers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// One skill's formula inputs: the code of its governing attribute and the setting with its base.
// Rows are found by code minus 32, so Sneak, code 42, is row 10, and the rows must stay in code
// order.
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

// Each aspect is resolved through the templates on its own, so one actor's stats and AI data can
// come from different records. Callers must handle null, which also stands for a reference without
// a base.
const snap::ActorBaseData* aspect_record(const Game& game, FormId ref, TemplateAspect aspect) {
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return nullptr;
  return template_source(game, *base, ref, aspect).record;
}

bool combat_skill_code(std::uint16_t code) { return code == 33 || code == 34 || code == 35 || code == 38 || code == 41; }

// The code must be from 32 to 45, as it indexes the skill arrays unchecked. The player's skill is
// the formula plus the tag bonus and stored skill points. Others use the skills in their record,
// then a creature's own combat or sneak skill, and the formula only when none of these is given.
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

// Holds the whole formula, the base setting included. With the fallback settings, a governing
// attribute of 5 and Luck 5 give 2 + 5 * 2 + ceil(2.5) = 15. The attributes are read with
// modifiers and damage counted, so damage to them lowers the skill too.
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

// Some values read others through clamped_actor_value, as unarmed damage reads a skill and the
// skill reads attributes. The chain ends at the attributes, which are answered from a record or
// the world, and a new case must not close a loop.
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
  // Without a stats record the speed multiplier still reads 100, while the other codes that get
  // this far fall to 0.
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
    // Clamping keeps the attribute at 1 or more, so this and the next value cannot go below 0: 1
    // gives 0, and 5 gives 20 here and 8 there.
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

double effect_damage_resistance(const Game& game, FormId ref, std::uint16_t code) {
  double sum = 0;
  for (const ActiveEffect& e : game.effects)
    if (e.target == ref && e.permanent && !e.inactive && !e.worn && e.change && e.change->code == code &&
        spell_type(game, e.source) == SPELL_ABILITY)
      sum += e.change->amount;
  return sum;
}

// An Endurance that cannot be read counts as 5. The bounds belong to the higher step: 9 gives 15,
// 6 up to just under 9 gives 12.5, and anything lower, or NaN, gives 10.
float max_dive_breath(Game& game, FormId actor) {
  auto e = actor_value(game, actor, 7);
  const double endurance = e ? *e : 5.0;
  if (endurance >= 9) return 15.0f;
  if (endurance >= 6) return 12.5f;
  return 10.0f;
}

namespace {

constexpr std::uint8_t CARRY_WEIGHT_ENTRY_POINT = 22;
constexpr double TEMPORARY_EPSILON = 1e-9;

double stored(const ActorValueMap& map, std::uint16_t code) {
  auto it = map.find(code);
  return it == map.end() ? 0.0 : it->second;
}

double stored_of(const Game& game, FormId ref, ActorValueMap ActorEntry::*field, std::uint16_t code) {
  const ActorEntry* e = actor_entry(game, ref);
  return e == nullptr ? 0.0 : stored(e->*field, code);
}

std::string_view special_name(std::uint16_t code) { return SPECIAL_VALUE_NAMES[code - av::STRENGTH]; }

// False while the handlers are marked as running, so a change made by a handler does not start
// them again.
bool watches(const Game& game, FormId ref) {
  return ref == PLAYER_REF && !game.jg_actor_value_handlers.empty() && !game.actor_value_handlers_running;
}

// Strength and Carry Weight move the carry-weight bonus.
bool changes_encumbrance(std::uint16_t code) { return (code & ~std::uint16_t{8}) == av::STRENGTH; }

// The change handlers of the player see the value before and after a change.
template <class Body>
auto watched(Game& game, FormId ref, std::uint16_t code, Body&& body) {
  if (!watches(game, ref)) return body();
  // Read before the body runs, as the old value is gone afterwards. The handlers run only when
  // both readings succeed and differ, so a change that leaves the value alone goes unreported.
  const Result<double> before = actor_value(game, ref, code);
  auto result = body();
  const Result<double> after = actor_value(game, ref, code);
  if (before && after && !(*before == *after)) run_actor_value_handlers(game, code, *before, *after);
  return result;
}

bool god_mode_spares(const Game& game, FormId ref) { return ref == PLAYER_REF && game.god_mode; }

// The stored parts of a value as a change would leave them.
struct Parts {
  double base = 0, permanent = 0, temporary = 0, damage = 0;
};

Parts stored_parts(const Game& game, FormId ref, std::uint16_t code, double base) {
  const ActorEntry* e = actor_entry(game, ref);
  if (e == nullptr) return {base};
  return {base, stored(e->av_permanent, code), stored(e->av_temporary, code), stored(e->av_damage, code)};
}

// Every change is made only when the value still reads as a finite number
// after it. A NaN amount, or infinities of opposite signs meeting, would
// leave the value NaN for good, and NaN passes through every clamp of the
// values derived from it; an infinite part, or a sum past the largest
// number, is one the saved game cannot hold (it writes null for it).
bool reads_as_number(const Parts& p) { return std::isfinite(p.base + p.permanent + p.temporary - p.damage); }

// How near the base an attribute reads back must stay to the one it had: a
// ten-thousandth of its size (or of 1), far above the float's own rounding
// of an ordinary modifier and far below a step that swallows the base.
constexpr double ATTRIBUTE_BASE_TOLERANCE = 1e-4;

// The base an attribute reads back once the world holds base + permanent as
// a 32-bit float: none (NaN) when that float cannot give it back, as with an
// infinite modifier, a sum past the float's range, or a modifier so large
// that the float's step swallows the base (Luck 5 with 1e8 held as 100000008
// would read back 8, and after -1e8 stay 8).
double attribute_base_after(double base, double permanent) {
  const std::optional<float> held = sim::storable_f32(base + permanent);
  if (!held) return std::numeric_limits<double>::quiet_NaN();
  const double back = static_cast<double>(*held) - permanent;
  // Negated so that a NaN difference is refused too. For Luck 5 with 1e8 the base reads back 3
  // off, against an allowance of 0.0005.
  if (!(std::fabs(back - base) <= ATTRIBUTE_BASE_TOLERANCE * std::max(std::fabs(base), 1.0)))
    return std::numeric_limits<double>::quiet_NaN();
  return back;
}

// The base for `reads_as_number` of a change of the modifiers or the damage:
// only infinite parts can meet an infinite base, so it is read only then; a
// base that cannot be read leaves a value that does not read either way.
double base_for_check(Game& game, FormId ref, std::uint16_t code, const Parts& p) {
  if (std::isfinite(p.permanent) && std::isfinite(p.temporary) && std::isfinite(p.damage)) return 0;
  const Result<double> base = base_actor_value(game, ref, code);
  return base ? *base : 0;
}

// Reports success even where the finiteness check turns the base down and the value stays as it
// was. Attributes go to the world first; other codes, and attributes the world does not take, go
// to the actor's entry.
Result<void> set_base_body(Game& game, FormId ref, std::uint16_t code, double value) {
  if (av::is_attribute(code)) {
    ZIZ_TRY(base_actor_value(game, ref, code));
    const double permanent = permanent_of(game, ref, code);
    if (!reads_as_number(stored_parts(game, ref, code, attribute_base_after(value, permanent)))) return {};
    // The world's number includes the permanent modifier: a base of 6 with a modifier of 2 is
    // written as 8, and base_actor_value takes the 2 off again when it reads.
    if (sim::set_special_value(game.sim, ref, special_name(code), sim::narrow_to_f32(permanent + value))) {
      refresh_encumbrance(game, ref, code);
      return {};
    }
    // A reference the world does not keep takes the base in its entry.
  }
  if (!reads_as_number(stored_parts(game, ref, code, value))) return {};
  actor_entry_mut(game, ref).actor_values.insert_or_assign(code, value);
  refresh_encumbrance(game, ref, code);
  return {};
}

}  // namespace

// ---- reading ------------------------------------------------------------------------

double damage_of(const Game& game, FormId ref, std::uint16_t code) {
  return stored_of(game, ref, &ActorEntry::av_damage, code);
}
double temporary_of(const Game& game, FormId ref, std::uint16_t code) {
  return stored_of(game, ref, &ActorEntry::av_temporary, code);
}
double permanent_of(const Game& game, FormId ref, std::uint16_t code) {
  return stored_of(game, ref, &ActorEntry::av_permanent, code);
}

// A live reference's attribute comes first, then a base set in the actor's entry, then the derived
// value. Only the world's number has the permanent modifier inside it, so only that branch
// subtracts it; the entry holds the bare base.
Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (av::is_attribute(code)) {
    if (const sim::RefState* s = game.sim.live_ref(ref)) {
      const auto& values = s->rare->actor_values;
      if (auto it = values.find(std::string(special_name(code))); it != values.end())
        return static_cast<double>(it->second) - permanent_of(game, ref, code);
    }
  }
  if (const ActorEntry* e = actor_entry(game, ref))
    if (auto it = e->actor_values.find(code); it != e->actor_values.end()) return it->second;
  return derived_actor_value(game, ref, code);
}

// Experience is kept with the player and has no modifiers. Otherwise a base of 5 with permanent 2,
// temporary 1 and damage 3 reads 5. The result is not clamped and can be negative.
Result<double> actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (ref == PLAYER_REF && code == av::XP) return game.player.xp;
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  const ActorEntry* e = actor_entry(game, ref);
  if (e == nullptr) return base;
  return base + stored(e->av_permanent, code) + stored(e->av_temporary, code) - stored(e->av_damage, code);
}

Result<BaseParts> base_actor_value_opt(Game& game, FormId ref, std::uint16_t code) {
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return BaseParts{base, permanent_of(game, ref, code), damage_of(game, ref, code)};
}

Result<double> permanent_value(Game& game, FormId ref, std::uint16_t code) {
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return base + permanent_of(game, ref, code);
}

// Reads base plus permanent modifier, without temporary or damage. A failed reading comes back as
// 0 and cannot be told from a real 0.
double actor_value_current_or_stored(Game& game, FormId ref, std::uint16_t code) {
  auto v = permanent_value(game, ref, code);
  return v ? *v : 0.0;
}

// An unreadable value becomes 0 before the clamp, so an attribute then reads 1, while a skill
// reads 0.
double clamped_actor_value(Game& game, FormId ref, std::uint16_t code) {
  auto r = actor_value(game, ref, code);
  // A NaN counts as a value that cannot be read: std::clamp lets it through.
  const double v = r && !std::isnan(*r) ? *r : 0.0;
  if (av::is_attribute(code)) return std::clamp(v, 1.0, 10.0);
  if (av::is_skill(code)) return std::clamp(v, 0.0, 100.0);
  return v;
}

// ---- changing ------------------------------------------------------------------------

void damage_actor_value(Game& game, FormId ref, std::uint16_t code, double damage) {
  // A NaN amount changes nothing, here and in every change below: stored, it
  // would stay NaN for good or read as no damage at all.
  if (std::isnan(damage)) return;
  // The amount is the new total of the damage, not an addition to the old one. The body returns 0
  // just because watched keeps its result in a variable, which cannot be void.
  watched(game, ref, code, [&] {
    // In god mode the damage to action points can shrink but not grow.
    if (code == av::ACTION_POINTS && god_mode_spares(game, ref) && damage > damage_of(game, ref, code)) return 0;
    Parts after = stored_parts(game, ref, code, 0);
    after.damage = damage > 0 ? damage : 0;
    after.base = base_for_check(game, ref, code, after);
    if (!reads_as_number(after)) return 0;
    ActorEntry& e = actor_entry_mut(game, ref);
    if (damage > 0) e.av_damage.insert_or_assign(code, damage);
    else e.av_damage.erase(code);
    refresh_encumbrance(game, ref, code);
    return 0;
  });
}

// Adds delta to the permanent modifier. For an attribute the world's number moves with it: base 5
// with a modifier of 1 is held as 6, and a delta of 2 makes the modifier 3 and the world's number
// 8, so the base still reads 5.
Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (std::isnan(delta)) return {};
  return watched(game, ref, code, [&]() -> Result<void> {
    if (code == av::RAD_LEVEL && delta > 0 && god_mode_spares(game, ref)) return {};
    // This must come before the modifier changes: the base of a live attribute is found by
    // subtracting the modifier, so a later reading would be off by delta.
    const double base = ZIZ_TRY(base_actor_value(game, ref, code));
    const double before = permanent_of(game, ref, code);
    const double now = before + delta;
    Parts after = stored_parts(game, ref, code, av::is_attribute(code) ? attribute_base_after(base, now) : base);
    after.permanent = now;
    if (!reads_as_number(after)) return {};
    ActorEntry& e = actor_entry_mut(game, ref);
    if (now == 0) e.av_permanent.erase(code);
    else e.av_permanent.insert_or_assign(code, now);
    if (av::is_attribute(code))
      ziz::ignore(sim::set_special_value(game.sim, ref, special_name(code), sim::narrow_to_f32(base + now)),
                  "an actor the world does not hold has no SPECIAL to mirror");
    refresh_encumbrance(game, ref, code);
    return {};
  });
}

Result<void> set_actor_value_base(Game& game, FormId ref, std::uint16_t code, double value) {
  if (std::isnan(value)) return {};
  return watched(game, ref, code, [&] { return set_base_body(game, ref, code, value); });
}

// Adds delta to the temporary modifier and leaves the base, the permanent modifier and the damage
// as they are.
void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (std::isnan(delta)) return;
  watched(game, ref, code, [&] {
    Parts after = stored_parts(game, ref, code, 0);
    after.temporary += delta;
    after.base = base_for_check(game, ref, code, after);
    if (!reads_as_number(after)) return 0;
    ActorEntry& e = actor_entry_mut(game, ref);
    const double t = stored(e.av_temporary, code) + delta;
    // Effects that cancel out can leave a rounding remainder: 0.1 + 0.2 - 0.3 comes to about
    // 5.6e-17, which counts as 0 and clears the entry.
    if (std::fabs(t) <= TEMPORARY_EPSILON) e.av_temporary.erase(code);
    else e.av_temporary.insert_or_assign(code, t);
    refresh_encumbrance(game, ref, code);
    return 0;
  });
}

// Moves the base and leaves the modifiers alone. The god mode test for RAD_LEVEL has to stand
// here, because set_actor_value_base makes none.
Result<void> mod_actor_value_base(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (std::isnan(delta)) return {};
  if (code == av::RAD_LEVEL && delta > 0 && god_mode_spares(game, ref)) return {};
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return set_actor_value_base(game, ref, code, base + delta);
}

Result<void> adjust_need_value(Game& game, FormId ref, std::uint16_t code, double delta) {
  if (std::isnan(delta)) return {};
  const double v = ZIZ_TRY(actor_value(game, ref, code));
  // The value as a whole stops at 0, while the step is made on the base. A value of 30 and a delta
  // of -50 give a step of -30. A value already at -5 is lifted to 0 even by a delta of -2, a step
  // of +5, which is why god mode tests the step and not delta.
  const double h = std::max(v + delta, 0.0) - v;
  if (code == av::RAD_LEVEL && h > 0 && god_mode_spares(game, ref)) return {};
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return set_actor_value_base(game, ref, code, base + h);
}

// True when a change of this code would neither run handlers nor move the carry-weight bonus.
// Codes 5 and 13 fail the second test for every reference.
bool value_change_is_contained(const Game& game, FormId ref, std::uint16_t code) {
  return !watches(game, ref) && !changes_encumbrance(code);
}

// Call it after the change is stored, since it reads the new value. The world gets the difference
// from its own figure: with 200 there and 225 here the bonus is 25. If either figure cannot be
// read, the old bonus stays.
void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code) {
  if (!changes_encumbrance(code)) return;
  const auto carry = sim::carry_weight(game.sim, ref);
  if (!carry) return;
  auto v = actor_value(game, ref, av::CARRY_WEIGHT);
  if (!v) return;
  double effective = *v;
  if (ref == PLAYER_REF) effective = perk_entry_point_value(game, ref, CARRY_WEIGHT_ENTRY_POINT, {}, {}, *v).value;
  sim::set_carry_bonus(game.sim, ref, effective - static_cast<double>(*carry));
}

// Only a positive amount adds damage; a negative or NaN one adds 0, so this cannot heal. The
// knockout check comes after the damage is stored.
void add_actor_value_damage(Game& game, FormId actor, std::uint16_t code, double amount) {
  const double added = std::isnan(amount) ? 0.0 : std::max(amount, 0.0);
  damage_actor_value(game, actor, code, damage_of(game, actor, code) + added);
  if (code == av::FATIGUE && amount > 0) fatigue_knockout(game, actor);
}

// ---- names -------------------------------------------------------------------------

std::string normalize_value_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::optional<char32_t> cp = next_utf8(text, pos);
    const char32_t c = cp.value_or(U'\uFFFD');
    // Spaces and underscores do not count, so Action_Points and action points both become
    // actionpoints.
    if (c == U'_' || is_white_space(c)) continue;
    const CaseMapping lower = full_lowercase(c);
    for (std::uint8_t i = 0; i < lower.size; ++i) append_utf8(out, lower.chars[i]);
  }
  return out;
}

// A text that is a number is taken as the code itself, with no test that a value goes by it. Names
// compare in normalized form.
Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text) {
  if (const std::optional<std::uint16_t> code = parse_unsigned<std::uint16_t>(text)) return *code;
  const std::string wanted = normalize_value_name(text);
  // The script library's "actor_value" name table first, its entries in
  // name order, then the aliases and the display names.
  const auto& tables = game.data.script_library.script_var_names;
  if (auto table = tables.find("actor_value"); table != tables.end()) {
    std::vector<std::pair<std::string_view, std::uint16_t>> entries;
    for (const auto& [code, name] : table->second) entries.emplace_back(name, code);
    // Pairs sort by name and then by code, so when several names normalize alike the pick does not
    // hang on the table's own order.
    std::ranges::sort(entries);
    for (const auto& [name, code] : entries)
      if (normalize_value_name(name) == wanted) return code;
  }
  for (const ActorValueAlias& alias : ACTOR_VALUE_ALIASES)
    if (normalize_value_name(alias.name) == wanted) return alias.code;
  if (auto code = actor_value_by_name(text)) return *code;
  return fail("no actor value named {}", text);
}

Result<std::uint16_t> parse_paid_actor_value(Game& game, std::string_view text) {
  // The charge goes by the length of the text and comes before the parsing, so a long name is paid
  // for even when it matches nothing.
  if (!charge_work(game, text.size())) return fail("no steps left to read an actor value's name");
  return parse_actor_value(game, text);
}

// Tries the codes in rising order, so the lowest one wins if two display names normalize alike.
std::optional<std::uint16_t> actor_value_by_name(std::string_view name) {
  const std::string wanted = normalize_value_name(name);
  for (std::size_t code = 0; code < ACTOR_VALUE_NAMES.size(); ++code)
    if (normalize_value_name(ACTOR_VALUE_NAMES[code]) == wanted) return static_cast<std::uint16_t>(code);
  return std::nullopt;
}

}  // namespace ziz::game
