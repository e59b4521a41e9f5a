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

std::string lower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

std::string text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? lower(s->text) : std::string();
}

// A registration replaces its twin and a removal takes it out; the plain
// and the auxiliary names register the same handlers.
CommandResult register_handler(Game& game, std::string_view name, std::optional<FormId> receiver, Args args) {
  if (args.size() < 2) return number(0);
  const auto* flag = args[0].as_num();
  const bool add = flag == nullptr || flag->value != 0;
  TimerHandlerEntry entry;
  entry.event = name.find("start") != std::string_view::npos ? TIMER_STARTED : TIMER_UPDATED;
  entry.handler = args[1];
  entry.filter = text_arg(args, 2);
  if (args.size() >= 4) entry.owner = value_form_id(&args[3]).value_or(PLAYER_REF);
  else entry.owner = receiver.value_or(PLAYER_REF);
  return number(register_timer_handler(game, std::move(entry), add) ? 1 : 0);
}

CommandResult time_to_countdown(Game& game, std::optional<FormId> receiver, Args args) {
  FormId owner = receiver.value_or(PLAYER_REF);
  if (const std::optional<FormId> form = arg_form_id(args, 1)) owner = resolve_form_id(game, *form).value_or(*form);
  const AuxTimerKey key{owner, text_arg(args, 0)};
  if (!game.aux_timers.contains(key)) return number(-1);
  auto it = game.aux_timer_settings.find(key);
  return number(it == game.aux_timer_settings.end() ? -1 : it->second.duration_seconds);
}

}  // namespace

CommandResult timer_handler_command(Game& game, std::string_view name, std::optional<FormId> receiver, Args args) {
  if (name == "auxtimertimetocountdown") return time_to_countdown(game, receiver, args);
  return register_handler(game, name, receiver, args);
}

}  // namespace ziz::game
