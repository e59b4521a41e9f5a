/*
 * Adds a held change to its target and records the amount that went in, which a later take-back
 * subtracts.
 */
#include "ziz/game/rules/effect_apply.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/result.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void ref_effect_apply(Game& game, FormId target, EffectChange& change) {
  double d = change.amount;
  const bool floored = (change.code >= 5 && change.code <= 11) || (change.code >= 32 && change.code <= 45);
  if (d < 0.0 && floored) {
    // With a skill at 5, an amount of -8 becomes -5; a current value below zero allows no
    // decrease. A NaN reading leaves the amount unclamped.
    auto current = actor_value(game, target, change.code);
    const double floor = current ? -std::max(*current, 0.0) : -0.0;
    if (!std::isnan(floor)) d = std::max(d, floor);
  }
  if (change.permanent_pool)
    ziz::ignore(force_actor_value(game, target, change.code, d), "an actor without values takes no change");
  else
    set_actor_value_player_aware(game, target, change.code, d);
  change.applied = d;
}

}  // namespace ziz::game
