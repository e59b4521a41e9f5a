/*
 * Checks the numbering of sounds and the limits of both lists, then which source decides whether a
 * reference broadcasts.
 */
#include "ziz/game/rules/sound.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId SOUND = 0xD001, NPC = testing::sample::RAIDER_REF, RAIDER = testing::sample::RAIDER;

TEST(SoundEvents, InstancesAndTheBoundedLists) {
  auto g = testing::rules_game();
  // Sounds are collected here only while the optional holds a list, so the test has to create one.
  g->heard_sounds.emplace();
  // One more than the limit of 256: the recent list ends with sounds 1 to 256, the heard list with
  // 0 to 255.
  for (std::uint32_t i = 0; i < 257; ++i) {
    SoundRequest r{NPC, std::nullopt, SOUND + i, 0, false};
    play_sound_event(*g, r);
    EXPECT_EQ(r.instance, i + 1);
  }
  ASSERT_EQ(g->recent_sounds.size(), 256u);
  EXPECT_EQ(g->recent_sounds.front().sound, SOUND + 1);  // the first one fell out
  EXPECT_EQ(g->heard_sounds->size(), 256u);
  EXPECT_EQ(g->heard_sounds->back().first, SOUND + 255);  // the 257th was not heard

  // Without this the full list would refuse both sounds anyway, and the check would say nothing
  // about their emitters.
  g->heard_sounds->clear();
  SoundRequest by_player{PLAYER_REF, std::nullopt, SOUND, 0, false};
  SoundRequest sourceless{std::nullopt, std::nullopt, SOUND, 0, true};
  play_sound_event(*g, by_player);
  play_sound_event(*g, sourceless);
  EXPECT_TRUE(g->heard_sounds->empty());
  EXPECT_EQ(sourceless.instance, by_player.instance + 1);
  EXPECT_EQ(g->sound_instances.back().instance, sourceless.instance);
}

TEST(SoundEvents, BroadcastState) {
  auto g = testing::rules_game({.data = [](snap::GameData& d) { d.record_flags[RAIDER] = 0x40000000; }});
  EXPECT_TRUE(broadcast_state(*g, NPC));
  g->extra[NPC].broadcast = false;
  EXPECT_FALSE(broadcast_state(*g, NPC));
  // This reference leads to no base, which counts as not broadcasting.
  EXPECT_FALSE(broadcast_state(*g, 0xDEAD));
  // The flags a script wrote to the base (SetFlagsHigh) come before its record's.
  g->extra[NPC].broadcast.reset();
  // An override of 0 still counts as one and hides the flag in the record.
  g->form_flag_overrides[RAIDER] = 0;
  EXPECT_FALSE(broadcast_state(*g, NPC));
  auto silent = testing::rules_game();
  EXPECT_FALSE(broadcast_state(*silent, NPC));
  silent->form_flag_overrides[RAIDER] = 0x40000000;
  EXPECT_TRUE(broadcast_state(*silent, NPC));
}

}  // namespace
}  // namespace ziz::game
