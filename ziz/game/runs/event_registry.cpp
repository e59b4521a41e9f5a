/*
 * Finds the handlers registered for an event and runs them. Raising an event normalizes its name,
 * copies the handlers whose filters fit the arguments, sorts the copies and calls each in turn.
 * Around those calls it sets up and then restores shared game state: the stack of current event
 * names, the pending activation and the reference counts of array arguments.
 */
#include "ziz/game/runs/event_registry.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

bool same_callable(const ScriptValue& a, const ScriptValue& b) { return a == b; }

// The key must already be normalized, as it is compared letter for letter. The pointers lead into
// the game's own list, so they should not be kept across a script call that may register or remove
// handlers.
std::vector<const EventHandler*> event_handlers_of(const Game& game, std::string_view key) {
  EventHandler probe;
  probe.key = std::string(key);
  return game.event_handlers.of_kind(probe, [&](const EventHandler& h) { return h.key == key; });
}

bool has_event_handler(const Game& game, std::string_view key) { return !event_handlers_of(game, key).empty(); }

std::vector<const JgHandler*> johnny_handlers_of(const Game& game, std::uint8_t kind) {
  JgHandler probe;
  probe.kind = kind;
  return game.jg_handlers.of_kind(probe, [&](const JgHandler& h) { return h.kind == kind; });
}

bool has_johnny_handler(const Game& game, std::uint8_t kind) { return !johnny_handlers_of(game, kind).empty(); }

bool still_registered(const Game& game, const EventHandler& h) {
  // Compared by serial rather than contents, so a handler removed and registered again does not
  // pass for the earlier one.
  return game.event_handlers.find_twin(h, [&](const EventHandler& e) { return e.serial == h.serial; }) != nullptr;
}

std::vector<EventHandler> matching_handlers(const Game& game, std::string_view key,
                                            std::span<const ScriptValue> arguments, bool has_receiver,
                                            FormId receiver) {
  const std::optional<FormId> own = has_receiver ? std::optional<FormId>(receiver) : std::nullopt;
  std::vector<EventHandler> copies;
  // Copied because the handlers about to run may change the list these pointers lead into.
  for (const EventHandler* h : event_handlers_of(game, key))
    if (event_filters_match(game, *h, arguments, own)) copies.push_back(*h);
  // Higher priority runs first, and among equals the earlier registration. Priorities 5, 1, 5 with
  // serials 3, 1, 2 run in the serial order 2, 3, 1.
  std::ranges::stable_sort(copies, [](const EventHandler& a, const EventHandler& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.serial < b.serial;
  });
  return copies;
}

// Returns how many handlers matched, counting those that failed with an error.
std::uint64_t run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> arguments,
                                bool has_receiver, FormId receiver) {
  if (game.event_handlers.empty()) return 0;
  const std::vector<EventHandler> copies =
      matching_handlers(game, normalize_event_name(name), arguments, has_receiver, receiver);
  if (copies.empty()) return 0;

  // Pushed after the early returns, so each push meets its pop at the end. The name is kept as the
  // caller spelled it.
  game.current_event_names.emplace_back(name);
  // A handler that activates references starts from no pending activation.
  const PendingActivation pending = std::exchange(game.pending_activation, PendingActivation{});
  const std::string label = fmt::format("event handler for {}", name);
  const script::CallReceiver on =
      has_receiver ? script::CallReceiver{script::CallReceiver::Ref{receiver}} : script::CallReceiver{};
  RunContext context;
  if (has_receiver) context.self_reference = receiver;
  // Every handler gets the same arrays: the dispatch holds them, or the
  // first handler's frame would free an array it took as a parameter, and
  // the next handler would see none.
  for (const ScriptValue& v : arguments) script::retain_array(game.arrays, v);
  // The set is fixed before the first call: a handler registered during this loop waits for the
  // next time the event is raised.
  for (const EventHandler& h : copies) {
    auto run = call_function_nested(game, h.callable, on, arguments, std::nullopt, NestedCallContext{context, {}});
    // An error is reported and the loop goes on, so one failing handler does not keep the others
    // from running.
    if (!run) report_script_error(game, label, std::move(run.error()));
  }
  // Given back without freeing: the statement that raised the event may
  // still use them, and its sweep frees them when nothing else holds them.
  for (const ScriptValue& v : arguments) {
    const auto* a = v.as_array();
    // Looked up by id after the calls, since an array may have gone or moved in the store
    // meanwhile.
    script::ArrayEntry* entry = a != nullptr ? script::array_get(game.arrays, a->id) : nullptr;
    if (entry == nullptr) continue;
    if (entry->refs > 0) --entry->refs;
    if (entry->refs == 0) game.arrays.new_ids.push_back(a->id);
  }
  // Puts back the activation that was pending before, discarding whatever the handlers left there.
  game.pending_activation = pending;
  game.current_event_names.pop_back();
  return copies.size();
}

}  // namespace ziz::game
