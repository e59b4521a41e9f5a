#pragma once
// The quest functions: stages, running and completed state, objectives,
// the quest's script delay and the variables of quest and reference
// scripts.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Argument 1 as a quest of the game data: the form rule, then
// "{} is not a quest".
Result<FormId> quest_argument(const Game& game, CallArgs args);

// The quest's stage: the current stage when kept, else the highest stage
// done raised to the stage override, else the override, else 0.
std::int32_t quest_stage(const Game& game, FormId quest);

FunctionFamily quest_functions();

}  // namespace ziz::game
