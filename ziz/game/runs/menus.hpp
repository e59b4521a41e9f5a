#pragma once
// The game's menus as scripts see them: the MenuMode test, opening a menu,
// the message boxes queued for the message menu, and the player's notes.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;

using FormId = std::uint32_t;

inline constexpr std::uint16_t MESSAGE_MENU = 1001;
inline constexpr std::uint16_t LOADING_MENU = 1007;
inline constexpr std::uint16_t DIALOG_MENU = 1009;
inline constexpr std::uint16_t START_MENU = 1013;
inline constexpr std::uint16_t VATS_MENU = 1056;
inline constexpr std::uint16_t LEVEL_UP_MENU = 1027;
inline constexpr std::uint16_t NAME_MENU = 1051;

// The Pip-Boy menus that MenuMode 1 counts as open.
constexpr bool is_pip_boy_menu(std::uint16_t code) {
  return code == 1002 || code == 1003 || code == 1023 || code == 1035 || code == 1061;
}

// MenuMode with a menu code: the open or pending menu, then the menu the
// game stands in (loading, VATS or the base menu), then a conversation.
bool menu_mode(const Game& game, std::uint16_t code);

// Makes `code` the open menu, unless it already is, restarting the menu
// clock, and tells the game's event log and the extender's "menuopen"
// handlers.
void open_menu(Game& game, std::uint16_t code);

// With message boxes on, queues the message for the message menu with its
// record's button count and opens the menu when none is open.
void push_message_box(Game& game, FormId message);

// With message boxes on, queues a box of `message` (0 for a box a script
// built from text) with its button count, when known, under the next serial,
// and opens the message menu when none is open.
void enqueue_message_box(Game& game, FormId message, std::optional<std::uint64_t> buttons);

// Gives the player the note; false when the player already holds it.
bool add_note(Game& game, FormId note);

// Puts the box list in step with the message queue: when their lengths
// differ, one placeholder box per queued message, each with the next serial.
void message_queue_snapshot(Game& game);

}  // namespace ziz::game
