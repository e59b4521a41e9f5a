#pragma once
// Closing the open menu as the game does when a script closes it: the
// message menu consumes its box, the race menu forgets how it was opened,
// the tutorial menu drops its tutorials and lets the menu under it open,
// and a queued message box brings the message menu back.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;

inline constexpr std::uint16_t RACE_SEX_MENU_CODE = 1036;
inline constexpr std::uint16_t TUTORIAL_MENU_CODE = 1059;

// The code of the menu closed; none when no menu was open, and then
// nothing happens.
std::optional<std::uint16_t> close_menu(Game& game);

}  // namespace ziz::game
