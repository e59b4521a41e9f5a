/*
 * Stamps the sound's unstopped players through the instance list and, if one was stamped, logs the
 * request, first dropping the front entry when 256 are held.
 */
#include "ziz/game/extender/jip_shared/sound_players.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void stop_sound_players(Game& game, FormId sound, std::uint64_t stop_stamp) {
  if (!game.sound_instances.stop(sound, stop_stamp, game.tick)) return;
  auto& log = game.sound_stop_requests;
  if (log.size() >= SOUND_STOP_LOG_LIMIT) log.erase(log.begin());
  log.emplace_back(sound, game.sound_instance_counter);
}

}  // namespace ziz::game
