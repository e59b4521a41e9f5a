/*
 * Picks the handlers of one event kind out of the game, tests each one's filter against the form
 * and calls those that accept it.
 */
#include "ziz/game/runs/form_events.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void run_form_event_handlers(Game& game, std::uint8_t kind, FormId form) {
  std::vector<FormEventHandler> handlers;
  for (const FormEventHandler& h : game.form_event_handlers)
    if (h.kind == kind) handlers.push_back(h);
  // Walks the copy, so a called script that changes the game's handler list does not disturb this
  // loop.
  for (const FormEventHandler& h : handlers) {
    if (h.filter && *h.filter != form) {
      const std::vector<FormId> members = form_list_members(game, *h.filter);
      // A filter matches as the form's resolved id or as a list that holds the form itself.
      const bool accepted =
          resolve_form_id(game, form) == h.filter || std::ranges::find(members, form) != members.end();
      if (!accepted) continue;
    }
    auto run = call_function_nested(game, h.callable, RunContext{}, {ScriptValue::ref(form)}, std::nullopt);
    if (!run) report_script_error(game, "JohnnyGuitar event handler", run.error().message);
  }
}

}  // namespace ziz::game
