#include "ziz/game/runs/nested.hpp"

#include <utility>

#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/navigation.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/runs/world_services.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

bool needs_worker(const Game& game) {
  if (game.nest_depth == 0) return false;
  const std::uintptr_t here = stack_position();
  const std::uintptr_t base = game.nest_stack_base;
  const std::uint64_t used = here > base ? here - base : base - here;
  return used > game.nest_stack_limit;
}

// Runs `run` on a worker: the worker measures its own stack for the runs
// nested in it, and sees the caller's hooks. The request is taken out of
// `slot` by the worker alone.
template <class Request, class Outcome, class Run>
std::optional<Outcome> on_worker(Game& game, std::optional<Request>& slot, Run run) {
  const ThreadHooks caller_hooks = thread_hooks();
  const WorldServices caller_services = world_services();
  NavigationProvider* const caller_navigation = navigation_provider();
  std::optional<Outcome> outcome;
  const std::function<void()> body = [&] {
    Request request = std::move(*slot);
    slot.reset();
    const std::uintptr_t saved_base = std::exchange(game.nest_stack_base, stack_position());
    {
      ThreadHooks worker_hooks = caller_hooks;
      const ScopedThreadHooks installed(worker_hooks);
      WorldServices worker_services = caller_services;
      const ScopedWorldServices installed_services(worker_services);
      const ScopedNavigationProvider navigation(caller_navigation);
      outcome.emplace(run(std::move(request)));
    }
    game.nest_stack_base = saved_base;
  };
  if (!nest_threads().run_scoped(NEST_THREAD_NAME, NEST_THREAD_STACK, body)) return std::nullopt;
  return outcome;
}

}  // namespace

namespace {

// A thread's hooks are reached through a plain pointer, never held in a
// thread_local object: with mingw-w64 the destructors of such objects can
// run on freed memory when a worker thread ends. A worker's hooks live on its
// own stack; any other thread uses the process's, as only one thread runs
// script code at a time.
thread_local ThreadHooks* installed_hooks = nullptr;

ThreadHooks& process_hooks() {
  static ThreadHooks hooks;
  return hooks;
}

}  // namespace

ThreadHooks& thread_hooks() { return installed_hooks != nullptr ? *installed_hooks : process_hooks(); }

ScopedThreadHooks::ScopedThreadHooks(ThreadHooks& hooks) : outer_(std::exchange(installed_hooks, &hooks)) {}

ScopedThreadHooks::~ScopedThreadHooks() { installed_hooks = outer_; }

std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                               std::uint8_t filter) {
  const std::shared_ptr<RayCastProvider> provider = thread_hooks().ray_cast;
  if (!provider) return std::nullopt;
  return provider->cast_ray(from, to, filter);
}

double call_seconds(const Game& game) {
  if (game.menu || game.dialogue || game.menu_hold || game.time_frozen) return 0;
  return game.config.frame_seconds;
}

UdfResult call_function_nested(Game& game, const ScriptValue& callee, const script::CallReceiver& receiver,
                                std::vector<ScriptValue> arguments, std::optional<FormId> caller,
                                const NestedCallContext& context) {
  UdfCall request{context.seconds ? *context.seconds : call_seconds(game), std::move(arguments), caller,
                  context.run, receiver, callee};
  if (!needs_worker(game)) return call_udf(std::move(request), game);
  std::optional<UdfCall> slot(std::move(request));
  auto outcome = on_worker<UdfCall, UdfResult>(game, slot, [&](UdfCall r) { return call_udf(std::move(r), game); });
  if (!outcome) return std::unexpected(std::string(NEST_THREAD_REFUSED));
  return std::move(*outcome);
}

HandlerOutcome run_handler_nested(Game& game, const snap::CompiledScript& unit,
                                  std::span<const script::Stmt> statements, LocalFrame frame,
                                  const RunContext& context, std::optional<ResumePath> resume) {
  HandlerRun request{context, std::move(frame), &unit, statements, std::move(resume)};
  if (!needs_worker(game)) return run_handler_body(std::move(request), game);
  std::optional<HandlerRun> slot(std::move(request));
  auto outcome = on_worker<HandlerRun, HandlerOutcome>(
      game, slot, [&](HandlerRun r) { return run_handler_body(std::move(r), game); });
  if (!outcome) {
    record_event(game, event::ScriptFailure{unit_label(unit), std::string(NEST_THREAD_REFUSED)});
    return {};
  }
  return std::move(*outcome);
}

}  // namespace ziz::game
