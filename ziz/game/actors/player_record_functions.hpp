#pragma once
// The player's record: notes, achievements, statistics, challenges, tag
// skills, casino standing, topics, reputation values, character
// generation, hardcore mode and power-armour training.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily player_record_functions();

}  // namespace ziz::game
