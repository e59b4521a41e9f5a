// Start and update handlers of timers, and the countdown of an
// auxiliary timer.

#include <string>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/seed_easing/actor_commands.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

// Changes only A to Z and leaves other bytes alone, whatever the locale.
std::string lower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// A missing argument or one that is not text becomes the empty string.
std::string text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? lower(s->text) : std::string();
}

// A registration replaces its twin and a removal takes it out; the plain
// and the auxiliary names register the same handlers.
CommandResult register_handler(Game& game, std::uint8_t event, std::optional<FormId> receiver, Args args) {
  if (args.size() < 2) return number(0);
  const auto* flag = args[0].as_num();
  // Only the number 0 removes; NaN or an argument that is no number adds.
  const bool add = flag == nullptr || flag->value != 0;
  TimerHandlerEntry entry;
  entry.event = event;
  entry.handler = args[1];
  entry.filter = text_arg(args, 2);
  // Once a fourth argument is given the receiver no longer matters: if that argument yields no
  // form id, the owner is the player.
  if (args.size() >= 4) entry.owner = value_form_id(&args[3]).value_or(PLAYER_REF);
  else entry.owner = receiver.value_or(PLAYER_REF);
  return number(register_timer_handler(game, std::move(entry), add) ? 1 : 0);
}

CommandResult time_to_countdown(Game& game, std::optional<FormId> receiver, Args args) {
  FormId owner = receiver.value_or(PLAYER_REF);
  // A form argument takes precedence over the receiver, and an id that does not resolve is used as
  // it came.
  if (const std::optional<FormId> form = arg_form_id(args, 1)) owner = resolve_form_id(game, *form).value_or(*form);
  const AuxTimerKey key{owner, text_arg(args, 0)};
  // The key joins owner and lower-case name, so one name can stand for separate timers on
  // different owners. -1 answers both for an absent timer and for one without settings.
  if (!game.aux_timers.contains(key)) return number(-1);
  auto it = game.aux_timer_settings.find(key);
  return number(it == game.aux_timer_settings.end() ? -1 : it->second.duration_seconds);
}

}  // namespace

namespace seed_easing {

// Differs from the update handler only in the event stored with the entry.
CommandResult set_timer_start_handler(Game& game, const DispatchCall& call) {
  return register_handler(game, TIMER_STARTED, call.receiver, call.args);
}

CommandResult set_timer_update_handler(Game& game, const DispatchCall& call) {
  return register_handler(game, TIMER_UPDATED, call.receiver, call.args);
}

CommandResult aux_timer_time_to_countdown(Game& game, const DispatchCall& call) {
  return time_to_countdown(game, call.receiver, call.args);
}

}  // namespace seed_easing

}  // namespace ziz::game
