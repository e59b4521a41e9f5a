#pragma once
// Raising the player's rank of a perk, which sets the quest stages the
// rank's entries name.

#include <cstdint>

#include "ziz/game/rules/perk_entries.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Raises the player's rank of `perk` by one, up to the record's rank count
// (one rank without a record), moves a newly taken perk to the end of the
// perk order, and sets the quest stages the game data's entries of the new
// rank name. The rank after the call.
std::uint8_t add_perk(Game& game, FormId perk);

}  // namespace ziz::game
