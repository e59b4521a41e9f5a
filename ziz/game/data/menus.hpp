#pragma once
// Opening the game's menus.

#include <cstdint>

namespace ziz::game {

struct Game;

// Makes `code` the open menu, unless it already is, and tells the game's
// event log and the extender's "menuopen" handlers.
void open_menu(Game& game, std::uint16_t code);

// With message boxes on, queues the message for the message menu with its
// record's button count and opens the menu when none is open.
void queue_message_menu(Game& game, std::uint32_t message);

}  // namespace ziz::game
