/*
 * Turns a full handler list into one script failure event.
 */
#include "ziz/game/runs/handler_reports.hpp"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handler_list.hpp"

namespace ziz::game {

void report_full_handler_list(Game& game, std::string_view what) {
  const std::string label = "handler registration";
  std::string message = fmt::format("a game keeps at most {} {}; no more are registered", HANDLER_LIST_LIMIT, what);
  // The set remembers label and message together, so lists with a different `what` are each
  // reported once.
  if (!game.reported_errors.emplace(label, message).second) return;
  record_event(game, event::ScriptFailure{label, std::move(message)});
}

}  // namespace ziz::game
