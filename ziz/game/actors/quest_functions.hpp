#pragma once
// The quest functions: stages, running and completed state, objectives,
// the quest's script delay and the variables of quest and reference
// scripts.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/quests.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Argument 1 as a quest of the game data: the form rule, then
// "{} is not a quest".
Result<FormId> quest_argument(const Game& game, CallArgs args);

FunctionFamily quest_functions();

}  // namespace ziz::game
