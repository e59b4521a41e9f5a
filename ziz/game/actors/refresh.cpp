#include "ziz/game/actors/refresh.hpp"

#include "ziz/game/actors/abilities.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/rules/spell_abilities.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void refresh_actor(Game& game, FormId actor) {
  if (game.sim.live_ref(actor) != nullptr) refresh_encumbrance(game, actor, av::CARRY_WEIGHT);
}

void refresh_actor_ai(Game& game, FormId actor) {
  // The race's and the base's abilities join the actor's spells before
  // those are brought in line with its active effects.
  grant_actor_abilities(game, actor);
  sync_ability_effects(game, actor);
}

void refresh_actor_state(Game& game, FormId actor, bool& guard) {
  if (guard) return;
  guard = true;
  refresh_actor(game, actor);
  if (needs_effect_refresh(game, actor)) refresh_perk_effects(game, actor);
  if (actor == PLAYER_REF) refresh_pack_rat_weights(game);
  refresh_actor_ai(game, actor);
  refresh_active_effects(game, actor);
  guard = false;
}

void refresh_actor_equipment(Game& game, FormId actor) { refresh_actor_state(game, actor, game.refresh_guard); }

}  // namespace ziz::game
