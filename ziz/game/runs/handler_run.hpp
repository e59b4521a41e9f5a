#pragma once
// Handler runs: one statement list of a compiled unit (a script block, a
// result script, an item-mod handler, console statements) run in a given
// frame, optionally resumed inside the list. A failure is no error value:
// it becomes a script-error game event naming the unit.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ziz/game/state/handlers.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::game {

struct Game;

// Handler runs nested deeper than this do not run.
inline constexpr std::uint32_t MAX_HANDLER_NESTING = 256;

struct HandlerRun {
  RunContext context;
  LocalFrame frame;
  const snap::CompiledScript* unit = nullptr;
  std::span<const script::Stmt> statements;
  std::optional<ResumePath> resume;
};

struct HandlerOutcome {
  bool returned = false;        // the list ended with a Return
  std::uint32_t label_word = 0;  // the interpreter's wait count at the end
  std::optional<ResumePath> label_path;  // where a suspended run stands, outermost first
  friend bool operator==(const HandlerOutcome&, const HandlerOutcome&) = default;
};

HandlerOutcome run_handler_body(HandlerRun request, Game& game);

// Runs the deaths queued while handler runs were under way, in the order
// they happened, until none is left.
void drain_deferred_deaths(Game& game);

}  // namespace ziz::game
