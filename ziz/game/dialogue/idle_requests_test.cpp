#include "ziz/game/dialogue/idle_requests.hpp"

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId ACTOR = sample::RAIDER_REF, LISTENER = PLAYER_REF;

// Idles by their MODL path.
constexpr FormId WAVE = 0x6000;      // "  Idles\Wave.KF \t"
constexpr FormId MESH = 0x6001;      // "Idles\Wave.nif"
constexpr FormId BLANK = 0x6002;     // " \u3000"
constexpr FormId NO_MODEL = 0x6003;  // none
constexpr FormId CLONE = 0xFF000100;  // a temporary clone of WAVE
constexpr FormId NOT_AN_IDLE = 0x6FFF;

// The tree: GROUP -> [INNER, NO_MODEL, LATE, LEAF]; INNER -> [INNER_LEAF].
// INNER's one condition is function 1 == 1, LATE's function 5 == 1; the
// other leaves have none.
constexpr FormId GROUP = 0x6100, INNER = 0x6101, INNER_LEAF = 0x6102, LEAF = 0x6103, LATE = 0x6104;
// A group without a child list, and idles whose conditions the combination
// tests set: A (OR), B (OR), C, D; and one OR-flagged condition alone.
constexpr FormId FOUR_CONDITIONS = 0x6110, ONE_OR = 0x6111;

constexpr FormId INFO = 0x6200;  // response 0: speaker WAVE, listener LEAF; response 1: listener MESH only

snap::Condition is_one(std::uint16_t function, bool or_next = false) {
  snap::Condition c;
  c.function = function;
  c.cmp = snap::Cmp::Equal;
  c.operand = 1.0;
  c.or_next = or_next;
  return c;
}

snap::IdleData idle(std::optional<std::string> model, snap::ConditionList conditions = {}) {
  snap::IdleData d;
  d.animation_file = std::move(model);
  if (!conditions.empty()) d.conditions = std::move(conditions);
  return d;
}

std::unique_ptr<testing::CookedGame> idle_game() {
  snap::GameData data = testing::sample_game_data();
  data.idles[WAVE] = idle("  Idles\\Wave.KF \t");
  data.idles[MESH] = idle("Idles\\Wave.nif");
  data.idles[BLANK] = idle(" \u3000");
  data.idles[NO_MODEL] = idle(std::nullopt);
  data.idles[GROUP] = idle(std::nullopt);
  data.idles[INNER] = idle(std::nullopt, {is_one(1)});
  data.idles[INNER_LEAF] = idle("inner.kf");
  data.idles[LEAF] = idle("leaf.kf");
  data.idles[LATE] = idle("late.kf", {is_one(5)});
  data.idles[FOUR_CONDITIONS] = idle("four.kf", {is_one(1, true), is_one(2, true), is_one(3), is_one(4)});
  data.idles[ONE_OR] = idle("one.kf", {is_one(1, true)});
  data.idles_by_parent[GROUP] = {INNER, NO_MODEL, LATE, LEAF};
  data.idles_by_parent[INNER] = {INNER_LEAF};

  snap::DialogueInfo info;
  info.responses.resize(2);
  info.responses[0].speaker_idle = WAVE;
  info.responses[0].listener_idle = LEAF;
  info.responses[1].listener_idle = MESH;
  data.dialogue_entries[INFO] = info;
  return testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data,
                                      testing::sample_records(1));
}

class IdleRequests : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = idle_game();
  Game g = cooked->new_game();

  void SetUp() override { g.instance_parents[CLONE] = WAVE; }

  // The idle events in the order they were reported.
  std::vector<GameEvent> idle_events() const {
    std::vector<GameEvent> out;
    for (const LoggedEvent& e : g.event_log)
      if (e.event.as<event::IdleRequested>() || e.event.as<event::IdleRefused>()) out.push_back(e.event);
    return out;
  }
};

