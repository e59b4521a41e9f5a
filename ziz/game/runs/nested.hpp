#pragma once
// The nested-run stack guard in front of every user-defined-function call
// and every handler run of the game: a run nested deep into the stack moves
// to a scoped worker thread with a large stack, and the caller waits for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/runs/handler_run.hpp"
#include "ziz/game/runs/udf.hpp"

namespace ziz::game {

inline constexpr std::string_view NEST_THREAD_NAME = "tmr-script-nest";
inline constexpr std::size_t NEST_THREAD_STACK = 0x100000;
// A nested run that needs the worker and cannot have it fails with this
// rather than run on a stack that is already deep.
inline constexpr std::string_view NEST_THREAD_REFUSED = "the nested-run worker thread could not be started";

// The caller's context of a call: its run context, and the seconds value
// GetSecondsPassed answers when the caller fixes one.
struct NestedCallContext {
  RunContext run;
  std::optional<double> seconds;
};

UdfResult call_function_nested(Game& game, const ScriptValue& callee, const script::CallReceiver& receiver,
                                std::vector<ScriptValue> arguments, std::optional<FormId> caller,
                                const NestedCallContext& context);

HandlerOutcome run_handler_nested(Game& game, const snap::CompiledScript& unit,
                                  std::span<const script::Stmt> statements, LocalFrame frame,
                                  const RunContext& context, std::optional<ResumePath> resume);

// The seconds a call sees: 0 while a menu is open, a conversation runs, the
// hold flag or the freeze is on; else one frame.
double call_seconds(const Game& game);

// Two per-thread slots that the embedding program fills (a ray-cast provider
// and the host services); a worker starts from its caller's.
struct ThreadHooks {
  std::shared_ptr<void> first;
  std::shared_ptr<void> second;
};
ThreadHooks& thread_hooks();

// Makes `hooks` this thread's while it lives.
class ScopedThreadHooks {
 public:
  explicit ScopedThreadHooks(ThreadHooks& hooks);
  ~ScopedThreadHooks();
  ScopedThreadHooks(const ScopedThreadHooks&) = delete;
  ScopedThreadHooks& operator=(const ScopedThreadHooks&) = delete;

 private:
  ThreadHooks* outer_;
};

}  // namespace ziz::game
