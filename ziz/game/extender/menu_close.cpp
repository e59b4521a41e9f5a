/*
 * Closes the open menu and runs what follows from it, in a fixed order: state tied to the menu's
 * code is cleaned up, the close is logged and sent to script handlers, and then the next menu may
 * open. The helper for the message menu removes the shown box and answers a script waiting on it.
 */
#include "ziz/game/extender/menu_close.hpp"

#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

void consume_message_box(Game& game) {
  if (game.boxes.empty()) return;
  // The snapshot is taken before the erasing, because both lists then lose their front entry
  // together and must stay the same length.
  message_queue_snapshot(game);
  const FormId shown = game.boxes.front();
  game.queued.erase(game.queued.begin());
  game.boxes.erase(game.boxes.begin());
  // A script waiting in GetButtonPressed on this box reads the first button.
  if (game.message_box && game.message_box->message == shown && !game.message_box->pressed)
    game.message_box->pressed = 0;
}

}  // namespace

std::optional<std::uint16_t> close_menu(Game& game) {
  const std::optional<std::uint16_t> closed = game.menu;
  game.menu.reset();
  if (!closed) return std::nullopt;
  game.menu_seconds = 0;
  game.menu_counter += 1;

  switch (*closed) {
    case MESSAGE_MENU:
      consume_message_box(game);
      break;
    case RACE_SEX_MENU_CODE:
      game.race_menu_mode = 0;
      game.gene_projector = false;
      // A barber's request lasts as long as the menu it opened.
      if (JgLiveState* live = game.modules.find<JgLiveState>()) live->jg10.barber_request.reset();
      break;
    case TUTORIAL_MENU_CODE:
      game.tutorial.clear();
      break;
    default:
      break;
  }

  record_event(game, event::MenuClosed{*closed});
  (void)dispatch_jip_event(game, "menuclose", false, 0, {ScriptValue::num(*closed)});

  // The menu under a tutorial goes before a queued box; the box then stays in the list and no
  // message menu is opened here.
  if (*closed == TUTORIAL_MENU_CODE && game.menu_under) {
    const std::uint16_t under = *game.menu_under;
    game.menu_under.reset();
    open_menu(game, under);
  } else if (!game.boxes.empty()) {
    open_menu(game, MESSAGE_MENU);
  }
  return closed;
}

}  // namespace ziz::game
