/*
 * Routes an effect's held amount to one of two actor value setters by its pool flag, then records
 * that amount as applied.
 */
#include "ziz/game/convert/effect_apply.hpp"

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void ref_effect_apply(Game& game, FormId target, EffectChange& change) {
  if (change.permanent_pool)
    (void)force_actor_value(game, target, change.code, change.amount);
  else
    set_actor_value_player_aware(game, target, change.code, change.amount);
  change.applied = change.amount;
}

}  // namespace ziz::game
