/*
 * Drives stop_sound_players on an otherwise empty game and reads back the stop marks and the
 * request log. One test covers which players are marked and when a request is logged, the other
 * the log's limit.
 */
#include "ziz/game/extender/jip_shared/sound_players.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId SOUND = 0x7D00, OTHER = 0x7D01;

TEST(StopSoundPlayers, StopsThePlayersNotStoppedYetAndLogsOnce) {
  testing::DataGame g{testing::DataParts{}};
  g.game.sound_instance_counter = 7;
  // One player already stopped, one still playing and one of another sound: only the second may
  // take the new mark 9.
  g.game.sound_instances = {
      SoundInstance{.instance = 1, .sound = SOUND, .stop_mark = 3},
      SoundInstance{.instance = 2, .sound = SOUND},
      SoundInstance{.instance = 3, .sound = OTHER},
  };
  stop_sound_players(g.game, SOUND, 9);
  EXPECT_EQ(g.game.sound_instances[0].stop_mark, 3u);  // an earlier stop stays
  EXPECT_EQ(g.game.sound_instances[1].stop_mark, 9u);
  EXPECT_EQ(g.game.sound_instances[2].stop_mark, std::nullopt);
  using Log = std::vector<std::pair<FormId, std::uint32_t>>;
  // The logged number is the sound counter, 7, not the stop stamp 9.
  EXPECT_EQ(g.game.sound_stop_requests, (Log{{SOUND, 7}}));

  // Nothing left to stop, or no player of the sound: nothing is logged.
  stop_sound_players(g.game, SOUND, 10);
  stop_sound_players(g.game, 0x7DFF, 10);
  EXPECT_EQ(g.game.sound_stop_requests, (Log{{SOUND, 7}}));
  EXPECT_EQ(g.game.sound_instances[1].stop_mark, 9u);
}

TEST(StopSoundPlayers, TheLogKeepsTheNewestRequests) {
  testing::DataGame g{testing::DataParts{}};
  for (std::uint32_t i = 0; i < SOUND_STOP_LOG_LIMIT + 5; ++i) {
    g.game.sound_instance_counter = i;
    // A fresh unstopped player each round, since a call that stops nothing would log nothing.
    g.game.sound_instances.push_back(SoundInstance{.sound = SOUND});
    stop_sound_players(g.game, SOUND, i);
  }
  ASSERT_EQ(g.game.sound_stop_requests.size(), SOUND_STOP_LOG_LIMIT);
  // 261 requests numbered 0 to 260 pass through a log of 256, so 0 to 4 are dropped and 5 is the
  // oldest left.
  EXPECT_EQ(g.game.sound_stop_requests.front().second, 5u);
  EXPECT_EQ(g.game.sound_stop_requests.back().second, SOUND_STOP_LOG_LIMIT + 4);
}

}  // namespace
}  // namespace ziz::game
