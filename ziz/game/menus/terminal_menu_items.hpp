#pragma once
// The items of a terminal's menu as the terminal shows them: the slot of
// its layout (a TERM item or one added at run time) with the scripts'
// per-item edits applied.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The item at `index` of the terminal's layout with its edits applied; none
// when the id is no terminal of the game data or the index is past the
// layout's end.
std::optional<snap::TerminalMenuItem> terminal_menu_item(const Game& game, FormId terminal, std::uint64_t index);

// The length of the terminal's edited layout, else its number of TERM
// items, else 0.
std::size_t terminal_menu_item_count(const Game& game, FormId terminal);

}  // namespace ziz::game
