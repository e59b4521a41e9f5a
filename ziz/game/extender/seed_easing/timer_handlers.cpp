// Start and update handlers of timers, and the countdown of an
// auxiliary timer.

#include <string>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/seed_easing/actor_commands.hpp"
#include "ziz/game/functions/form_resolver.hpp"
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

// Every call is appended, an unregistering one too: the handler lists keep
// the script's requests in order.
CommandResult register_handler(Game& game, std::string_view name, std::optional<FormId> receiver, Args args) {
  if (args.size() < 2) return number(0);
  const auto* flag = args[0].as_num();
  AuxTimerStopHandler entry;
  entry.add = flag == nullptr || flag->value != 0;
  entry.callable = args[1];
  entry.name = text_arg(args, 2);
  if (args.size() >= 4) entry.reference = value_form_id(&args[3]).value_or(PLAYER_REF);
  else entry.reference = receiver.value_or(PLAYER_REF);
  auto& list = name.find("start") != std::string_view::npos ? game.aux_timer_start_handlers
                                                            : game.aux_timer_update_handlers;
  list.push_back(std::move(entry));
  return number(1);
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
