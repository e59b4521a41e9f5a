/*
 * Adds a corner message to the HUD list when the game keeps one, and counts it either way.
 */
#include "ziz/game/runs/ui_ops.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::uint64_t queue_hud_message(Game& game, std::string text, std::string icon, double seconds) {
  if (game.hud_messages) game.hud_messages->push_back(HudMessage{std::move(text), std::move(icon), seconds});
  const bool first = game.notification_count == 0;
  game.notification_count += 1;
  // With the count at 0 and the clock at 10, the end becomes 12; a paused HUD leaves the old end.
  if (first && !game.hud_paused) game.first_notification_end = game.time + 2;
  return game.notification_count;
}

}  // namespace ziz::game
