/*
 * Checks the message counter, the compass list and the weather clone helpers. Each test makes its
 * own game from data cooked without scripts, writes the state fields the helper reads, and
 * compares the outcome.
 */
#include "ziz/game/runs/shared_ops.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using Traits = std::vector<std::pair<std::string, double>>;

TEST(SharedOps, ShownMessagesAreCountedAndRecorded) {
  auto cooked = testing::cooked_game_with_scripts({});
  Game g = cooked->new_game();
  g.time = 100;
  EXPECT_EQ(count_shown_message(g, "one", "", 2), 1u);
  EXPECT_EQ(g.message_deadline, 102);
  // A second message that moved the deadline would make it 107 here.
  g.time = 105;
  // Recording starts after the first message, so the list holds the second alone while the count
  // covers both.
  g.message_recording = 1;
  EXPECT_EQ(count_shown_message(g, "two", "icon.dds", 5), 2u);
  EXPECT_EQ(g.message_deadline, 102);  // only the first sets it
  EXPECT_EQ(g.recorded_messages, (std::vector{ShownMessage{"two", "icon.dds", 5}}));
}

TEST(SharedOps, CompassHostilesNearestFirst) {
  namespace sample = testing::sample;
  auto cooked = testing::cooked_game_with_scripts({});
  Game g = cooked->new_game();
  // Writes the live position, which the distance uses ahead of the placed one. A failed assertion
  // leaves just this lambda, not the test.
  auto place = [&](FormId ref, std::array<float, 3> pos) {
    auto live = sim::ref_mut(g.sim, ref);
    ASSERT_TRUE(live);
    (*live)->pos = pos;
  };
  auto aware = [&](FormId actor, AwarenessLevel state, FormId target) {
    Awareness a;
    a.state = state;
    a.targets[target] = {};
    g.awareness[actor] = a;
  };
  EXPECT_TRUE(compass_hostiles(g).empty());
  place(PLAYER_REF, {0, 0, 0});
  place(sample::RAIDER_REF, {3, 4, 0});
  // The raider's offset of 3, 4, 0 and this one of 0, 0, -5 both give 5, so the id decides their
  // order.
  place(testing::game_sample::LEVELED_REF, {0, 0, -5});  // as far as the raider
  place(sample::SAFE_REF, {1, 0, 0});
  place(sample::CHEST_REF, {0, 1, 0});
  // The chest, the rock and the pistol all stand at distance 1, so one that slipped through a
  // filter would show up beside the nearest actor.
  place(sample::ROCK_REF, {0, 0, 1});
  place(sample::PISTOL_REF, {0, 0, 1});
  aware(testing::game_sample::LEVELED_REF, AwarenessLevel::Combat, PLAYER_REF);
  aware(sample::RAIDER_REF, AwarenessLevel::Alert, PLAYER_REF);
  aware(sample::SAFE_REF, AwarenessLevel::Lost, PLAYER_REF);
  aware(sample::CHEST_REF, AwarenessLevel::Combat, PLAYER_REF);  // a teammate
  g.extra[sample::CHEST_REF].teammate = true;
  aware(sample::ROCK_REF, AwarenessLevel::Normal, PLAYER_REF);
  aware(sample::PISTOL_REF, AwarenessLevel::Combat, sample::RAIDER_REF);  // not after the player
  aware(sample::DOOR_REF, AwarenessLevel::Combat, PLAYER_REF);            // disabled
  const std::vector<std::pair<FormId, float>> expected{
      {sample::SAFE_REF, 1.0f}, {sample::RAIDER_REF, 5.0f}, {testing::game_sample::LEVELED_REF, 5.0f}};
  EXPECT_EQ(compass_hostiles(g), expected);
}

TEST(SharedOps, WeatherClones) {
  using testing::game_sample::WEATHER;
  constexpr FormId FIRST = 0xFF000010, SECOND = 0xFF000011;
  auto cooked = testing::cooked_game_with_scripts({});
  Game g = cooked->new_game();
  g.instance_parents[FIRST] = WEATHER;
  // A clone of a clone: the lookup has to follow two steps to reach the authored weather.
  g.instance_parents[SECOND] = FIRST;
  constexpr std::uint32_t DATA = 'D' | 'A' << 8 | 'T' << 16 | 'A' << 24;
  const esm::Value* authored = clone_chain_subrecord(g, WEATHER, DATA);
  ASSERT_NE(authored, nullptr);
  // The pointers are compared, so the clone must lead to the very same value and not to an equal
  // copy.
  EXPECT_EQ(clone_chain_subrecord(g, SECOND, DATA), authored);
  // Two ways to a null: here the record is found but has no such tag, and below the form has no
  // record.
  EXPECT_EQ(clone_chain_subrecord(g, SECOND, 'F' | 'N' << 8 | 'A' << 16 | 'M' << 24), nullptr);
  EXPECT_EQ(clone_chain_subrecord(g, 0x999999, DATA), nullptr);

  g.weather_text_edits[WEATHER] = "edited";
  // Indexes 3 and 12 lie in the copied range of 0 to 12; 13 is the first one past it.
  for (std::uint64_t i : {3, 12, 13}) g.numeric_trait_edits[{WEATHER, 1, i}] = static_cast<double>(i);
  // Index 4 is inside the copied range, so a copy that ignored the family would add a 4 to the
  // list below.
  g.numeric_trait_edits[{WEATHER, 0, 4}] = 1;  // the sound family
  copy_weather_edits(g, WEATHER, FIRST);
  EXPECT_EQ(g.weather_text_edits.at(FIRST), "edited");
  std::vector<std::uint64_t> copied;
  for (const auto& [key, value] : g.numeric_trait_edits)
    if (std::get<0>(key) == FIRST) copied.push_back(std::get<2>(key));
  EXPECT_EQ(copied, (std::vector<std::uint64_t>{3, 12}));
  EXPECT_EQ(g.numeric_trait_edits.at({FIRST, 1, 12}), 12);
}

}  // namespace
}  // namespace ziz::game
