/*
 * Checks two operations that change the game: drinking from water and swapping the animation
 * table. The first builds a pump whose base is tied to a water form, the second fills the tables
 * by hand. Results are read from the game's state and, for drinking, from the captured log.
 */
#include "ziz/game/data/game_ops.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

namespace sample = testing::sample;

constexpr FormId PUMP_BASE = 0xC101, WATER = 0xC102, PUMP = 0xC011;

TEST(GameOps, OnlyThePlayersDrinkFromWaterIsTimed) {
  testing::DataParts p;
  p.set_type(PUMP_BASE, "ACTI");
  p.data.water_objects.insert_or_assign(PUMP_BASE, WATER);
  p.place(PUMP, PUMP_BASE, "REFR", sample::CELL);
  testing::DataGame d(p);
  Game& g = d.game;
  g.time = 5;
  // Must exist before the first drink to capture its log lines.
  log::CapturingSink sink;
  // The rock has no water entry, so the call returns before it sets a time or logs; that is why
  // two events are expected from three calls.
  drink_water(g, PLAYER_REF, sample::ROCK_REF);  // no water source
  EXPECT_FALSE(g.last_drink_time);
  drink_water(g, sample::RAIDER_REF, PUMP);
  EXPECT_FALSE(g.last_drink_time);
  drink_water(g, PLAYER_REF, PUMP);
  EXPECT_EQ(g.last_drink_time, std::optional<double>(5));
  // Both drinks reached the water; neither perks nor an effect were there.
  EXPECT_EQ(sink.events("ziz_game::game", log::Level::info).size(), 2u);
}

TEST(GameOps, ANewAnimationTableForgetsTheReplacedGroups) {
  testing::DataGame d{testing::DataParts{}};
  Game& g = d.game;
  g.object_groups = {{1, {2, "Open"}}};
  g.previous_object_anim_groups.insert_or_assign(1, ObjectGroup{3, "Close"});
  replace_object_anim_groups(g, {{7, {4, "Idle"}}});
  EXPECT_EQ(g.object_groups, (std::map<FormId, ObjectGroup>{{7, {4, "Idle"}}}));
  EXPECT_TRUE(g.previous_object_anim_groups.empty());
}

}  // namespace
}  // namespace ziz::game
