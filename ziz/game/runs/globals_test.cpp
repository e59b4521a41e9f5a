#include "ziz/game/runs/globals.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId GAME_HOUR = testing::sample::GAME_HOUR;

class Globals : public ::testing::Test {
 protected:
  // GameHour known by name, as scripts write it.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& d) {
    d.record_types[GAME_HOUR] = testing::sig("GLOB");
    d.editor_ids[GAME_HOUR] = "GameHour";
    d.forms_by_editor_id.insert_or_assign("gamehour", GAME_HOUR);
  });
  Game g = cooked->new_game();
};

TEST_F(Globals, GameHourJumps) {
  struct Step {
    float hour;
    bool jump;
    float measured_from;
  };
  // The clock starts at 13.5.
  const Step steps[] = {
      {14.25f, false, 13.5f},  // three quarters of an hour
      {18, true, 14.25f},
      {18.5f, true, 14.25f},  // still measured from before the jump
      {14.5f, false, 14.25f},  // back within the hour: the jump is over
      {14.5f, false, 14.5f},   // its own value
      {23.5f, true, 14.5f},
      {0.25f, true, 14.5f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.hour);
    ASSERT_TRUE(set_global_tracked(g, GAME_HOUR, s.hour));
    EXPECT_EQ(sim::global_value(g.sim, GAME_HOUR).value(), s.hour);
    EXPECT_EQ(g.hour_jump, s.jump);
    EXPECT_EQ(g.hour_before_jump, s.measured_from);
    EXPECT_EQ(g.tracked_hour, s.hour);
  }
}

// A script's own write of GameHour, through the script host, is tracked as
// the console's is.
TEST_F(Globals, AScriptsWriteOfGameHourIsTracked) {
  g.config.step_limit = 1000;
  const std::optional<std::uint32_t> id =
      compile_script_text(g, "EvaluateString", "scn Clock\nBegin Function {}\n  set GameHour to 18\nEnd\n");
  ASSERT_TRUE(id);
  ASSERT_TRUE(call_function_nested(g, script::ScriptValue::ref(*id), {}, {}, std::nullopt, {}).has_value());
  EXPECT_EQ(sim::global_value(g.sim, GAME_HOUR).value(), 18.0f);
  EXPECT_TRUE(g.hour_jump);  // from 13.5
  EXPECT_EQ(g.hour_before_jump, 13.5f);
  EXPECT_EQ(g.tracked_hour, 18.0f);
}

TEST_F(Globals, AcrossMidnightIsTheShortWay) {
  g.hour_jump = false;
  track_hour_change(g, 23.5f, 0.25f);
  EXPECT_FALSE(g.hour_jump);
  track_hour_change(g, 0.25f, 23.5f);
  EXPECT_FALSE(g.hour_jump);
}

TEST_F(Globals, OtherGlobalsAreNotTracked) {
  ASSERT_TRUE(set_global_tracked(g, testing::runs_sample::RUNS_A, 50));
  EXPECT_FALSE(g.hour_jump);
  EXPECT_EQ(g.tracked_hour, 0.0f);
  EXPECT_FALSE(set_global_tracked(g, 0x9999, 1));  // the world's error
}

TEST_F(Globals, FreeFormIds) {
  const FormId record = testing::runs_sample::RUNS_A;  // a global of the game data
  g.created_packages.insert(record + 1);
  g.lambda_handles[record + 2] = 0;
  EXPECT_EQ(free_form_id(g, record, record + 10), record + 3);
  EXPECT_EQ(free_form_id(g, record, record + 3), std::nullopt);  // all used
  EXPECT_EQ(free_form_id(g, record + 5, record + 5), std::nullopt);  // empty range
}

}  // namespace
}  // namespace ziz::game
