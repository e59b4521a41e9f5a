/*
 * Passes game time for the player. update_needs turns hours into real seconds, ages effects and
 * area events over them, grows the needs in steps of up to an hour, then re-evaluates the stages
 * and lastly heals a sleeper. Growth too slow to give a whole point in an hour is kept in
 * player.need_carry between calls. set_hardcore switches the mode and, when turning it off, wipes
 * the needs, the carry and the stages that came from them.
 */
#include "ziz/game/rules/needs.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects_over_time.hpp"
#include "ziz/game/rules/need_stages.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t SLEEP_DEPRIVATION = 75;
constexpr std::uint16_t FIRST_LIMB = 25, LAST_LIMB = 31;

// Empty for a missing, zero, negative or NaN scale, which spares callers a bad division; they fall
// back to 30, or to the 120 seconds an hour lasts at 30.
std::optional<double> time_scale(const Game& game) {
  auto g = sim::global_value_by_name(game.sim, "TimeScale");
  if (!g || !(g->second > 0)) return std::nullopt;
  return static_cast<double>(g->second);
}

double value_or_zero(Game& game, std::uint16_t code) {
  auto v = actor_value(game, PLAYER_REF, code);
  return v ? *v : 0.0;
}

double stored_base(const Game& game, std::uint16_t code) {
  const ActorEntry* e = actor_entry(game, PLAYER_REF);
  if (e == nullptr) return 0;
  auto it = e->actor_values.find(code);
  return it == e->actor_values.end() ? 0 : it->second;
}

// One step of `step` hours for every need; a step above one hour stands for
// that many hours at once.
void grow_needs(Game& game, double step, bool sleeping) {
  for (const NeedRate& row : NEED_RATES) {
    if (sleeping && row.code == SLEEP_DEPRIVATION) {
      const double cur = value_or_zero(game, row.code);
      const double next = std::fmax(cur - 60 * step, 0.0);
      // Only the difference goes into the stored base, so changes held apart from the base are not
      // folded into it.
      if (next != cur)
        ziz::ignore(set_actor_value_base(game, PLAYER_REF, row.code, stored_base(game, row.code) + (next - cur)),
                    "the player always has the need values");
    }
    const double hour_seconds = time_scale(game).transform([](double s) { return 3600 / s; }).value_or(120.0);
    const auto setting = sim::game_setting_f32(game.sim, row.setting);
    // The lower bound turns a zero, negative or NaN setting into a usable divisor.
    const double rate = std::fmax(setting ? static_cast<double>(*setting) : row.default_rate, 0.001);
    const double per_hour = hour_seconds / rate;
    double increase = 0;
    // A rate of a point or more an hour drops its fraction for good: 120 / 25 = 4.8 counts as 4,
    // so a half-hour step adds 2. A slower rate would never grow that way, so its fraction is
    // carried over.
    if (per_hour >= 1) {
      increase = std::floor(per_hour) * step;
    } else {
      double& carried = game.player.need_carry[row.code];
      const double x = per_hour * step + carried;
      // The small allowance lets five sums of 0.2 count as 1 despite rounding; the carry is then
      // kept from going below zero.
      increase = std::floor(x + 1e-9);
      carried = std::fmax(x - increase, 0.0);
    }
    const double cur = value_or_zero(game, row.code);
    const double next = std::fmax(cur + increase, 0.0);
    if (next != cur) ziz::ignore(mod_actor_value_base(game, PLAYER_REF, row.code, next - cur),
                                 "the player always has the need values");
  }
}

bool healing_permitted(const Game& game) {
  if (game.tweaks.bHardcoreTweaks) return game.tweaks.bSleepingHeals;
  return !hardcore_on(game);
}

}  // namespace

bool hardcore_on(const Game& game) { return game.player.hardcore.value_or(game.sim.config.hardcore); }

