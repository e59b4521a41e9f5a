#pragma once
// The script functions over factions, the player's enmity with factions and
// dispositions.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily faction_functions();

}  // namespace ziz::game
