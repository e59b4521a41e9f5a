#pragma once
// Destructible objects: damage through their destruction stages, the stage
// reached, clearing it, critical stages and ash piles.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily destruction_functions();

}  // namespace ziz::game
