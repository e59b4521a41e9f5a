#pragma once
// Destructible objects: damage through their destruction stages, the stage
// reached, clearing it, critical stages and ash piles.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

FunctionFamily destruction_functions();

}  // namespace ziz::game
