#pragma once
// CallAfterSeconds, CallAfterFrames, CallForSeconds, CallWhile, CallWhen and
// CallWhilePerSeconds: each queues one deferred call on the game's main-loop
// callbacks and answers 0. Nothing in this program runs the queue.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult deferred_call_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> deferred_call_command_list();
extern const CommandNames DEFERRED_CALL_NAMES;

}  // namespace ziz::game
