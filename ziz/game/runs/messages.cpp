#include "ziz/game/runs/messages.hpp"

#include "ziz/game/data/menus.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void queue_message_box(Game& game, std::string_view) {
  if (!game.config.message_boxes) return;
  message_queue_snapshot(game);
  game.queued.push_back(QueuedMessageBox{std::nullopt, ++game.message_serial});
  game.boxes.push_back(0);
  if (!game.menu) open_menu(game, MESSAGE_MENU);
}

}  // namespace ziz::game
