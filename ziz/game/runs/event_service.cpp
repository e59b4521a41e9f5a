#include "ziz/game/runs/event_service.hpp"

namespace ziz::game {

// No registration is kept and no event dispatched here: a request is
// refused rather than dropped.
script::HostResult<script::ScriptValue> event_command(Game&, script::EventRequest, std::string_view,
                                                      std::optional<HandlerProvenance>) {
  return std::unexpected(std::string("this game serves no extender events"));
}

}  // namespace ziz::game
