#include "ziz/game/data/menus.hpp"

#include "ziz/game/rules/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void open_menu(Game& game, std::uint16_t menu) {
  if (game.menu == menu) return;
  game.menu = menu;
  record_event(game, event::MenuOpened{menu});
  const ScriptValue values[] = {ScriptValue::num(menu)};
  dispatch_jip_event(game, "menuopen", values);
}

void message_queue_snapshot(Game& game) {
  if (game.queued.size() == game.boxes.size()) return;
  game.queued.clear();
  for (std::size_t i = 0; i < game.boxes.size(); ++i)
    game.queued.push_back(QueuedMessageBox{std::nullopt, ++game.message_serial});
}

}  // namespace ziz::game
