#pragma once
// The editable copies of form lists that the extender's list commands change.

#include <cstdint>

#include "ziz/game/state/saved_player.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The list's editable copy, made on first use from its members at that moment.
FormList& form_list_mut(Game& game, FormId list);

}  // namespace ziz::game
