/*
 * Wraps a function and its arguments in a main-loop callback that fires after one frame.
 */
#include "ziz/game/menus/next_frame.hpp"

#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

void queue_call_next_frame(Game& game, script::ScriptValue function, std::optional<FormId> receiver,
                           std::vector<script::ScriptValue> args) {
  MainLoopCallback call;
  call.callable = std::move(function);
  call.receiver = receiver;
  call.trigger.v = DeferredTrigger::AfterFrames{1};
  call.flags = 1;
  // Copied, not moved, because args is read again once the call itself has been moved away.
  call.arguments = args;
  // A refused call must not retain its arrays, as no queued entry would exist to release them.
  if (add_handler(game, game.main_loop_callbacks, std::move(call), "main-loop callbacks"))
    for (const script::ScriptValue& a : args) script::retain_array(game.arrays, a);
}

}  // namespace ziz::game
