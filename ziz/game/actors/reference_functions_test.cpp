/*
 * Checks the reference functions at two levels. The fixture's tests find a handler by opcode and
 * call it directly with a hand-built ScriptCall, which lets them set the receiver, the own and
 * action references and the condition flag separately. The last test runs script text through the
 * console under different run contexts and compares the result.
 */
#include "ziz/game/actors/reference_functions.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::num_arg;
using testing::ref_arg;
using testing::text_arg;
using Args = std::vector<script::CallArg>;

// These values have to match the opcodes the functions are bound under, since the tests find
// handlers by number alone.
enum : std::uint16_t {
  GET_DISABLED = 0x1023, GET_SELF = 0x10ce, GET_IS_REFERENCE = 0x1088, GET_IS_ID = 0x1048, IS_ACTOR = 0x1161,
  GET_IS_CREATURE = 0x1040, GET_ACTION_REF = 0x10cd, IS_ACTION_REF = 0x1069,
};

struct ReferenceFunctionsTest : ::testing::Test {
  testing::DataGame g{testing::ActorParts{}};
  CallResult call(std::uint16_t opcode, const ScriptCall& c, const Args& args = {}) {
    // The lookup's result is dereferenced at once, so the opcode must belong to a registered
    // function.
    return vanilla_function_by_opcode(opcode)->handler(g.game, c, args);
  }
  CallResult on(std::uint16_t opcode, std::optional<FormId> receiver, const Args& args = {}) {
    return call(opcode, testing::call_on(receiver, opcode), args);
  }
};

TEST_F(ReferenceFunctionsTest, IdentityOfTheReceiver) {
  struct Case {
    std::uint16_t opcode;
    std::optional<FormId> receiver;
    Args args;
    // A double is the value of a call that succeeds; a string is the exact message of one that
    // fails.
    std::variant<double, std::string> expected;
  };
  const Case cases[] = {
      {GET_IS_REFERENCE, SETTLER_REF, {ref_arg(SETTLER_REF)}, 1.0},
      {GET_IS_REFERENCE, SETTLER_REF, {ref_arg(SETTLER)}, 0.0},  // no resolving
      {GET_IS_ID, SETTLER_REF, {ref_arg(SETTLER)}, 1.0},
      {GET_IS_ID, SETTLER_REF, {num_arg(SETTLER_REF)}, 1.0},
      {GET_IS_ID, SETTLER_REF, {ref_arg(DOG)}, 0.0},
      {GET_IS_ID, SETTLER_REF, {ref_arg(0)}, std::string("parameter 1 is not a form")},
      {GET_IS_ID, std::nullopt, {ref_arg(DOG)}, std::string("no calling reference")},
      {IS_ACTOR, SETTLER_REF, {}, 1.0},
      {IS_ACTOR, DOG_REF, {}, 1.0},
      {IS_ACTOR, GHOST_REF, {}, 0.0},
      {GET_IS_CREATURE, DOG_REF, {}, 1.0},
      {GET_IS_CREATURE, SETTLER_REF, {}, 0.0},
      {GET_DISABLED, SETTLER_REF, {}, 0.0},
  };
  for (const Case& c : cases) {
    const CallResult r = on(c.opcode, c.receiver, c.args);
    if (const double* v = std::get_if<double>(&c.expected)) {
      // Success is asserted before the number is read, because a failed result holds no value to
      // compare.
      ASSERT_TRUE(r) << opcode_text(c.opcode) << ": " << r.error().message;
      EXPECT_EQ(r->number, *v) << opcode_text(c.opcode);
    } else {
      ASSERT_FALSE(r) << opcode_text(c.opcode);
      EXPECT_EQ(r.error().message, std::get<std::string>(c.expected));
    }
  }
  // Disabling comes after the table, whose last row needs the same reference still enabled.
  ASSERT_TRUE(sim::set_enabled(g.game.sim, SETTLER_REF, false));
  EXPECT_EQ(on(GET_DISABLED, SETTLER_REF)->number, 1);
  EXPECT_FALSE(on(GET_DISABLED, GHOST_REF));  // the world's error
}

