#pragma once
// Locks of doors, containers and terminals, the open state of doors, the
// destroyed and deleted flags of references, and their linked and enable
// parents, as scripts read and change them.

#include <cstdint>
#include <string_view>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A reference whose base is a terminal (TERM) of the game data.
bool is_terminal_ref(const Game& game, FormId reference);
bool is_set_default_open(std::string_view command);

FunctionFamily lock_functions();

}  // namespace ziz::game