TEST_F(IdleRequests, AnIdleThatNamesAnAnimationFileIsAcceptedAndKept) {
  struct Case {
    const char* name;
    FormId idle;
    const char* refusal;  // null: accepted
  };
  const Case cases[] = {
      {"blanks around a .KF path", WAVE, nullptr},
      {"a clone of it", CLONE, nullptr},
      {"a mesh path", MESH, "names no animation file"},
      {"a path of white space only", BLANK, "names no animation file"},
      {"no path", NO_MODEL, "names no animation file"},
      {"no idle", NOT_AN_IDLE, "not an idle animation"},
  };
  for (const Case& c : cases) {
    Game game = cooked->new_game();
    game.instance_parents[CLONE] = WAVE;
    const bool accepted = request_idle(game, ACTOR, c.idle, IDLE_BY_PACKAGE_END, 0);
    EXPECT_EQ(accepted, c.refusal == nullptr) << c.name;
    std::vector<PendingIdle> pending;
    GameEvent reported = event::IdleRequested{ACTOR, c.idle, IDLE_BY_PACKAGE_END};
    if (c.refusal)
      reported = event::IdleRefused{c.refusal, ACTOR, c.idle, IDLE_BY_PACKAGE_END};
    else
      pending.push_back({ACTOR, c.idle, IDLE_BY_PACKAGE_END, 0});  // the clone keeps its own id
    EXPECT_EQ(game.pending_idles, pending) << c.name;
    ASSERT_FALSE(game.event_log.empty()) << c.name;
    EXPECT_EQ(game.event_log.back().event, reported) << c.name;
  }
}

TEST_F(IdleRequests, AGameWithoutIdlesRefusesEveryId) {
  auto plain = testing::sample_cooked_game();
  Game game = plain->new_game();
  EXPECT_FALSE(request_idle(game, ACTOR, WAVE, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT));
  EXPECT_TRUE(game.pending_idles.empty());
  EXPECT_EQ(game.event_log.back().event, GameEvent(event::IdleRefused{"not an idle animation", ACTOR, WAVE, 0}));
}

TEST_F(IdleRequests, AnEditedModelPathCountsForRequestsButNotForTheTree) {
  set_form_field(g.field_edits, MESH, "MODL/", ScriptValue::num(1));  // not a text: no edit
  EXPECT_FALSE(idle_has_animation_file(g, MESH));
  set_form_field(g.field_edits, NO_MODEL, "MODL/", ScriptValue::str("Idles\\Edited.kf"));
  EXPECT_EQ(idle_model_path(g, NO_MODEL), "Idles\\Edited.kf");
  EXPECT_EQ(idle_model_path(g, NOT_AN_IDLE), std::nullopt);
  EXPECT_TRUE(request_idle(g, ACTOR, NO_MODEL, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT));
  EXPECT_FALSE(idle_record_has_animation_file(*idle_record(g, NO_MODEL)));

  // GROUP's first usable leaf would be NO_MODEL were the edit read; INNER fails.
  testing::FakeRuns& runs = testing::install_fake_runs(g);
  runs.vanilla = {{0x1001, 0}, {0x1005, 0}};
  EXPECT_EQ(pick_idle_from_tree(g, ACTOR, GROUP), LEAF);
}

