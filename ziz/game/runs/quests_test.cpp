/*
 * Checks starting and stopping a quest, and conditions given as script text, on a game made from
 * cooked sample data with one quest record added. The fixture gives each test its own game. A test
 * calls the public functions and then reads the state they leave: the quest's progress entry, the
 * event log, the script instance's run times and the cache of compiled texts. Calls within a test
 * build on each other, so their order matters.
 */
#include "ziz/game/runs/quests.hpp"

#include <string>

#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;

constexpr FormId QUEST = 0x4501;

class Quests : public ::testing::Test {
 protected:
  // Declared before the game because members are built in order and the game comes from it.
  std::unique_ptr<testing::CookedGame> cooked =
      testing::cooked_game_with_scripts({}, [](snap::GameData& data) { data.quests[QUEST] = snap::QuestData{}; });
  Game g = cooked->new_game();

  // Keeps just the start and stop codes, so other logged events cannot upset a comparison.
  std::vector<std::uint32_t> quest_events() const {
    std::vector<std::uint32_t> out;
    for (const LoggedEvent& e : g.event_log)
      if (e.event.as<event::QuestStarted>() || e.event.as<event::QuestStopped>()) out.push_back(e.event.code());
    return out;
  }
};

TEST_F(Quests, StartAndStopChangeTheFlagOnceEach) {
  EXPECT_FALSE(quest_started(g, 0x4599));  // no such quest
  EXPECT_FALSE(quest_stopped(g, 0x4599));
  // A refused call must not leave a progress entry behind.
  EXPECT_FALSE(g.quests.contains(0x4599));

  // Set by hand so that the check after the start can show that starting clears it.
  g.quests[QUEST].delay = 2.5;
  EXPECT_TRUE(quest_started(g, QUEST));
  EXPECT_TRUE(quest_started(g, QUEST));  // already running: nothing more
  EXPECT_TRUE(g.quests.at(QUEST).running);
  EXPECT_FALSE(g.quests.at(QUEST).delay);
  EXPECT_TRUE(quest_stopped(g, QUEST));
  EXPECT_TRUE(quest_stopped(g, QUEST));
  EXPECT_FALSE(g.quests.at(QUEST).running);
  // Four successful calls log two events, code 0 for the start and 1 for the stop.
  EXPECT_EQ(quest_events(), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(Quests, ARestartedScriptCountsFromTheStartInSixtyFourths) {
  g.instances[InstanceOwner::quest(QUEST)].run_last = 3.0;
  g.instances[InstanceOwner::quest(QUEST)].run_prev = 2.0;
  // The fraction of a step is dropped: 640 / 64 gives the 10.0 expected below.
  g.time = 10.01;  // 640.64 steps of 1/64 s
  ziz::testing::CapturingSink sink;
  ASSERT_TRUE(quest_started(g, QUEST));
  EXPECT_EQ(g.instances.at(InstanceOwner::quest(QUEST)).run_last, std::optional<double>(10.0));
  // The run before last goes too, so no interval from before the restart survives.
  EXPECT_FALSE(g.instances.at(InstanceOwner::quest(QUEST)).run_prev);
  const auto warned = sink.events("ziz_game::quests", log::Level::warn);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].message,
            "quest: 0x00004501 started again; its script's GetSecondsPassed counts from the start at 10.00 s, not "
            "from its last run at 3.00 s");

  // A quest whose script never ran gets no timer.
  constexpr FormId OTHER = 0x4502;
  // Added after the game was made, yet the start below finds it.
  cooked->data.quests[OTHER] = snap::QuestData{};
  ASSERT_TRUE(quest_started(g, OTHER));
  EXPECT_FALSE(g.instances.contains(InstanceOwner::quest(OTHER)));
}

TEST_F(Quests, TextConditionsCompileOncePerText) {
  ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 3));
  struct Case {
    const char* text;
    const char* outcome;  // "1", "0" or the error
  };
  const Case cases[] = {
      {"RunsA > 2", "1"},
      {"RunsA > 5", "0"},
      {"RunsA == 1 End", "RunsA == 1 End does not compile"},
      {"RunsA == 1 End", "RunsA == 1 End does not compile"},  // from the cache
      {"RunsA >", "malformed expression: > with one operand"},  // the run's own error
      {"RunsA > 2\n", "1"},  // a text may end its line itself
      // The text is script: it stands in the function as given, lines and all.
      {"1\nset RunsA to 9", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<bool> r = evaluate_text_condition(g, c.text, true, sample::ROCK_REF);
    EXPECT_EQ(r ? std::string(*r ? "1" : "0") : r.error().message, c.outcome);
  }
  // The last case ran its second line, which set the global to 9.
  EXPECT_EQ(sim::global_value(g.sim, RUNS_A).value(), 9.0f);
  // Seven cases hold six distinct texts; a trailing line break makes a separate entry.
  EXPECT_EQ(g.text_conditions.size(), 6u);
  // A failed compile is kept as an empty entry, which answers the repeat.
  EXPECT_FALSE(g.text_conditions.at("RunsA == 1 End"));
}

TEST_F(Quests, TheTextCacheHoldsAtMost1024Texts) {
  ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 3));
  ASSERT_EQ(evaluate_text_condition(g, "RunsA > 2", false, 0), Result<bool>(true));
  // Fills the cache directly with empty entries, which needs no compiling.
  for (std::size_t i = 0; g.text_conditions.size() < TEXT_CONDITION_LIMIT; ++i)
    g.text_conditions.emplace("RunsA > 1" + std::to_string(i), std::nullopt);
  const Result<bool> fresh = evaluate_text_condition(g, "RunsA < 1", false, 0);
  ASSERT_FALSE(fresh);
  EXPECT_EQ(fresh.error().message, "RunsA < 1: more than 1024 distinct texts in one game");
  EXPECT_EQ(evaluate_text_condition(g, "RunsA > 2", false, 0), Result<bool>(true));  // cached texts still work
}

}  // namespace
}  // namespace ziz::game
