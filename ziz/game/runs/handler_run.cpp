/*
 * Runs a statement list in the interpreter and turns its end into a HandlerOutcome or a failure
 * event. handler_depth counts the runs that are open, both to limit nesting and to tell when the
 * outermost one ends. Deaths queued in the meantime are run at that point.
 */
#include "ziz/game/runs/handler_run.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "ziz/game/runs/death_handlers.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/host_run.hpp"
#include "ziz/game/runs/udf.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void drain_deferred_deaths(Game& game) {
  while (!game.deferred_deaths.empty()) {
    // The queue is emptied before its deaths run, so a death queued by one of them lands in the
    // fresh queue and is taken by the next round, not added to the vector being walked.
    const std::vector<DeferredDeath> deaths = std::exchange(game.deferred_deaths, {});
    for (const DeferredDeath& d : deaths) run_death_sequence(game, d.dead, d.killer.value_or(0));
  }
}

HandlerOutcome run_handler_body(HandlerRun request, Game& game) {
  const snap::CompiledScript& unit = *request.unit;
  // Checked before the counter goes up, so a refused run leaves the depth as it was. Depth 255
  // still runs; 256 doesn't.
  if (game.handler_depth >= MAX_HANDLER_NESTING) {
    record_event(game, event::ScriptFailure{unit_label(unit), fmt::format("nesting deeper than {}", MAX_HANDLER_NESTING)});
    return {};
  }
  ++game.handler_depth;
  enter_run(game);

  return with_script_host(game, unit, std::move(request.frame), request.context, std::nullopt,
                          [&](script::ScriptHost& host, LocalFrame&) -> HandlerOutcome {
    script::VmContext vm(host, game.data.script_library);
    vm.step_limit = game.config.step_limit;
    vm.strict = game.config.stop_on_error;
    script::VmResult<script::Flow> flow;
    if (request.resume) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> path;
      path.reserve(request.resume->size());
      // A saved position past 32 bits names no statement: it stays past the
      // end instead of wrapping onto one.
      constexpr std::uint64_t LAST = std::numeric_limits<std::uint32_t>::max();
      for (const auto& [statement, branch] : *request.resume)
        path.emplace_back(static_cast<std::uint32_t>(std::min(statement, LAST)),
                          static_cast<std::uint32_t>(std::min(branch, LAST)));
      flow = script::resume_stmts(vm, request.statements, false, path);
    } else {
      flow = script::exec_stmts(vm, request.statements);
    }
    // The interpreter builds the path innermost first.
    std::optional<ResumePath> label_path;
    // Stays empty when the run wasn't suspended. Reversing puts the outermost position first, the
    // order that request.resume is read in.
    if (vm.resume_path) {
      label_path.emplace();
      for (auto it = vm.resume_path->rbegin(); it != vm.resume_path->rend(); ++it)
        label_path->emplace_back(it->first, it->second);
    }

    // The run must be closed before the drain, or the handlers of the drained deaths would start
    // one level deeper and never count as outermost themselves. The drain comes before the error
    // check so that deaths queued before a failure still run.
    leave_run(game);
    --game.handler_depth;
    if (game.handler_depth == 0) drain_deferred_deaths(game);

    if (!flow) {
      record_event(game, event::ScriptFailure{unit_label(unit), flow.error().display()});
      return HandlerOutcome{};
    }
    return HandlerOutcome{flow->kind == script::Flow::Return, vm.wait_amount, std::move(label_path)};
  });
}

}  // namespace ziz::game