TEST_F(IdleRequests, ConditionListsCombineOrGroupsInOrder) {
  testing::FakeRuns& runs = testing::install_fake_runs(g);
  struct Case {
    double a, b, c, d;
    bool pass;  // (A or B or C) and D
  };
  const Case cases[] = {
      {1, 0, 0, 1, true}, {0, 1, 0, 1, true}, {0, 0, 1, 1, true},
      {0, 0, 0, 1, false}, {1, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    runs.vanilla = {{0x1001, c.a}, {0x1002, c.b}, {0x1003, c.c}, {0x1004, c.d}};
    EXPECT_EQ(idle_conditions_pass(g, ACTOR, FOUR_CONDITIONS), c.pass) << c.a << c.b << c.c << c.d;
  }
  for (const double one : {0.0, 1.0}) {
    runs.vanilla = {{0x1001, one}};
    EXPECT_EQ(idle_conditions_pass(g, ACTOR, ONE_OR), one == 1.0);
  }
  // The actor is the subject; the list is named by the idle asked for.
  runs.function_calls.clear();
  idle_conditions_pass(g, ACTOR, ONE_OR);
  ASSERT_EQ(runs.function_calls.size(), 1u);
  EXPECT_EQ(runs.function_calls[0].receiver, ACTOR);
  EXPECT_EQ(*runs.function_calls[0].unit_name, "IDLE 0x00006111");

  EXPECT_TRUE(idle_conditions_pass(g, ACTOR, LEAF));          // no conditions
  EXPECT_FALSE(idle_conditions_pass(g, ACTOR, NOT_AN_IDLE));  // no record
}

// The list a script edited (SetConditionFormOne and its kin) is the one tested.
TEST_F(IdleRequests, AScriptsEditOfAnIdlesConditionListWins) {
  testing::FakeRuns& runs = testing::install_fake_runs(g);
  runs.vanilla = {{0x1001, 0.0}, {0x1002, 1.0}};
  condition_overrides(g)[ConditionKey{0, LEAF, 0, 0}] = snap::ConditionList{is_one(1)};
  condition_overrides(g)[ConditionKey{0, ONE_OR, 0, 0}] = snap::ConditionList{is_one(2)};
  EXPECT_FALSE(idle_conditions_pass(g, ACTOR, LEAF));
  EXPECT_TRUE(idle_conditions_pass(g, ACTOR, ONE_OR));
  condition_overrides(g)[ConditionKey{0, ONE_OR, 0, 0}] = {};
  runs.vanilla = {};
  EXPECT_TRUE(idle_conditions_pass(g, ACTOR, ONE_OR));  // emptied: nothing to fail
}

TEST_F(IdleRequests, TheTreeIsSearchedDepthFirstSkippingFailingGroups) {
  testing::FakeRuns& runs = testing::install_fake_runs(g);
  struct Case {
    double inner, late;
    std::optional<FormId> picked;
  };
  // INNER passing leads to its leaf; failing, its leaf is never tried even
  // though it would pass, and the leaves after it are tried in order.
  const Case cases[] = {{1, 1, INNER_LEAF}, {0, 1, LATE}, {0, 0, LEAF}};
  for (const Case& c : cases) {
    runs.vanilla = {{0x1001, c.inner}, {0x1005, c.late}};
    EXPECT_EQ(pick_idle_from_tree(g, ACTOR, GROUP), c.picked) << c.inner << c.late;
  }
  EXPECT_EQ(pick_idle_from_tree(g, ACTOR, INNER), INNER_LEAF);
  EXPECT_EQ(pick_idle_from_tree(g, ACTOR, LEAF), std::nullopt);  // no child list
}

TEST_F(IdleRequests, ADialogueResponseRequestsItsSpeakersAndListenersIdles) {
  struct Case {
    const char* name;
    bool has_listener;
    std::size_t response;
    std::vector<GameEvent> events;
  };
  const Case cases[] = {
      {"both", true, 0,
       {event::IdleRequested{ACTOR, WAVE, IDLE_BY_SPEAKER}, event::IdleRequested{LISTENER, LEAF, IDLE_BY_LISTENER}}},
      {"no listener", false, 0, {event::IdleRequested{ACTOR, WAVE, IDLE_BY_SPEAKER}}},
      {"a listener's idle only", true, 1,
       {event::IdleRefused{"names no animation file", LISTENER, MESH, IDLE_BY_LISTENER}}},
      {"past the responses", true, 2, {}},
  };
  for (const Case& c : cases) {
    Game game = cooked->new_game();
    play_dialogue_idles(game, ACTOR, c.has_listener, LISTENER, INFO, c.response);
    std::vector<GameEvent> events;
    for (const LoggedEvent& e : game.event_log)
      if (e.event.as<event::IdleRequested>() || e.event.as<event::IdleRefused>()) events.push_back(e.event);
    EXPECT_EQ(events, c.events) << c.name;
  }
  play_dialogue_idles(g, ACTOR, true, LISTENER, NOT_AN_IDLE, 0);  // no such info
  EXPECT_TRUE(idle_events().empty());
}

TEST_F(IdleRequests, TheDialogueSeamReadsTheEditedInfoAndTheModeIsTheDefault) {
  edited_info(g, INFO)->responses[0].speaker_idle = CLONE;
  play_dialogue_idles(g, ACTOR, std::optional<FormId>(), INFO, 0);  // the seam: no machinery installed
  EXPECT_EQ(g.pending_idles, (std::vector<PendingIdle>{{ACTOR, CLONE, IDLE_BY_SPEAKER, IDLE_MODE_DEFAULT}}));
}

// The presentation side takes the latest 64 requests: the 65th pushes out
// the oldest, and every request is still reported.
TEST_F(IdleRequests, TheSixtyFifthRequestDropsTheOldest) {
  for (FormId actor = 1; actor <= 65; ++actor) ASSERT_TRUE(request_idle(g, actor, WAVE, IDLE_BY_SCRIPT, 2));
  ASSERT_EQ(g.pending_idles.size(), 64U);
  EXPECT_EQ(g.pending_idles.front().actor, 2U);
  EXPECT_EQ(g.pending_idles.back().actor, 65U);
  EXPECT_EQ(idle_events().size(), 65U);
}

}  // namespace
}  // namespace ziz::game
