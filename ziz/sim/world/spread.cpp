/*
 * Computes a pair of spread figures for the weapon an actor has equipped, or two zeros when none
 * is equipped. The first sums penalties for aim, movement, stance, strength and skill, scales the
 * sum down by skill and holds it to a floor. The second comes from the host's override or else
 * from the weapon's own field, and takes no part in the first.
 */
#include "ziz/sim/world/spread.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

constexpr std::uint16_t STRENGTH_CODE = 5;
constexpr int MIN_SPREAD_CALC = 2;

// The step limit also ends a chain that loops back on itself; the id reached by then is returned.
FormId clone_root(const WeaponHost& host, FormId id) {
  for (int i = 0; i < CLONE_CHAIN_LIMIT; ++i) {
    auto source = host.clone_source(id);
    if (!source) break;
    id = *source;
  }
  return id;
}

// A float setting as it stands, an integer one converted, else the default.
double setting_or(const World& w, std::string_view name, float fallback) {
  return static_cast<double>(game_setting_f32(w, name).value_or(fallback));
}

// The first equipped stack decides, then the one choose_equip_stack picks; with no stack to go by,
// or no stored condition, the result is 1.0.
double held_condition(World& w, FormId actor, FormId weapon) {
  auto s = ref_mut(w, actor);
  if (!s || (*s)->deleted || !(*s)->inventory) return 1.0;
  auto it = (*s)->inventory->items.find(weapon);
  if (it == (*s)->inventory->items.end()) return 1.0;
  const ItemStacks& stacks = it->second;
  const ItemStack* chosen = nullptr;
  for (const ItemStack& st : stacks)
    if (st.extra.equipped) {
      chosen = &st;
      break;
    }
  if (chosen == nullptr) {
    if (auto i = choose_equip_stack(stacks, {})) chosen = &stacks[*i];
  }
  if (chosen == nullptr) return 1.0;
  return static_cast<double>(chosen->extra.condition.value_or(1.0f));
}

}  // namespace

std::pair<double, double> weapon_spread(World& w, const WeaponHost& host, FormId actor) {
  auto equipped = host.equipped_weapon(actor);
  if (!equipped) return {0.0, 0.0};
  const FormId weapon = host.resolve_form_id(*equipped).value_or(*equipped);
  const double condition = held_condition(w, actor, weapon);
  const FormId source = clone_root(host, weapon);
  auto field = [&](std::string_view name) { return host.form_field_number(weapon, "DNAM", name); };

  double min_spread = 0.0;
  // The override is asked about the root of the clone chain, while fields are read from the weapon
  // itself.
  if (auto v = host.damage_calc_override(source, MIN_SPREAD_CALC, condition)) {
    min_spread = *v;
  } else if (auto f = field("min_spread")) {
    min_spread = *f;
  }

  const Movement move = host.movement(actor).value_or(Movement{});
  const double unaimed = actor == PLAYER_REF && host.player_using_scope()
                             ? 0.0
                             : setting_or(w, "fUnaimedSpreadPenalty", 0.2f);
  double moving = 0.0;
  if (move.moving)
    moving = move.running ? setting_or(w, "fRunningSpreadPenalty", 0.2f)
                          : setting_or(w, "fWalkingSpreadPenalty", 0.1f);
  const double standing = move.steady ? 0.0 : setting_or(w, "fStandingSpreadPenalty", 0.1f);

  std::uint16_t skill_code = 0;
  if (auto s = field("skill"))
    skill_code = saturate_cast<std::uint16_t>(*s);
  const double skill = host.actor_value(actor, skill_code).value_or(0.0);
  const double strength = std::min(host.actor_value(actor, STRENGTH_CODE).value_or(0.0), 10.0);
  // Strength counts up to 10, so a requirement of 12 costs at least 2 * 0.025 = 0.05 by default; a
  // surplus earns nothing.
  const double strength_penalty = std::max(field("strength_req").value_or(0.0) - strength, 0.0) *
                                  setting_or(w, "fWeapStrengthReqPenalty", 0.025f);
  const double skill_penalty =
      std::max(field("skill_req").value_or(0.0) - std::min(skill, 100.0), 0.0) *
      setting_or(w, "fWeapSkillReqPenalty", 0.01f);
  const double s = std::clamp(skill, 0.0, 100.0);
  // With the default settings, penalties adding up to 0.4 at skill 50 give 0.4 * (1 - 50 * 0.5 /
  // 100) = 0.3.
  const double spread = (unaimed + moving + standing + strength_penalty + skill_penalty) *
                        (1.0 - s * setting_or(w, "fWobbleToSkillConversion", 0.5f) / 100.0);

  const double floor = setting_or(w, "fMinGunSpreadValue", 0.01f);
  double result = std::max(spread, floor);
  // A NaN on one side yields to the other side; std::max alone would return a NaN spread, its
  // first argument.
  if (std::isnan(floor)) result = spread;
  if (std::isnan(spread)) result = floor;
  return {result, min_spread};
}

}  // namespace ziz::sim
