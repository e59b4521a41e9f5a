#pragma once
// The script extender's event service: handler registrations, dispatches and
// the name of the event being handled, as scripts request them.

#include <optional>
#include <string_view>

#include "ziz/game/host/provenance.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;

// Serves one request of a script unit (its name); JIP LN registrations come
// with the registering script's provenance.
script::HostResult<script::ScriptValue> event_command(Game& game, script::EventRequest request,
                                                      std::string_view unit_name,
                                                      std::optional<HandlerProvenance> provenance);

}  // namespace ziz::game
