#pragma once
// The player's Caravan cards.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Gives the player a card the game data lists as a Caravan card; "{} is not
// a Caravan card" for any other form.
Result<void> add_player_card(Game& game, FormId card);

}  // namespace ziz::game
