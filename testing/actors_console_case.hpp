#pragma once
// One case of a table of console statements for the actor-function tests:
// the value the statements leave in the result global, with what to set up
// before and to check after. Only test programs include it: it asserts.

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::testing {

struct ConsoleCase {
  const char* source;
  float result = 0;
  std::function<void(game::Game&)> before = {};
  std::function<void(game::Game&)> check = {};
};

// Runs the case over a fresh game of `parts`; it must run without any error.
inline void run_console_case(const ActorParts& parts, const ConsoleCase& c) {
  SCOPED_TRACE(c.source);
  DataGame g(parts);
  if (c.before) c.before(g.game);
  const ScriptOutcome out = run_console(g.game, c.source);
  ASSERT_FALSE(out.error) << *out.error;
  EXPECT_TRUE(out.function_errors.empty()) << out.function_errors.front();
  EXPECT_FLOAT_EQ(out.result, c.result);
  if (c.check) c.check(g.game);
}

}  // namespace ziz::testing
