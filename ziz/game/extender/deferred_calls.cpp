/*
 * Turns script calls into entries on the game's main-loop callback list. A handler reads its time,
 * frame count or condition into a trigger, then hands queue_call the positions of the callable and
 * of the first argument to pass on. queue_call builds the callback, adds it to
 * game.main_loop_callbacks and answers 0. The table near the end ties names to handlers and is the
 * source for both look-up and the packed names.
 */
#include "ziz/game/extender/deferred_calls.hpp"

#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// A missing argument reads as the number 0, so a call short of arguments is still queued.
ScriptValue value_at(Args args, std::size_t i) { return i < args.size() ? args[i] : ScriptValue::num(0); }

// Seconds and intervals: only a positive number counts.
double seconds_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  // NaN fails the comparison too, so it gives 0 like a negative number.
  return n != nullptr && n->value > 0 ? n->value : 0;
}

std::uint64_t frames_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  // saturate_cast stands in for a plain cast, which is undefined in C++ for a double outside the
  // target's range.
  return n != nullptr ? saturate_cast<std::uint64_t>(n->value) : 0;
}

std::uint32_t flags_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n != nullptr ? saturate_cast<std::uint32_t>(n->value) : 0;
}

}  // namespace

namespace {

// Queues the call: the trigger the command names, the callable at
// `callable_at`, the flags just before `passed_from`, and the rest passed on.
CommandResult queue_call(Game& game, const DispatchCall& command, DeferredTrigger trigger, std::size_t callable_at,
                         std::size_t passed_from, bool conditional) {
  const Args args = command.args;
  MainLoopCallback call;
  call.receiver = command.receiver;
  call.trigger = std::move(trigger);
  call.callable = value_at(args, callable_at);
  // With passed_from at 3 the flags are argument 2, so passed_from must be at least 1.
  call.flags = flags_at(args, passed_from - 1);
  call.condition_flag = conditional ? 1 : 0;
  // Five arguments with passed_from at 3 pass on arguments 3 and 4. Arrays among them are retained
  // below only once add_handler has taken the call.
  for (std::size_t i = passed_from; i < args.size(); ++i) call.arguments.push_back(args[i]);
  // Kept alive until the call is consumed.
  if (add_handler(game, game.main_loop_callbacks, std::move(call), "main-loop callbacks"))
    for (std::size_t i = passed_from; i < args.size(); ++i) script::retain_array(game.arrays, args[i]);
  return CommandResult{ScriptValue::num(0)};
}

CommandResult call_after_seconds(Game& game, const DispatchCall& call) {
  return queue_call(game, call, {DeferredTrigger::AfterSeconds{seconds_at(call.args, 0)}}, 1, 3, false);
}
CommandResult call_after_frames(Game& game, const DispatchCall& call) {
  return queue_call(game, call, {DeferredTrigger::AfterFrames{frames_at(call.args, 0)}}, 1, 3, false);
}
CommandResult call_for_seconds(Game& game, const DispatchCall& call) {
  return queue_call(game, call, {DeferredTrigger::ForSeconds{seconds_at(call.args, 0)}}, 1, 3, false);
}
// Here the callable comes first and the condition second, the reverse of the timed commands'
// trigger and callable.
CommandResult call_while(Game& game, const DispatchCall& call) {
  return queue_call(game, call, {DeferredTrigger::While{value_at(call.args, 1)}}, 0, 3, true);
}
CommandResult call_when(Game& game, const DispatchCall& call) {
  return queue_call(game, call, {DeferredTrigger::When{value_at(call.args, 1)}}, 0, 3, true);
}
// The condition takes a place of its own after the callable, which moves the flags to argument 3
// and the passed arguments to 4.
CommandResult call_while_per_seconds(Game& game, const DispatchCall& call) {
  const double interval = seconds_at(call.args, 0);
  return queue_call(game, call, {DeferredTrigger::WhilePerSeconds{value_at(call.args, 2), interval, interval}}, 1, 4,
                    true);
}

// Names are matched byte for byte, so they must stay in lower case.
constexpr ModuleCommand COMMANDS[] = {
    {"callafterseconds", call_after_seconds},
    {"callafterframes", call_after_frames},
    {"callforseconds", call_for_seconds},
    {"callwhile", call_while},
    {"callwhen", call_when},
    {"callwhileperseconds", call_while_per_seconds},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames DEFERRED_CALL_NAMES = PACKED.names();

std::span<const ModuleCommand> deferred_call_command_list() { return COMMANDS; }

CommandResult deferred_call_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
