/*
 * Answers which menu a script finds the game in, and changes that state by opening menus, queueing
 * message boxes and adding notes. Both ways of queueing a box end in enqueue_message_box, which
 * opens the message menu through open_menu if none is open. `boxes` and `queued` run in parallel,
 * one entry per box, and are brought back to equal length before a new box joins them.
 */
#include "ziz/game/runs/menus.hpp"

#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool menu_mode(const Game& game, std::uint16_t code) {
  if (code == 4 && game.menu_mode_4 && game.base_menu == START_MENU) return true;
  const auto matches = [&](std::uint16_t open) { return code == open || (code == 1 && is_pip_boy_menu(open)); };
  if (game.menu && matches(*game.menu)) return true;
  if (game.menu_under && matches(*game.menu_under)) return true;
  // During VATS the game stands in its VATS menu, as it stands in the
  // loading menu while loading.
  std::optional<std::uint16_t> in;
  // Only one of these counts: with a base menu of 1013, loading answers to 1007 and no longer to
  // 1013.
  if (game.loading) in = LOADING_MENU;
  else if (game.vats_menu) in = VATS_MENU;
  else in = game.base_menu;
  if (in && code == *in) return true;
  if (code == DIALOG_MENU) return game.dialogue.has_value();
  return code == 1 && in && is_pip_boy_menu(*in);
}

void open_menu(Game& game, std::uint16_t code) {
  if (game.menu == code) return;
  // The state is set before the handlers run, so a handler that asks for this same menu again
  // returns at once.
  game.menu = code;
  game.menu_seconds = 0;
  game.menu_counter += 1;
  game.menu_flag = false;
  record_event(game, event::MenuOpened{code});
  const ScriptValue values[] = {ScriptValue::num(code)};
  dispatch_jip_event(game, "menuopen", values);
}

void push_message_box(Game& game, FormId message) {
  // A message without a record counts as having 0 buttons, not an unknown number.
  std::uint64_t buttons = 0;
  if (const snap::MessageData* record = message_record(game, message)) buttons = record->buttons.size();
  enqueue_message_box(game, message, buttons);
}

void enqueue_message_box(Game& game, FormId message, std::optional<std::uint64_t> buttons) {
  if (!game.config.message_boxes) return;
  // This must come before the new box is added, so that older boxes get the lower serials and the
  // new one keeps its button count.
  message_queue_snapshot(game);
  game.queued.push_back(QueuedMessageBox{buttons, ++game.message_serial});
  game.boxes.push_back(message);
  if (!game.menu) open_menu(game, MESSAGE_MENU);
}

void message_queue_snapshot(Game& game) {
  if (game.queued.size() == game.boxes.size()) return;
  game.queued.clear();
  for (std::size_t i = 0; i < game.boxes.size(); ++i)
    game.queued.push_back(QueuedMessageBox{std::nullopt, ++game.message_serial});
}

bool add_note(Game& game, FormId note) {
  if (!game.player.notes.insert(note).second) return false;
  if (game.recorder_attribution) {
    // A dialogue scope takes the note ahead of a quest scope; it is not booked in both.
    if (game.recorder_dialogue_scope) game.recorder_dialogue_scope->notes.push_back(note);
    else if (game.recorder_quest_scope) game.recorder_quest_scope->notes.push_back(note);
  }
  (void)dispatch_jip_event(game, "noteadded", false, 0, {ScriptValue::ref(note)});
  game.notes_added.push_back(note);
  return true;
}

}  // namespace ziz::game
