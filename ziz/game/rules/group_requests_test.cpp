/*
 * Runs play_anim_group on a game whose "playgroup" handler is a small script that counts its calls
 * and keeps the last code in globals. The tests compare those globals with the maps, logs and
 * history that the requests leave behind.
 */
#include "ziz/game/rules/group_requests.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;

constexpr FormId FN_COUNT = 0x4311;
constexpr FormId ACTOR = sample::RAIDER_REF, OTHER = sample::ROCK_REF;

class GroupRequests : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      // RunsA counts the "playgroup" events and keeps the last code in RunsB.
      {FN_COUNT, "FnCount",
       "scn FnCount\nfloat code\nBegin Function {code}\n  set RunsA to RunsA + 1\n  set RunsB to code\nEnd\n"},
  });
  Game g = cooked->new_game();

  void SetUp() override {
    // Registered anew for each test, as each one gets its own fixture and game.
    g.jip_handlers = {JipHandler{"playgroup", {}, ScriptValue::ref(FN_COUNT), 1}};
  }
  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  std::vector<event::AnimGroupPlayed> played() const {
    std::vector<event::AnimGroupPlayed> out;
    // Keeps the order of recording and skips other kinds of event, so those do not disturb the
    // comparisons.
    for (const LoggedEvent& e : g.event_log)
      if (const auto* p = e.event.as<event::AnimGroupPlayed>()) out.push_back(*p);
    return out;
  }
};

// Four requests give three reports, as the second repeats the first, but four history entries and
// four events; the last event leaves code 7 in RunsB.
TEST_F(GroupRequests, ARepeatIsReportedOnceButRecordedAndRaisedEachTime) {
  // The action log is optional and absent from a new game, so the test creates it.
  g.action_log.emplace();
  play_anim_group(g, {"Open", ACTOR, 42, 1});
  play_anim_group(g, {"Open", ACTOR, 42, 1});  // the same group and flag
  play_anim_group(g, {"Open", ACTOR, 42, 0});  // another flag: reported again
  play_anim_group(g, {std::nullopt, OTHER, 7, 2});
  EXPECT_EQ(played(), (std::vector<event::AnimGroupPlayed>{{"Open", ACTOR, 1}, {"Open", ACTOR, 0}, {"code 7", OTHER, 2}}));
  EXPECT_EQ(g.played_groups.at(ACTOR), (std::pair<std::uint16_t, std::uint8_t>{42, 0}));
  // A request without a name leaves the named groups alone.
  EXPECT_EQ(g.object_groups, (std::map<FormId, ObjectGroup>{{ACTOR, {42, "Open"}}}));
  EXPECT_TRUE(g.previous_object_anim_groups.empty());  // the same name each time
  EXPECT_EQ(g.action_log->size(), 4u);
  EXPECT_EQ(g.action_log->back(), (ActionLogEntry{3, 7, OTHER, 2}));
  EXPECT_EQ(g.group_request_history.size(), 4u);
  EXPECT_EQ(global(RUNS_A), 4.0f);
  EXPECT_EQ(global(testing::runs_sample::RUNS_B), 7.0f);
}

TEST_F(GroupRequests, ANewNameKeepsTheReplacedGroup) {
  play_anim_group(g, {"Open", ACTOR, 42, 1});
  play_anim_group(g, {"Close", ACTOR, 43, 1});
  EXPECT_EQ(g.object_groups.at(ACTOR), (ObjectGroup{43, "Close"}));
  EXPECT_EQ(g.previous_object_anim_groups.at(ACTOR), (ObjectGroup{42, "Open"}));
  play_anim_group(g, {"Close", ACTOR, 44, 1});  // same name: the replaced entry is dropped
  // "Open" stays the previous group, as only a change of name moves one there.
  EXPECT_EQ(g.previous_object_anim_groups.at(ACTOR), (ObjectGroup{42, "Open"}));
  EXPECT_EQ(g.object_groups.at(ACTOR), (ObjectGroup{44, "Close"}));
}

TEST_F(GroupRequests, TheObjectFallbacksAndSequencesRaiseNoEvent) {
  // Each code differs from the one played before it, so all three are reported although none
  // raises the event.
  for (std::uint16_t code : {ANIM_GROUP_OPEN_FALLBACK, ANIM_GROUP_CLOSE_FALLBACK, ANIM_GROUP_NONE})
    play_anim_group(g, {"meshes\\a.kf", ACTOR, code, 1});
  EXPECT_EQ(global(RUNS_A), 0.0f);
  EXPECT_EQ(played().size(), 3u);
  EXPECT_EQ(g.object_groups.at(ACTOR), (ObjectGroup{ANIM_GROUP_NONE, "meshes\\a.kf"}));
}

TEST_F(GroupRequests, TheHistoryAndTheActionLogKeep256) {
  // Without handlers the 257 requests run no script.
  g.jip_handlers.clear();
  g.action_log.emplace();
  // Codes 0 to 256 are one more than either list holds: the history drops code 0, the action log
  // refuses code 256.
  for (std::uint16_t i = 0; i < 257; ++i) play_anim_group(g, {std::nullopt, ACTOR, i, 0});
  ASSERT_EQ(g.group_request_history.size(), 256u);
  EXPECT_EQ(g.group_request_history.front().group, 1);  // the first went
  EXPECT_EQ(g.group_request_history.back().group, 256);
  ASSERT_EQ(g.action_log->size(), 256u);
  EXPECT_EQ(g.action_log->back().group, 255);  // the full log took no more
}

TEST_F(GroupRequests, NoActionLogUnlessTheGameCarriesOne) {
  play_anim_group(g, {"Open", ACTOR, 42, 1});
  EXPECT_FALSE(g.action_log);
}

}  // namespace
}  // namespace ziz::game
