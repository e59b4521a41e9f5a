/*
 * Keeps one open-menu code and two parallel lists, the queued boxes and their message ids, which
 * grow together; a queued message opens the message menu only when no menu is open.
 */
#include "ziz/game/data/menus.hpp"

#include "ziz/game/rules/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void open_menu(Game& game, std::uint16_t code) {
  if (game.menu == code) return;
  game.menu = code;
  record_event(game, event::MenuOpened{code});
  const ScriptValue values[] = {ScriptValue::num(code)};
  dispatch_jip_event(game, "menuopen", values);
}

void queue_message_menu(Game& game, std::uint32_t message) {
  if (!game.config.message_boxes) return;
  std::uint64_t buttons = 0;
  if (auto it = game.data.messages.find(message); it != game.data.messages.end()) buttons = it->second.buttons.size();
  game.message_serial += 1;
  game.queued.push_back(QueuedMessageBox{buttons, game.message_serial});
  game.boxes.push_back(message);
  if (!game.menu) open_menu(game, MESSAGE_MENU);
}

// Equal lengths count as in step; contents are not compared. With 2 ids, 3 boxes and serial 5, the
// queue becomes two boxes with serials 6 and 7.
void message_queue_snapshot(Game& game) {
  if (game.queued.size() == game.boxes.size()) return;
  game.queued.clear();
  for (std::size_t i = 0; i < game.boxes.size(); ++i)
    game.queued.push_back(QueuedMessageBox{std::nullopt, ++game.message_serial});
}

}  // namespace ziz::game
