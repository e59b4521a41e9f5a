#include "ziz/game/rules/deaths.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/challenges.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void kill_actor(Game& game, FormId dead, std::optional<FormId> killer) {
  if (const ActorEntry* entry = actor_entry(game, dead); entry != nullptr && entry->dead) return;
  ActorEntry& entry = actor_entry_mut(game, dead);
  entry.dead = true;
  entry.killer = killer;
  (void)dispatch_jip_event(game, "ragdoll", true, dead, {});
  if (game.handler_depth != 0) {
    game.deferred_deaths.push_back(DeferredDeath{dead, killer});
  } else {
    run_death_sequence(game, dead, killer.value_or(0));
  }
  if (auto it = game.extra.find(dead); it != game.extra.end()) it->second.teammate = false;
}

void run_death_sequence(Game& game, FormId dead, FormId killer) {
  if (has_event_handler(game, "ondeath"))
    (void)run_event_handler(game, "OnDeath", {ScriptValue::ref(dead), ScriptValue::ref(killer)}, true, dead);
  record_kill_stats(game, FORM_EVENT_DIED, dead);
  touch_actor(game, dead);
  if (auto it = game.extra.find(dead); it != game.extra.end()) it->second.teammate = false;
}

void record_kill_stats(Game& game, std::uint8_t kind, FormId form) { run_form_event_handlers(game, kind, form); }

}  // namespace ziz::game
