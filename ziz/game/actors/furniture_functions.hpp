#pragma once
// The functions that tell what furniture or item an actor uses and how it
// moves, and the few that set such state: forced sneaking and always-shown
// subtitles.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily furniture_functions();

}  // namespace ziz::game
