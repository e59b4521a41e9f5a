/*
 * Checks the rest functions by calling them by name and reading what they leave in rest_requests,
 * and checks the hostility rule by its answer and its log line. Most tests set game.rest by hand,
 * because the functions only read that state and no host runs here to change it. The last test
 * runs the same functions from script text, so argument parsing and error reporting are covered
 * too.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/rest.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;
using K = RestRequest::Kind;

TEST(RestFunctions, RequestsAreQueuedForTheHost) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  // Hours lose their fraction and stop at 0: 5.9 becomes 5, 0.5 becomes 0, and -3 becomes 0 rather
  // than a huge unsigned count.
  const std::pair<double, std::uint32_t> hours[] = {{-3, 0}, {0.5, 0}, {5.9, 5}};
  for (auto [given, want] : hours) {
    g.rest_requests.clear();
    call_function(g, "SetPCSleepHours", {num_arg(given)});
    ASSERT_EQ(g.rest_requests.size(), 1u);
    EXPECT_EQ(g.rest_requests[0], (RestRequest{K::SetSleepHours, false, false, want}));
  }
  g.rest_requests.clear();
  // The missing argument fails before a request is built, so the queue stays empty.
  EXPECT_EQ(call_function(g, "SetPCSleepHours").error, "parameter 1 is missing");
  EXPECT_TRUE(g.rest_requests.empty());

  // Menu requests are not merged: three calls leave three entries in call order. In the first, the
  // second argument forces sleep although the first is 0; the last has no arguments and asks for
  // waiting.
  call_function(g, "ShowSleepWaitMenu", {num_arg(0), num_arg(1)});
  call_function(g, "ShowSleepWaitMenu", {num_arg(1)});
  call_function(g, "ShowSleepWaitMenu");
  EXPECT_EQ(g.rest_requests, (std::vector<RestRequest>{{K::OpenMenu, true, true}, {K::OpenMenu, true, false},
                                                       {K::OpenMenu, false, false}}));
}

TEST(RestFunctions, WakingAndTheRestState) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  call_function(g, "WakeUpPC");
  EXPECT_TRUE(g.rest_requests.empty());  // not sleeping
  EXPECT_EQ(call_function(g, "IsTimePassing").value, CallValue::num(0));
  // Waiting passes time but is not sleep, so the two queries must differ here.
  g.rest = RestState{8, RestState::Kind::Waiting};
  EXPECT_EQ(call_function(g, "IsTimePassing").value, CallValue::num(1));
  EXPECT_EQ(call_function(g, "IsPCSleeping").value, CallValue::num(0));
  g.rest->kind = RestState::Kind::Sleeping;
  EXPECT_EQ(call_function(g, "IsPCSleeping").value, CallValue::num(1));
  // The second call finds the first request still queued and adds nothing.
  call_function(g, "WakeUpPC");
  call_function(g, "WakeUpPC");
  EXPECT_EQ(g.rest_requests, std::vector<RestRequest>{{K::WakeUp}});
}

// The host reads the queue; a script that asks each frame keeps only the
// latest requests, and a wake-up that fell out may be asked again.
TEST(RestFunctions, TheQueueKeepsTheLatestRequests) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  g.rest = RestState{8, RestState::Kind::Sleeping};
  call_function(g, "WakeUpPC");
  // The wake-up queued above is the oldest entry and gets pushed out. With K for LATEST_KEPT, the
  // loop sends 0 to K * 100 - 1 and the last K survive, so the front holds K * 99.
  for (std::size_t i = 0; i < LATEST_KEPT * 100; ++i)
    call_function(g, "SetPCSleepHours", {num_arg(static_cast<double>(i))});
  ASSERT_EQ(g.rest_requests.size(), LATEST_KEPT);
  EXPECT_EQ(g.rest_requests.front().hours, LATEST_KEPT * 99);
  EXPECT_EQ(g.rest_requests.back().hours, LATEST_KEPT * 100 - 1);
  // No wake-up is left in the queue, so this one is accepted; the oldest entry makes room and the
  // size stays the same.
  call_function(g, "WakeUpPC");
  EXPECT_EQ(g.rest_requests.back(), RestRequest{K::WakeUp});
  EXPECT_EQ(g.rest_requests.size(), LATEST_KEPT);
}

TEST(RestRules, HostileToThePlayerUnlessThePlayerIsAGhost) {
  constexpr FormId GHOST_BASE = 0x6002;  // a creature base with the ghost flag
  struct Case {
    const char* name;
    bool ghost, ghost_off, ghost_base;
    bool hostile;
  };
  // The rows differ only in the player's ghost state. The last one has a ghost base, yet the
  // settler is hostile, because ghost_off skips the base check.
  const Case cases[] = {
      {"an alarmed settler", false, false, false, true},
      {"a ghost player", true, false, false, false},
      {"a player of a ghost base", false, false, true, false},
      {"a ghost base that SetGhost turned off", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorParts parts;
    parts.add_actor_base(GHOST_BASE, "CREA", std::array<std::uint8_t, 7>{4, 4, 4, 4, 4, 4, 4}).ghost = true;
    DataGame g(parts);
    Game& game = g.game;
    ASSERT_TRUE(sim::set_global(game.sim, sample::DAYS_PASSED, 5.0f));
    // This alarm is what makes the settler hostile; the expiry check at the end shows that without
    // it the answer is false.
    raise_crime_alarm(game, actors_sample::SETTLER_REF, CrimeKind::Theft);
    if (c.ghost) actor_entry_mut(game, PLAYER_REF).ghost = true;
    if (c.ghost_off) actor_entry_mut(game, PLAYER_REF).ghost_off = true;
    // The base is changed on the live reference, since that is where the rule looks before it
    // falls back to PLAYER_BASE.
    if (c.ghost_base) (*sim::ref_mut(game.sim, PLAYER_REF))->base = GHOST_BASE;
    ziz::testing::CapturingSink sink;
    EXPECT_EQ(is_hostile_to_player(game, actors_sample::SETTLER_REF), c.hostile);
    const auto logged = sink.events("ziz_game::rest", log::Level::debug);
    // Each path through the rule ends in the same single log line, including the ones that answer
    // false.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "hostile to the player?");
    EXPECT_EQ(ziz::testing::field_text(logged[0], "actor"), std::to_string(actors_sample::SETTLER_REF));
    EXPECT_EQ(ziz::testing::field_text(logged[0], "hostile"), c.hostile ? "true" : "false");
  }

  // The alarm runs out before the question is answered.
  ActorParts parts;
  DataGame g(parts);
  ASSERT_TRUE(sim::set_global(g.game.sim, sample::DAYS_PASSED, 5.0f));
  raise_crime_alarm(g.game, actors_sample::SETTLER_REF, CrimeKind::Theft);
  // Four days later, from day 5 to day 9, the alarm has run out. The query itself drops it, which
  // is why crime_enemies is empty afterwards.
  ASSERT_TRUE(sim::set_global(g.game.sim, sample::DAYS_PASSED, 9.0f));
  EXPECT_FALSE(is_hostile_to_player(g.game, actors_sample::SETTLER_REF));
  EXPECT_TRUE(g.game.player.crime_enemies.empty());
}

TEST(RestFunctionsScripts, EachFunctionFromScriptText) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.declare("SetPCSleepHours", {"Integer"});
  parts.declare("ShowSleepWaitMenu", {"Integer", "Integer"});
  const auto sleeping = [](Game& g) { g.rest = RestState{8, RestState::Kind::Sleeping}; };
  // The queries are packed into one number: 11 means asleep with time passing, 1 means time
  // passing without sleep, and 0 means no rest at all. In the row with the missing argument the
  // script reports the error but still runs its next line, so the result is 1.
  const testing::ConsoleCase cases[] = {
      {"SetPCSleepHours 5.9\nShowSleepWaitMenu 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.rest_requests, (std::vector<RestRequest>{{K::SetSleepHours, false, false, 5}, {K::OpenMenu, true, false}}));
       }},
      {"SetPCSleepHours\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_TRUE(g.rest_requests.empty()); },
       "parameter 1 is missing"},
      {"set ActorsResult to IsPCSleeping * 10 + IsTimePassing", 11, sleeping},
      {"set ActorsResult to IsPCSleeping * 10 + IsTimePassing", 1, [](Game& g) { g.rest = RestState{}; }},
      {"set ActorsResult to IsPCSleeping * 10 + IsTimePassing", 0},
      {"WakeUpPC\nWakeUpPC\nset ActorsResult to 1", 1, sleeping,
       [](Game& g) { EXPECT_EQ(g.rest_requests, std::vector<RestRequest>{{K::WakeUp}}); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
