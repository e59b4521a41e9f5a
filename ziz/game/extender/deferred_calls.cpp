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

ScriptValue value_at(Args args, std::size_t i) { return i < args.size() ? args[i] : ScriptValue::num(0); }

// Seconds and intervals: only a positive number counts.
double seconds_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n != nullptr && n->value > 0 ? n->value : 0;
}

std::uint64_t frames_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n != nullptr ? saturate_cast<std::uint64_t>(n->value) : 0;
}

std::uint32_t flags_at(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n != nullptr ? saturate_cast<std::uint32_t>(n->value) : 0;
}

}  // namespace

CommandResult deferred_call_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                     std::optional<FormId> receiver, Args args) {
  const std::optional<std::size_t> which = DEFERRED_CALL_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  MainLoopCallback call;
  call.receiver = receiver;
  // The leading arguments of each command, then the flags; the rest is passed on.
  std::size_t passed_from = 3;
  switch (*which) {
    case 0: call.trigger.v = DeferredTrigger::AfterSeconds{seconds_at(args, 0)}; break;
    case 1: call.trigger.v = DeferredTrigger::AfterFrames{frames_at(args, 0)}; break;
    case 2: call.trigger.v = DeferredTrigger::ForSeconds{seconds_at(args, 0)}; break;
    case 3: call.trigger.v = DeferredTrigger::While{value_at(args, 1)}; break;
    case 4: call.trigger.v = DeferredTrigger::When{value_at(args, 1)}; break;
    default: {
      const double interval = seconds_at(args, 0);
      call.trigger.v = DeferredTrigger::WhilePerSeconds{value_at(args, 2), interval, interval};
      passed_from = 4;
    }
  }
  call.callable = value_at(args, *which == 3 || *which == 4 ? 0 : 1);
  call.flags = flags_at(args, passed_from - 1);
  call.condition_flag = *which >= 3 ? 1 : 0;
  for (std::size_t i = passed_from; i < args.size(); ++i) call.arguments.push_back(args[i]);
  // Kept alive until the call is consumed.
  if (add_handler(game, game.main_loop_callbacks, std::move(call), "main-loop callbacks"))
    for (std::size_t i = passed_from; i < args.size(); ++i) script::retain_array(game.arrays, args[i]);
  return CommandResult{ScriptValue::num(0)};
}

}  // namespace ziz::game
