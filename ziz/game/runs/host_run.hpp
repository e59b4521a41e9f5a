#pragma once
// A run of compiled script code asks its questions of the game through the
// script host, which answers them from the built-in functions, the
// extender's commands and the JIP LN families, all above the runs. So the
// block runner, handler runs and user-function calls make their host
// through the one function the host installs at start-up.

#include <optional>
#include <type_traits>
#include <utility>

#include "ziz/game/state/handlers.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// What runs while the host lives: it is handed the host and the run's frame,
// which the host keeps (a function's own variables are read back from it).
struct HostRunBody {
  void* state = nullptr;
  void (*run)(void* state, script::ScriptHost& host, LocalFrame& frame) = nullptr;
};

// Makes the host of one run of `unit` in `frame` and runs `body` with it;
// the host stores what it still holds once the body has returned.
using HostRun = void (*)(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context,
                         std::optional<double> seconds_passed, HostRunBody body);

void install_host_run(HostRun run);
// The installed one; without one the program stops with a message.
HostRun host_run();

// Runs `body(host, frame)` in the host of one run and gives its value.
template <class Body>
auto with_script_host(Game& game, const snap::CompiledScript& unit, LocalFrame frame, const RunContext& context,
                      std::optional<double> seconds_passed, Body&& body) {
  using R = std::invoke_result_t<Body&, script::ScriptHost&, LocalFrame&>;
  struct State {
    Body& run;
    std::optional<R> result;
  } state{body, std::nullopt};
  host_run()(game, unit, std::move(frame), context, seconds_passed,
             HostRunBody{&state, [](void* s, script::ScriptHost& host, LocalFrame& f) {
                           auto& st = *static_cast<State*>(s);
                           st.result.emplace(st.run(host, f));
                         }});
  return std::move(*state.result);
}

}  // namespace ziz::game
