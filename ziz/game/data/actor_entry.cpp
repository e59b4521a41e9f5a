/*
 * Hands out an actor's entry for change, marking the actor as touched beforehand.
 */
#include "ziz/game/data/actor_entry.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

ActorEntry& actor_entry_mut(Game& game, FormId reference) {
  if (game.touched_actors) game.touched_actors->insert(reference);
  return game.extra[reference];
}

}  // namespace ziz::game
