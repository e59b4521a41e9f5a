#include "ziz/game/rules/deaths.hpp"

#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void kill_actor(Game& game, FormId dead, std::optional<FormId> killer) {
  ActorEntry& entry = game.extra[dead];
  entry.dead = true;
  entry.killer = killer;
  dispatch_jip_event(game, "ragdoll", true, dead, {});
  if (game.handler_depth != 0) {
    game.deferred_deaths.push_back(DeferredDeath{dead, killer});
    return;
  }
  run_death_sequence(game, dead, killer.value_or(0));
}

void run_death_sequence(Game& game, FormId dead, FormId killer) {
  if (!game.event_handlers.empty())
    run_event_handler(game, "OnDeath", {ScriptValue::ref(dead), ScriptValue::ref(killer)}, true, dead);
  if (auto it = game.extra.find(dead); it != game.extra.end()) it->second.unconscious = false;
}

}  // namespace ziz::game
