#pragma once
// The registry of the script extender's event handlers and the one way game
// code raises such an event: the handlers whose name and filters match run
// one after another as nested script runs, by priority.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

struct Game;

// Raises the event: the handlers registered under its lower-case name whose
// filters match run, larger priority first, then in registration order.
// Answers how many were started (failed ones too). The handlers run from
// copies taken first, so one that changes the registry changes only later
// raises.
std::uint64_t run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> arguments,
                                bool has_receiver, FormId receiver);

// Whether a handler is registered under the lower-case name; raisers ask
// before they build an event's arguments. A look-up, not a walk of every
// handler.
bool has_event_handler(const Game& game, std::string_view key);
// The handlers registered under the lower-case name, in registration order.
std::vector<const EventHandler*> event_handlers_of(const Game& game, std::string_view key);
// Whether a handler a raise copied is registered still: one an earlier
// handler of the raise removed does not run.
bool still_registered(const Game& game, const EventHandler& h);

// Whether a JohnnyGuitar handler of the numbered event kind is registered,
// and those handlers in registration order.
bool has_johnny_handler(const Game& game, std::uint8_t kind);
std::vector<const JgHandler*> johnny_handlers_of(const Game& game, std::uint8_t kind);

// The handlers of `key` whose filters match, in the order a dispatch runs them.
std::vector<EventHandler> matching_handlers(const Game& game, std::string_view key,
                                            std::span<const ScriptValue> arguments, bool has_receiver,
                                            FormId receiver);

// Two callables are equal when they are the same kind of value with the same
// number, text bytes or id.
bool same_callable(const ScriptValue& a, const ScriptValue& b);

}  // namespace ziz::game
