#pragma once
// AddPerk, RemovePerk and HasPerk: the player's perks through the perk
// rules, its teammates' perks, and the rank counters of other actors.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily perk_functions();

}  // namespace ziz::game
