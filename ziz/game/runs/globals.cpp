#include "ziz/game/runs/globals.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void track_hour_change(Game& game, float from, float to) {
  const float t = game.hour_jump ? game.hour_before_jump : from;
  float d = std::fmod(to - t, 24.0f);
  if (d < 0) d += 24.0f;
  const float other = 24.0f - d;
  const bool jump = std::isnan(other) ? d > 1.0f : std::fmin(d, other) > 1.0f;
  game.hour_jump = jump;
  game.hour_before_jump = t;
  game.tracked_hour = to;
}

sim::SimResult<void> set_global_tracked(Game& game, FormId global, float value) {
  const std::optional<FormId> hour = sim::global_by_name(*game.sim.sim, "GameHour");
  if (hour && *hour == global) {
    if (auto before = sim::global_value(game.sim, global)) {
      auto set = sim::set_global(game.sim, global, value);
      if (!set) return set;
      track_hour_change(game, static_cast<float>(*before), value);
      return {};
    }
  }
  return sim::set_global(game.sim, global, value);
}

std::optional<std::uint32_t> free_form_id(const Game& game, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t id = from; id < to; ++id) {
    if (game.data.record_types.contains(id) || game.created_packages.contains(id) ||
        game.lambda_handles.contains(id) || game.compiled_scripts.contains(id))
      continue;
    return id;
  }
  return std::nullopt;
}

OpcodeCall call_by_opcode_names(Game& game, const ScriptCall& call, std::optional<FormId> receiver,
                                CallArgs arguments) {
  // The arguments as a command by name takes them. A text and a 32-bit
  // integer pass as they are (a path or a name must not become 0); an axis
  // and a message's variables, which no command by name takes, count 0.
  std::vector<ScriptValue> values;
  values.reserve(arguments.size());
  for (const CallArg& a : arguments) {
    if (const auto* n = std::get_if<CallArg::Number>(&a.v))
      values.push_back(n->is_ref ? ScriptValue::ref(n->form_id) : ScriptValue::num(n->value));
    else if (const auto* c = std::get_if<CallArg::Code>(&a.v))
      values.push_back(ScriptValue::num(c->value));
    else if (const auto* t = std::get_if<CallArg::Text>(&a.v))
      values.push_back(ScriptValue::str(t->text));
    else if (const auto* i = std::get_if<CallArg::Int32>(&a.v))
      values.push_back(ScriptValue::num(i->value));
    else
      values.push_back(ScriptValue::num(0));
  }
  const CommandContext context{call.self_ref, call.action_ref, call.quest, call.mod_key};
  for (const std::string& name : global_table_lookup(call.opcode)) {
    script::CommandResult r = call_function_by_name(game, context, ascii_lowercase(name), receiver.has_value(),
                                                    receiver.value_or(0), values);
    if (std::holds_alternative<script::CommandResult::NotMine>(r.v)) continue;
    if (const auto* failed = std::get_if<script::CommandResult::Failed>(&r.v)) {
      record_event(game, event::FunctionFailed{opcode_text(call.opcode), name, std::string(call.unit()),
                                               failed->text});
      return {true, ScriptValue::num(0)};
    }
    return {true, std::move(std::get<ScriptValue>(r.v))};
  }
  return {};
}

}  // namespace ziz::game
