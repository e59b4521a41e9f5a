#pragma once
// The functions that tell what furniture or item an actor uses and how it
// moves, and the few that set such state: forced sneaking and always-shown
// subtitles.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

FunctionFamily furniture_functions();

// Whether the actor's movement state has either run flag set, as IsRunning
// answers; an actor without one is not running.
bool movement_running(const Game& game, FormId actor);

}  // namespace ziz::game
