#include "ziz/game/runs/jg_events.hpp"

#include <string_view>
#include <vector>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// A handler's one filter: the form itself or a form list holding it.
bool admits(const Game& game, const JgHandler& h, FormId form) {
  if (h.filters.empty() || !h.filters[0]) return true;
  return event_filter_match(game, *h.filters[0], ScriptValue::ref(form), 0);
}

// Each handler runs from a copy taken first, so a handler that registers
// or removes handlers changes only later raises.
void run_handlers(Game& game, const HandlerList<JgHandler>& list, FormId form, std::uint8_t kind,
                  const std::vector<ScriptValue>& args, std::string_view label) {
  std::vector<ScriptValue> callables;
  JgHandler probe;
  probe.kind = kind;
  for (const JgHandler* h : list.of_kind(probe, [&](const JgHandler& e) { return e.kind == kind; }))
    if (admits(game, *h, form)) callables.push_back(h->callable);
  for (const ScriptValue& callable : callables) {
    auto run = call_function_nested(game, callable, script::CallReceiver{}, args, std::nullopt, NestedCallContext{});
    if (!run) report_script_error(game, std::string(label), std::move(run.error()));
  }
}

}  // namespace

void run_perk_event_handlers(Game& game, FormId perk, std::uint8_t kind, std::uint8_t first, std::uint8_t second) {
  std::vector<ScriptValue> args{ScriptValue::ref(perk)};
  if (kind != 0) {
    args.push_back(ScriptValue::num(first));
    args.push_back(ScriptValue::num(second));
  }
  run_handlers(game, game.jg_perk_handlers, perk, kind, args, "JohnnyGuitar perk handler");
}

void run_quest_event_handlers(Game& game, FormId quest, std::uint8_t kind) {
  run_handlers(game, game.jg_quest_handlers, quest, kind, {ScriptValue::ref(quest)}, "JohnnyGuitar quest handler");
}

}  // namespace ziz::game