PassTimeReport update_needs(Game& game, double hours, bool sleeping, bool healing_allowed) {
  std::set<std::uint32_t> player_effects;
  for (const ActiveEffect& e : game.effects)
    if (e.target == PLAYER_REF) player_effects.insert(e.id);

  // fmax, not max: a NaN span passes no time.
  const double span = std::fmax(hours, 0.0);
  PassTimeReport report;
  report.seconds = 3600 * span / time_scale(game).value_or(30.0);
  if (report.seconds > 0) advance_active_effects(game, report.seconds);
  age_area_events(game, report.seconds);
  // Ids are unique in the list: the noted ones still there are counted off.
  std::uint64_t still_there = 0;
  for (const ActiveEffect& e : game.effects) still_there += player_effects.contains(e.id) ? 1 : 0;
  report.ended_player_effects = player_effects.size() - still_there;

  if (hardcore_on(game)) {
    std::vector<double> before;
    for (const NeedRate& row : NEED_RATES) before.push_back(value_or_zero(game, row.code));
    double remaining = span;
    for (std::uint32_t steps = 0; remaining > 0; ++steps) {
      // Past the step bound the rest goes in one step. For an infinite span, remaining then
      // becomes infinity minus infinity, a NaN, which fails the loop's test and ends it.
      const double step = steps < MAX_NEED_STEPS ? std::min(remaining, 1.0) : remaining;
      remaining -= step;
      grow_needs(game, step, sleeping);
    }
    for (std::size_t i = 0; i < std::size(NEED_RATES); ++i)
      report.needs.push_back({before[i], NEED_RATES[i].code, value_or_zero(game, NEED_RATES[i].code)});
  }

  // Runs with hardcore off too, since radiation has stages in either mode.
  update_need_stages(game);

  if (sleeping && hours > 0 && healing_allowed && healing_permitted(game)) {
    report.healed_limbs = heal_crippled_limbs(game, PLAYER_REF);
    report.health_restored = restore_health(game, PLAYER_REF);
  }
  record_event(game, event::NeedsAdvanced{hours, report.seconds, sleeping});
  return report;
}

void set_hardcore(Game& game, bool on) {
  // Both flags are set because hardcore_on prefers the player's own. This must precede
  // update_need_stages below, which then finds the mode off and drops the need stages.
  game.player.hardcore = on;
  game.sim.config.hardcore = on;
  if (!on) game.player.hardcore_was_off = true;
  if (on) return;
  for (const NeedRate& row : NEED_RATES) {
    damage_actor_value(game, PLAYER_REF, row.code, 0);
    if (actor_entry(game, PLAYER_REF) != nullptr) actor_entry_mut(game, PLAYER_REF).av_permanent.erase(row.code);
    ziz::ignore(set_actor_value_base(game, PLAYER_REF, row.code, 0), "the player always has the need values");
  }
  game.player.need_carry.clear();
  update_need_stages(game);
}

std::vector<std::uint16_t> heal_crippled_limbs(Game& game, FormId actor) {
  std::vector<std::uint16_t> crippled;
  // Conditions are read before the damage is erased, or no limb would still show as crippled.
  for (std::uint16_t code = FIRST_LIMB; code <= LAST_LIMB; ++code)
    if (auto v = actor_value(game, actor, code); v && *v <= 0) crippled.push_back(code);
  touch_actor(game, actor);
  if (game.extra.contains(actor)) {
    ActorEntry& e = game.extra[actor];
    for (std::uint16_t code = FIRST_LIMB; code <= LAST_LIMB; ++code) e.av_damage.erase(code);
  }
  return crippled;
}

double restore_health(Game& game, FormId actor) {
  double d = 0;
  if (const ActorEntry* e = actor_entry(game, actor))
    if (auto it = e->av_damage.find(AV_HEALTH); it != e->av_damage.end()) d = it->second;
  // Damage of 30 passes 0 and is cleared, while a negative entry of -5 passes -5 and so stays.
  damage_actor_value(game, actor, AV_HEALTH, d - std::max(d, 0.0));
  return d;
}

}  // namespace ziz::game
