#pragma once
// The open menu and the message boxes queued for the message menu.

#include <cstdint>

namespace ziz::game {

struct Game;

inline constexpr std::uint16_t MESSAGE_MENU = 1001;
inline constexpr std::uint16_t LEVEL_UP_MENU = 1027;
inline constexpr std::uint16_t NAME_MENU = 1051;

// Marks the menu open, recording the event and raising the JIP LN
// "menuopen" event; nothing when it is already the open menu.
void open_menu(Game& game, std::uint16_t menu);

// Puts the box list in step with the message queue: when their lengths
// differ, one placeholder box per queued message, each with the next serial.
void message_queue_snapshot(Game& game);

}  // namespace ziz::game
