#pragma once
// JIP LN's named events ("hit", "menuopen", "queststage" ...): the filter
// rule of each event, raising an event, and the once-only report of a
// handler that failed, which the main-loop registrations share.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

struct Game;

// Answers how many handlers ran without failing. The handler registered
// last runs first.
std::uint64_t dispatch_jip_event(Game& game, std::string_view name, bool has_receiver, FormId receiver,
                                 std::vector<ScriptValue> arguments);

// "dialogtopic" for a performed info: a handler filtered on the info gets
// the info, any other the topic.
void dispatch_dialogtopic_event(Game& game, FormId speaker, FormId topic, FormId info);

// Whether game code raises the event on a reference ("hit", "ragdoll" ...).
bool jip_event_has_receiver(std::string_view name);

// The handlers registered for the event name, in registration order.
std::vector<const JipHandler*> jip_handlers_of(const Game& game, std::string_view name);

// Whether the handler's filter values accept the event.
bool jip_handler_applies(const Game& game, const JipHandler& handler, bool has_receiver, FormId receiver,
                         std::span<const ScriptValue> arguments);

// The warn-level "extender handler failed" log event and game event 27; a
// failure saying a form is no function script, or has no Function block, is
// reported once per game for each label.
void report_handler_error(Game& game, std::string_view label, std::string_view error, std::string_view description,
                          const SharedRegistration& context);

// A value as failure descriptions write it: "number:{}", "ref:0x{:08X}",
// "array:{}", or "string:" and the first 32 characters quoted.
std::string format_extender_value(const ScriptValue& value);

// The text escaped for a log line: quotes and backslashes escaped, controls
// and other unprintable characters as \u{hex}.
std::string escape_text(std::string_view text);

}  // namespace ziz::game
