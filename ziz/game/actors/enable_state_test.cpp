/*
 * Calls Enable and Disable through the opcode table and checks three traces of each call: the
 * enabled flag in the world, the events in the game's log and the script handlers run. Handler
 * runs go to a fake that keeps a list of them. Comparing the traces shows which steps a call
 * skipped, for example a fade that records an event but runs no handler.
 */
#include "ziz/game/actors/enable_state.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::num_arg;
namespace sample = testing::sample;

constexpr std::uint16_t ENABLE = 0x1021, DISABLE = 0x1022;

struct EnableStateTest : ::testing::Test {
  testing::DataGame g{testing::ActorParts{}};
  // Declared after the game because it is initialised from it, and members are initialised in the
  // order of their declaration.
  testing::FakeRuns& runs = testing::install_fake_runs(g.game);

  CallResult call(std::uint16_t opcode, FormId receiver, std::vector<script::CallArg> args = {}) {
    return vanilla_function_by_opcode(opcode)->handler(g.game, testing::call_on(receiver, opcode), args);
  }
  bool enabled(FormId ref) { return sim::ref_enabled(g.game.sim, ref).value(); }
  // The enable events recorded, as (code, reference, fade flag).
  std::vector<std::tuple<std::uint32_t, FormId, int>> enable_events() {
    // The codes 10 and 11 tell enabling from disabling, so a single list also checks the order of
    // the two kinds.
    std::vector<std::tuple<std::uint32_t, FormId, int>> out;
    for (const LoggedEvent& e : g.game.event_log) {
      if (const auto* on = e.event.as<event::ReferenceEnabled>()) out.emplace_back(10, on->reference, on->flag);
      if (const auto* off = e.event.as<event::ReferenceDisabled>()) out.emplace_back(11, off->reference, off->flag);
    }
    return out;
  }
  std::vector<std::string> handler_events() {
    std::vector<std::string> out;
    for (const auto& e : runs.events) out.push_back(e.name);
    return out;
  }
};

TEST_F(EnableStateTest, DisableIsAtOnceAndEnableFadesByDefault) {
  // Neither call passes an argument, so the recorded fade flags, 0 for Disable and 1 for Enable,
  // are the defaults.
  ASSERT_TRUE(call(DISABLE, SETTLER_REF));
  EXPECT_FALSE(enabled(SETTLER_REF));
  ASSERT_TRUE(call(ENABLE, SETTLER_REF));
  EXPECT_TRUE(enabled(SETTLER_REF));
  EXPECT_EQ(enable_events(), (std::vector<std::tuple<std::uint32_t, FormId, int>>{{11, SETTLER_REF, 0},
                                                                                 {10, SETTLER_REF, 1}}));
  EXPECT_EQ(handler_events(), (std::vector<std::string>{"OnDisable", "OnEnable"}));
  ASSERT_EQ(runs.events[0].values, (std::vector{ScriptValue::ref(SETTLER_REF), ScriptValue::num(0)}));
  // Enabling an enabled reference records nothing and runs nothing.
  ASSERT_TRUE(call(ENABLE, SETTLER_REF, {num_arg(0)}));
  EXPECT_EQ(enable_events().size(), 2u);
  EXPECT_EQ(runs.events.size(), 2u);
}

TEST_F(EnableStateTest, AFadeOutCalledOffLeavesTheReferenceEnabled) {
  g.game.time = 100;
  ASSERT_TRUE(call(DISABLE, SETTLER_REF, {num_arg(1)}));
  EXPECT_TRUE(enabled(SETTLER_REF));
  // The fade lasts two seconds, so starting at 100 it ends at 102. The reference stays enabled
  // meanwhile.
  EXPECT_EQ(g.game.fading_out.at(SETTLER_REF), 102);
  ASSERT_TRUE(call(DISABLE, SETTLER_REF, {num_arg(1)}));  // already fading
  ASSERT_TRUE(call(ENABLE, SETTLER_REF));
  EXPECT_TRUE(enabled(SETTLER_REF));
  EXPECT_TRUE(g.game.fading_out.empty());
  // The second Disable returned early and recorded nothing. Calling off the fade does record an
  // enable event, although the flag never changed, and no handler ran for either.
  EXPECT_EQ(enable_events(), (std::vector<std::tuple<std::uint32_t, FormId, int>>{{11, SETTLER_REF, 1},
                                                                                 {10, SETTLER_REF, 1}}));
  EXPECT_TRUE(runs.events.empty());

  // A fade-out cut short by a Disable without fade disables at once.
  ASSERT_TRUE(call(DISABLE, DOG_REF, {num_arg(1)}));
  ASSERT_TRUE(call(DISABLE, DOG_REF, {num_arg(0)}));
  EXPECT_FALSE(enabled(DOG_REF));
  EXPECT_FALSE(g.game.fading_out.contains(DOG_REF));
}

TEST_F(EnableStateTest, AFadingDisableOfADisabledReferenceRecordsNothing) {
  // The flag is cleared directly in the world, which leaves the log and the handler list empty
  // before the call under test.
  ASSERT_TRUE(sim::set_enabled(g.game.sim, SETTLER_REF, false));
  ASSERT_TRUE(call(DISABLE, SETTLER_REF, {num_arg(1)}));
  EXPECT_FALSE(g.game.fading_out.contains(SETTLER_REF));
  EXPECT_TRUE(enable_events().empty());
  EXPECT_TRUE(runs.events.empty());
}

TEST_F(EnableStateTest, ThePlayerStaysEnabled) {
  ziz::testing::CapturingSink sink;
  // The call reports success; the log message is the only trace it leaves.
  ASSERT_TRUE(call(DISABLE, PLAYER_REF));
  EXPECT_TRUE(enable_events().empty());
  EXPECT_TRUE(runs.events.empty());
  const auto logs = sink.events("ziz_game::functions::refs", log::Level::info);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].message, "script: Disable of the player ignored: the player stays enabled (doors.md \xC2\xA7" "6)");
}

TEST_F(EnableStateTest, AReferenceWithAnEnableParentFollowsIt) {
  // The test picks whichever call would change the door's present state, so it holds whether the
  // door starts enabled or disabled.
  const bool door = enabled(sample::DOOR_REF);
  EXPECT_TRUE(follows_enable_parent(g.game, sample::DOOR_REF));
  ASSERT_TRUE(call(door ? DISABLE : ENABLE, sample::DOOR_REF));
  EXPECT_EQ(enabled(sample::DOOR_REF), door);
  // With the link removed, the same call that had no effect before now changes the door.
  sim::set_enable_parent(g.game.sim, sample::DOOR_REF, std::nullopt);  // released
  EXPECT_FALSE(follows_enable_parent(g.game, sample::DOOR_REF));
  ASSERT_TRUE(call(door ? DISABLE : ENABLE, sample::DOOR_REF));
  EXPECT_EQ(enabled(sample::DOOR_REF), !door);
}

TEST_F(EnableStateTest, AnUnknownReferenceIsTheWorldsError) {
  for (std::uint16_t opcode : {ENABLE, DISABLE}) {
    // The world's own error text is passed on, so the test asks only that there is one.
    const CallResult r = call(opcode, GHOST_REF, {num_arg(0)});
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message.empty());
  }
  // Without a receiver the handler fails before it looks at the world.
  EXPECT_EQ(vanilla_function_by_opcode(ENABLE)->handler(g.game, testing::call_on(std::nullopt, ENABLE), {})
                .error()
                .message,
            "no calling reference");
}

}  // namespace
}  // namespace ziz::game
