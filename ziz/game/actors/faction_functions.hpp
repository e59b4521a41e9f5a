#pragma once
// The script functions over factions, the player's enmity with factions and
// dispositions.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

FunctionFamily faction_functions();

// The player stops being the faction's enemy, by crime and by script alike.
void clear_player_enmity(Game& game, FormId faction);

}  // namespace ziz::game