TEST_F(ReferenceFunctionsTest, ANullFormInAConditionIsFalse) {
  // No receiver is given on purpose: the same null form outside a condition is an error in the
  // table above, and here neither gap may cause one.
  ScriptCall c = testing::call_on(std::nullopt, GET_IS_ID);
  c.is_condition = true;
  const CallResult r = call(GET_IS_ID, c, {ref_arg(0)});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->number, 0);
}

TEST_F(ReferenceFunctionsTest, TheCallsOwnAndActionReferences) {
  // Receiver, own reference and action reference are three different ids, so a handler reading the
  // wrong one gives a wrong answer.
  ScriptCall c = testing::call_on(DOG_REF);
  c.self_ref = SETTLER_REF;
  c.action_ref = PLAYER_REF;
  EXPECT_EQ(*call(GET_SELF, c), CallValue::ref(SETTLER_REF));  // not the receiver
  EXPECT_EQ(*call(GET_ACTION_REF, c), CallValue::ref(PLAYER_REF));
  struct Case {
    Args args;
    double expected;
  };
  // The player is matched both as a reference and as a plain number. The fraction, the other
  // reference, the text and the empty list must all give 0.
  const Case cases[] = {{{ref_arg(PLAYER_REF)}, 1}, {{num_arg(PLAYER_REF)}, 1}, {{num_arg(20.5)}, 0},
                        {{ref_arg(DOG_REF)}, 0},    {{text_arg("player")}, 0}, {{}, 0}};
  (void)take_thread_mismatches();
  for (const Case& k : cases) EXPECT_EQ(call(IS_ACTION_REF, c, k.args)->number, k.expected);
  // Of the six cases only the text argument leaves a note; the empty argument list returns before
  // anything is noted. The mismatches were drained before the loop, so the count covers these
  // calls alone.
  const std::vector<ArgMismatch> noted = take_arg_mismatches({});
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].expected, "form");

  // With neither reference set, the getters answer reference 0 and the comparison is false even
  // for a real form.
  const ScriptCall bare = testing::call_on(std::nullopt);
  EXPECT_EQ(*call(GET_SELF, bare), CallValue::ref(0));
  EXPECT_EQ(*call(GET_ACTION_REF, bare), CallValue::ref(0));
  EXPECT_EQ(call(IS_ACTION_REF, bare, {ref_arg(PLAYER_REF)})->number, 0);
}

// The run's own and action references as script text reads them.
TEST(ReferenceScripts, SelfAndActionReferences) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.declare("IsActionRef", {"form"});
  struct Case {
    const char* source;
    RunContext context;
    float result;
  };
  // The first two members are the run's own reference and its action reference; the second context
  // differs only in lacking the latter.
  const RunContext activated{SETTLER_REF, DOG_REF, std::nullopt};
  const RunContext unactivated{SETTLER_REF, std::nullopt, std::nullopt};
  const Case cases[] = {
      {"set ActorsResult to GetSelf", activated, static_cast<float>(SETTLER_REF)},
      {"set ActorsResult to GetSelf", {}, 0},
      {"set ActorsResult to GetActionRef", activated, static_cast<float>(DOG_REF)},
      {"set ActorsResult to GetActionRef", unactivated, 0},
      {"set ActorsResult to IsActionRef DogRef", activated, 1},
      {"set ActorsResult to IsActionRef SettlerRef", activated, 0},
      {"set ActorsResult to IsActionRef DogRef", unactivated, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A new game for each script keeps a result set by one case from showing up in the next.
    testing::DataGame g(parts);
    const testing::ScriptOutcome out = testing::run_console(g.game, c.source, c.context);
    ASSERT_FALSE(out.error) << *out.error;
    // A 0 result could also come from a function that failed, so the error list is checked as
    // well.
    EXPECT_TRUE(out.function_errors.empty());
    EXPECT_EQ(out.result, c.result);
  }
}

}  // namespace
}  // namespace ziz::game
