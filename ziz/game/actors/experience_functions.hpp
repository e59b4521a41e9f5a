#pragma once
// Experience and level of the player and of other actors, and the player's
// controls switched off and on.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily experience_functions();

}  // namespace ziz::game
