#pragma once
// Calls of user-defined functions: function scripts (a unit with a Function
// block) and lambdas, known by a handle. Every caller reaches `call_udf`
// through the nested-run guard (nested.hpp).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;

// A call's value, or its error text.
using UdfResult = Expected<ScriptValue, std::string>;

// Frames deeper than this refuse the call.
inline constexpr std::size_t MAX_UDF_FRAMES = 30;
inline constexpr std::uint16_t FUNCTION_BLOCK = 0x7F00;

struct UdfCall {
  std::optional<double> seconds_passed;  // what GetSecondsPassed answers in the run
  std::vector<ScriptValue> arguments;
  std::optional<FormId> caller;  // the calling script's reference
  RunContext context;            // the caller's
  script::CallReceiver receiver;
  ScriptValue callee;
};

// Resolves the callee, pushes a frame, binds the arguments, runs the body
// and gives the function's value; the frame stack and the run counters are
// as before when it returns, whatever the outcome.
UdfResult call_udf(UdfCall request, Game& game);

// Marks the start of a run: the outermost one resets the shared statement
// counter and records where the stack stands.
void enter_run(Game& game);
void leave_run(Game& game);

}  // namespace ziz::game
