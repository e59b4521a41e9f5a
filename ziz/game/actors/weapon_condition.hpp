#pragma once
// The condition of the weapon a reference has equipped, in percent as
// scripts speak of it, and the tests of that weapon against form lists and
// skills.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily weapon_condition_functions();

}  // namespace ziz::game
