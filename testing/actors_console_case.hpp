#pragma once
// One case of a table of console statements for the actor-function tests:
// the value the statements leave in the result global, with what to set up
// before and to check after. Only test programs include it: it asserts.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::testing {

struct ConsoleCase {
  const char* source;
  float result = 0;
  std::function<void(game::Game&)> before = {};
  std::function<void(game::Game&)> check = {};
  const char* error = nullptr;  // the one function error the run must leave
};

// Runs the statements over `game`: they must compile and run, with exactly
// the one function error given (none when null), leaving `result`.
inline void expect_console_run(game::Game& game, const char* source, float result, const char* error = nullptr) {
  const ScriptOutcome out = run_console(game, source);
  ASSERT_FALSE(out.error) << *out.error;
  if (error != nullptr) {
    EXPECT_EQ(out.function_errors, std::vector<std::string>{error});
  } else {
    EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
  }
  EXPECT_FLOAT_EQ(out.result, result);
}

// Runs the case over a fresh game of `parts`; it must run without any error
// but the case's own. `setup` is what every case of a table starts from (a
// loaded cell, say), done before the case's own `before`.
inline void run_console_case(const ActorParts& parts, const ConsoleCase& c,
                             const std::function<void(game::Game&)>& setup = {}) {
  SCOPED_TRACE(c.source);
  DataGame g(parts);
  if (setup) setup(g.game);
  if (c.before) c.before(g.game);
  expect_console_run(g.game, c.source, c.result, c.error);
  if (c.check) c.check(g.game);
}

// Runs the statements over a fresh game of `parts`: they must compile and
// run, with exactly the one function error given.
inline void run_console_error(const ActorParts& parts, const char* source, const char* error) {
  SCOPED_TRACE(source);
  DataGame g(parts);
  const ScriptOutcome out = run_console(g.game, source);
  ASSERT_FALSE(out.error) << *out.error;
  ASSERT_EQ(out.function_errors.size(), 1u);
  EXPECT_EQ(out.function_errors[0], error);
}

// Calls the handler bound to the opcode straight, as the dispatcher would.
inline game::CallResult call_handler(game::Game& g, std::uint16_t opcode, game::ScriptCall c,
                                     std::vector<script::CallArg> args) {
  c.opcode = opcode;
  return game::vanilla_function_by_opcode(opcode)->handler(g, c, args);
}

}  // namespace ziz::testing
