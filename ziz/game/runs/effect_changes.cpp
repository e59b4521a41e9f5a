/*
 * Puts an active effect's change in force again and applies single amounts of change to an actor's
 * value. Effects are named by id and looked up when needed, while the values themselves are
 * changed through the actor value and effect application functions.
 */
#include "ziz/game/runs/effect_changes.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/convert/effect_apply.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/effect_start.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

ActiveEffect* find_effect(Game& game, std::uint32_t id) {
  auto it = std::ranges::find(game.effects, id, &ActiveEffect::id);
  return it == game.effects.end() ? nullptr : &*it;
}

double stored_damage(const Game& game, FormId target, std::uint16_t code) {
  const ActorEntry* e = actor_entry(game, target);
  if (e == nullptr) return 0;
  auto it = e->av_damage.find(code);
  return it == e->av_damage.end() ? 0 : it->second;
}

bool moves_base(std::uint16_t code) { return code == AV_RAD_LEVEL || (code >= 73 && code <= 75); }

}  // namespace

void revert_effect_change(Game& game, std::uint32_t effect_id) { take_back_effect_change(game, effect_id); }

void reapply_effect_change(Game& game, std::uint32_t effect_id) {
  ActiveEffect* e = find_effect(game, effect_id);
  if (e == nullptr || !e->change) return;
  const FormId target = e->target;
  // The change is worked on as a copy, and the effect is looked up again before the copy is
  // stored. Applying it may alter the effect list, which could leave the first pointer dangling or
  // the effect gone.
  EffectChange change = *e->change;
  if (change.kind == EffectChangeKind::Modifier) {
    ref_effect_apply(game, target, change);
  } else {
    apply_value_over_time(game, target, change.code, change.amount, change.parts, change.limb, e->caster);
    change.applied += change.amount;
  }
  if ((e = find_effect(game, effect_id)) != nullptr && e->change) e->change = change;
}

void apply_value_over_time(Game& game, FormId target, std::uint16_t code, double amount, bool /*parts*/,
                           std::optional<std::uint16_t> /*limb*/, std::optional<FormId> /*caster*/) {
  // Without this check a NaN would pass through fmax as 0 and wipe out the whole base value or all
  // the damage.
  if (std::isnan(amount) || amount == 0) return;
  if (moves_base(code)) {
    auto cur = actor_value(game, target, code);
    const double now = cur ? *cur : 0.0;
    // With a base of 30, an amount of -10 gives 40 and an amount of 50 stops at 0.
    const double next = std::fmax(now - amount, 0.0);
    if (next != now) (void)mod_actor_value_base(game, target, code, next - now);
    return;
  }
  // A fall is damage, a rise heals what damage there is.
  const double damage = std::fmax(stored_damage(game, target, code) - amount, 0.0);
  damage_actor_value(game, target, code, damage);
}

}  // namespace ziz::game
