#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ziz::game
