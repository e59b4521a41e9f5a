/*
 * Runs the scripts that wait for an actor's death, from the registered handlers to the victim's
 * own block, then clears its teammate flag.
 */
#include "ziz/game/runs/death_handlers.hpp"

#include <vector>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/form_events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void death_handlers(Game& game, FormId victim, std::optional<FormId> killer) {
  // A missing killer reaches the handlers as a reference to 0, while the block below gets no
  // argument at all.
  run_event_handler(game, "OnDeath", {ScriptValue::ref(victim), ScriptValue::ref(killer.value_or(0))}, true, victim);
  run_form_event_handlers(game, FORM_EVENT_DIED, victim);
  (void)run_ref_block(game, victim, BLOCK_ON_DEATH, killer ? BlockArg::ref(*killer) : BlockArg::none(), killer.has_value(),
                      killer.value_or(0));
  touch_actor(game, victim);
}

void forget_teammate(Game& game, FormId dead) {
  // A handler may have dropped the entry meanwhile (a respawn): none is made.
  if (auto it = game.extra.find(dead); it != game.extra.end()) it->second.teammate = false;
}

void run_death_sequence(Game& game, FormId dead, FormId killer) {
  death_handlers(game, dead, killer != 0 ? std::optional<FormId>(killer) : std::nullopt);
  // Cleared last, so the handlers above still run with the teammate flag as it was.
  forget_teammate(game, dead);
}

}  // namespace ziz::game
