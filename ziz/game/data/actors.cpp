/*
 * Reads and creates per-actor entries and answers whether an actor is alerted or present.
 */
#include "ziz/game/data/actors.hpp"

#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void touch_actor(Game& game, FormId actor) {
  if (game.touched_actors) game.touched_actors->insert(actor);
}

ActorEntry& actor_entry_mut(Game& game, FormId actor) {
  touch_actor(game, actor);
  return game.extra[actor];
}

const ActorEntry* actor_entry(const Game& game, FormId actor) {
  auto it = game.extra.find(actor);
  return it == game.extra.end() ? nullptr : &it->second;
}

bool is_alerted(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  // Either source is enough, so an actor without an entry can still be alerted.
  return (e != nullptr && e->alerted) || game.alerted_actors.contains(actor);
}

bool present_actor(const Game& game, FormId reference) {
  // The player counts as present before the enabled state or the cell is looked at.
  if (reference == PLAYER_REF) return true;
  return ref_is_enabled(game, reference) && in_loaded_cell(game, reference);
}

}  // namespace ziz::game
