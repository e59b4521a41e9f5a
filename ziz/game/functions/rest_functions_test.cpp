#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;
using K = RestRequest::Kind;

TEST(RestFunctions, RequestsAreQueuedForTheHost) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  const std::pair<double, std::uint32_t> hours[] = {{-3, 0}, {0.5, 0}, {5.9, 5}};
  for (auto [given, want] : hours) {
    g.rest_requests.clear();
    call_function(g, "SetPCSleepHours", {num_arg(given)});
    ASSERT_EQ(g.rest_requests.size(), 1u);
    EXPECT_EQ(g.rest_requests[0], (RestRequest{K::SetSleepHours, false, false, want}));
  }
  g.rest_requests.clear();
  EXPECT_EQ(call_function(g, "SetPCSleepHours").error, "parameter 1 is missing");
  EXPECT_TRUE(g.rest_requests.empty());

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
  g.rest = RestState{8, RestState::Kind::Waiting};
  EXPECT_EQ(call_function(g, "IsTimePassing").value, CallValue::num(1));
  EXPECT_EQ(call_function(g, "IsPCSleeping").value, CallValue::num(0));
  g.rest->kind = RestState::Kind::Sleeping;
  EXPECT_EQ(call_function(g, "IsPCSleeping").value, CallValue::num(1));
  call_function(g, "WakeUpPC");
  call_function(g, "WakeUpPC");
  EXPECT_EQ(g.rest_requests, std::vector<RestRequest>{{K::WakeUp}});
}

TEST(RestFunctionsScripts, EachFunctionFromScriptText) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.declare("SetPCSleepHours", {"Integer"});
  parts.declare("ShowSleepWaitMenu", {"Integer", "Integer"});
  const auto sleeping = [](Game& g) { g.rest = RestState{8, RestState::Kind::Sleeping}; };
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
