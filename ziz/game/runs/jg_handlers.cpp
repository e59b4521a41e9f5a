/*
 * Runs the handlers that watch the player's actor values and defines which form-event
 * registrations count as the same. A change is matched by actor value, converted to what each
 * handler wants to see, and passed on as a nested call. The running flag lives in the game and is
 * restored afterwards.
 */
#include "ziz/game/runs/jg_handlers.hpp"

#include <cmath>
#include <vector>

#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"

namespace ziz::game {

// A form-event handler is replaced by one of the same kind, filter and
// callable.
void handler_twin(const FormEventHandler& h, HandlerIdentity& id) {
  id.number(h.kind);
  id.form(h.filter);
  id.value(h.callable);
}

bool run_actor_value_handlers(Game& game, std::uint16_t code, double old_value, double new_value) {
  std::vector<JgActorValueHandler> handlers;
  for (const JgActorValueHandler& h : game.jg_actor_value_handlers)
    if (!h.actor_value || *h.actor_value == code) handlers.push_back(h);
  // Saving the old flag lets a change made inside a handler nest: the inner pass restores true,
  // and only the outermost one clears it.
  const bool was_running = game.actor_value_handlers_running;
  game.actor_value_handlers_running = true;
  for (const JgActorValueHandler& h : handlers) {
    const double before = h.exact ? old_value : std::trunc(old_value);
    const double after = h.exact ? new_value : std::trunc(new_value);
    // A handler that is not exact sees whole numbers, so 10.2 to 10.9 is 10 to 10 and is skipped,
    // while 10.9 to 11.1 is passed as 10 to 11. An exact handler runs even when both values are
    // equal.
    if (!h.exact && before == after) continue;
    std::vector<ScriptValue> args{ScriptValue::num(code), ScriptValue::num(before), ScriptValue::num(after)};
    auto run = call_function_nested(game, h.callable, RunContext{}, std::move(args), std::nullopt);
    if (!run) report_script_error(game, "JohnnyGuitar actor value handler", run.error().message);
  }
  game.actor_value_handlers_running = was_running;
  return was_running;
}

}  // namespace ziz::game
