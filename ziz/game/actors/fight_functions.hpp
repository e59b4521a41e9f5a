#pragma once
// The functions that start or ask about fighting, fleeing, knock-downs and
// deaths: they read the combat table and the actors' death and knock-down
// records, or hand a request to the combat code.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily fight_functions();

}  // namespace ziz::game
