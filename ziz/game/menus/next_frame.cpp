#include "ziz/game/menus/next_frame.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

void queue_call_next_frame(Game& game, script::ScriptValue function, std::optional<FormId> receiver,
                           std::vector<script::ScriptValue> args) {
  for (const script::ScriptValue& a : args) script::retain_array(game.arrays, a);
  MainLoopCallback call;
  call.callable = std::move(function);
  call.receiver = receiver;
  call.trigger.v = DeferredTrigger::AfterFrames{1};
  call.flags = 1;
  call.arguments = std::move(args);
  game.main_loop_callbacks.push_back(std::move(call));
}

}  // namespace ziz::game
