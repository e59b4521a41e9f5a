#pragma once
// The extender's event commands on the game: SetEventHandler(Alt),
// RemoveEventHandler, DispatchEvent(Alt), GetCurrentEventName, JIP LN's
// "SetOn...EventHandler" family and SetGameMainLoopCallback, as the
// interpreter hands them over through its host.

#include <expected>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;

// The command's value or its error text. `unit` names the running unit;
// `registration` describes it for JIP registrations that add.
Expected<ScriptValue, std::string> event_command(Game& game, script::EventRequest request, std::string_view unit,
                                                  SharedRegistration registration);

}  // namespace ziz::game
