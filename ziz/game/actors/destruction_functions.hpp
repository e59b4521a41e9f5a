#pragma once
// Destructible objects: damage through their destruction stages, the stage
// reached, clearing it, critical stages and ash piles.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// -1 without destruction data or recorded damage; else the highest index
// of the stages the damage reached, 0 when none.
std::int32_t destruction_stage(const Game& game, FormId reference);

FunctionFamily destruction_functions();

}  // namespace ziz::game
