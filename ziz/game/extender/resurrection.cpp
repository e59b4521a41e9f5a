/*
 * Wipes the signs of death, injury and use from one actor's entry in place. The entry comes from
 * `actor_entry_mut`, so the resets reach the game's own state; a true flag spares the lost limbs.
 */
#include "ziz/game/extender/resurrection.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void resurrect_actor(Game& game, FormId actor, bool animate) {
  ActorEntry& e = actor_entry_mut(game, actor);
  e.dead = false;
  e.unconscious = false;
  e.knocked_out.reset();
  e.killer.reset();
  e.death_cause.reset();
  e.av_damage.clear();
  e.last_hit.reset();
  e.killing_hit.reset();
  e.player_damage = 0;
  e.total_damage = 0;
  e.damage.reset();
  e.critical_stage = 0;
  e.furniture.reset();
  e.weapon_out = false;
  if (!animate) e.limbs_gone.clear();
}

}  // namespace ziz::game
