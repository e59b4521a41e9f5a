#pragma once
// Opening the game's menus, and the message boxes queued for the message menu.

#include <cstdint>

namespace ziz::game {

struct Game;

inline constexpr std::uint16_t MESSAGE_MENU = 1001;
inline constexpr std::uint16_t LEVEL_UP_MENU = 1027;
inline constexpr std::uint16_t NAME_MENU = 1051;

// Makes `code` the open menu, unless it already is, and tells the game's
// event log and the extender's "menuopen" handlers.
void open_menu(Game& game, std::uint16_t code);

// With message boxes on, queues the message for the message menu with its
// record's button count and opens the menu when none is open.
void queue_message_menu(Game& game, std::uint32_t message);

// Puts the box list in step with the message queue: when their lengths
// differ, one placeholder box per queued message, each with the next serial.
void message_queue_snapshot(Game& game);

}  // namespace ziz::game
